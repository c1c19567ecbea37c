#include "engine/core/class_registry.h"

#include "engine/log/log.h"

namespace eng {

ClassInfo& ClassRegistry::Add(ClassInfo info) {
    if (auto it = byName_.find(info.name); it != byName_.end()) {
        if (it->second->type == info.type) return *it->second;
        log::Error("Class name '{}' is already registered for another class; the second registration is refused",
                   info.name);
        rejected_.push_back(std::make_unique<ClassInfo>(std::move(info)));
        return *rejected_.back();
    }
    auto owned = std::make_unique<ClassInfo>(std::move(info));
    ClassInfo& ref = *owned;
    byType_.emplace(ref.type, &ref);  // the first name given to a type stays its name
    byName_.emplace(ref.name, std::move(owned));
    return ref;
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

bool ClassRegistry::PathTo(const ClassInfo& from, std::type_index want, std::vector<void* (*)(void*)>* path) const {
    const ClassInfo* current = &from;
    // The chain is short; the bound only guards against a registration loop.
    for (int depth = 0; depth < 64 && current; ++depth) {
        if (current->type == want) return true;
        if (path) path->push_back(current->upcast);
        if (current->baseType == want) return true;
        if (current->baseType == current->type) return false;
        current = Find(current->baseType);
    }
    return false;
}

bool ClassRegistry::IsA(std::string_view name, std::type_index want) const {
    const ClassInfo* info = Find(name);
    if (!info) return false;
    if (info->isComponent && want == std::type_index(typeid(Component))) return true;
    return PathTo(*info, want, nullptr);
}

void* ClassRegistry::CreateAs(std::string_view name, std::type_index want, std::string* error) const {
    auto fail = [&](std::string message) -> void* {
        if (error) *error = std::move(message);
        return nullptr;
    };
    const ClassInfo* info = Find(name);
    if (!info) return fail(fmt::format("unknown class '{}'", name));
    if (info->IsAbstract()) return fail(fmt::format("class '{}' is abstract", name));
    if (info->isComponent && want == std::type_index(typeid(Component)))
        return info->toComponent(info->factory());
    std::vector<void* (*)(void*)> path;
    if (!PathTo(*info, want, &path)) {
        const ClassInfo* wanted = Find(want);
        return fail(fmt::format("class '{}' is not a {}", name, wanted ? wanted->name : std::string(want.name())));
    }
    void* p = info->factory();
    for (auto cast : path) p = cast(p);
    return p;
}

std::vector<const ClassInfo*> ClassRegistry::ClassesOf(std::type_index want) const {
    std::vector<const ClassInfo*> out;
    for (auto& [name, info] : byName_)
        if (!info->IsAbstract() && IsA(name, want)) out.push_back(info.get());
    return out;
}

}  // namespace eng
