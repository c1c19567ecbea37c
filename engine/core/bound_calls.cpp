#include "engine/core/bound_calls.h"

#include "engine/core/app_context.h"
#include "engine/core/class_registry.h"
#include "engine/core/scene_object.h"

namespace eng {

bool ResolvedCall::Invoke() const {
    SceneObject* object = call_.target.Get();
    if (!object || !invoke_) return false;
    for (auto& c : object->AllComponents())
        if (!c->IsDestroyed() && isInstance_(*c)) {
            invoke_(*c);
            return true;
        }
    return false;
}

void BoundCallRegistry::Add(std::type_index type, std::string method, std::function<void(Component&)> invoke,
                            bool (*isInstance)(const Component&)) {
    auto& list = byMethod_[method];
    for (auto& m : list)
        if (m.type == type) {
            m.invoke = std::move(invoke);
            return;
        }
    list.push_back(Method{type, std::move(invoke), isInstance});
}

const BoundCallRegistry::Method* BoundCallRegistry::FindMethod(std::type_index type, std::string_view method) const {
    auto it = byMethod_.find(method);
    if (it == byMethod_.end()) return nullptr;
    for (auto& m : it->second)
        if (m.type == type) return &m;
    return nullptr;
}

std::optional<ResolvedCall> BoundCallRegistry::Resolve(const BoundCall& call, std::string* error) const {
    return Resolve(call, AppContext::Get().Classes(), error);
}

std::optional<ResolvedCall> BoundCallRegistry::Resolve(const BoundCall& call, const ClassRegistry& classes,
                                                       std::string* error) const {
    auto fail = [&](std::string message) -> std::optional<ResolvedCall> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    const ClassInfo* cls = classes.Find(call.className);
    if (!cls) return fail("unknown component class '" + call.className + "'");
    if (!cls->isComponent) return fail("class '" + call.className + "' is not a component class");
    // The method may be registered on a base class.
    const Method* method = nullptr;
    const ClassInfo* current = cls;
    for (int depth = 0; depth < 64 && current && !method; ++depth) {
        method = FindMethod(current->type, call.method);
        if (current->baseType == current->type) break;
        current = classes.Find(current->baseType);
    }
    if (!method) return fail("component class '" + call.className + "' has no bound method '" + call.method + "'");
    ResolvedCall resolved;
    resolved.call_ = call;
    resolved.isInstance_ = cls->isInstance;
    resolved.invoke_ = method->invoke;
    return resolved;
}

bool BoundCallRegistry::Has(std::string_view className, std::string_view method) const {
    BoundCall call{nullptr, std::string(className), std::string(method)};
    std::string ignored;
    return Resolve(call, &ignored).has_value();
}

int BoundCallRegistry::InvokeOnObject(SceneObject& object, std::string_view method) const {
    auto it = byMethod_.find(method);
    if (it == byMethod_.end()) return 0;
    // A snapshot: a called method may add components.
    std::vector<Handle<Component>> targets;
    for (auto& c : object.AllComponents())
        if (!c->IsDestroyed()) targets.emplace_back(c.get());
    int called = 0;
    for (auto& handle : targets) {
        Component* c = handle.Get();
        if (!c) continue;
        for (auto& m : it->second)
            if (m.isInstance(*c)) {
                m.invoke(*c);
                ++called;
                break;
            }
    }
    return called;
}

}  // namespace eng
