#pragma once
// Name -> class, for components and any other polymorphic class that data
// names (data assets, embedded records). Each class is registered with its
// base class, so `Create<Base>("Derived")` works and a class that does not
// derive from the requested base is refused.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"

namespace eng {

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);  // the base given at registration
    void* (*upcast)(void*) = nullptr;           // T* -> Base*
    std::function<void*()> factory;             // null for an abstract class
    void (*destroy)(void*) = nullptr;           // deletes a T*
    // Components only.
    bool isComponent = false;
    uint8_t hookFlags = 0;
    std::vector<std::string> required;          // class names, added first
    Component* (*toComponent)(void*) = nullptr;
    bool (*isInstance)(const Component&) = nullptr;

    bool IsAbstract() const { return !factory; }
};

class ClassRegistry {
public:
    // A concrete or abstract class with its base. Registering the same class
    // under the same name again does nothing; a name taken by another class
    // is refused with an error (the first registration stays).
    template <typename T, typename Base>
    ClassInfo& Register(std::string name) {
        static_assert(std::is_base_of_v<Base, T> || std::is_same_v<Base, T>);
        static_assert(std::is_polymorphic_v<T>, "registered classes must be polymorphic");
        ClassInfo info;
        info.name = std::move(name);
        info.type = typeid(T);
        info.baseType = typeid(Base);
        info.upcast = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
        info.destroy = [](void* p) { delete static_cast<T*>(p); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.factory = []() -> void* { return new T(); };
        if constexpr (std::is_base_of_v<Component, T>) {
            info.isComponent = true;
            info.hookFlags = HookFlagsOf<T>();
            info.toComponent = [](void* p) -> Component* { return static_cast<T*>(p); };
            info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        }
        return Add(std::move(info));
    }

    // A component class; `required` names components that AddComponent and
    // the loader add first.
    template <typename T, typename Base = Component>
    ClassInfo& RegisterComponent(std::string name, std::vector<std::string> required = {}) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<Component, Base>);
        ClassInfo& info = Register<T, Base>(std::move(name));
        for (auto& r : required) info.required.push_back(std::move(r));
        return info;
    }

    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    template <typename T>
    const ClassInfo* Find() const { return Find(std::type_index(typeid(T))); }
    // Registered name of T, or "" when T is not registered.
    template <typename T>
    std::string_view NameOf() const {
        const ClassInfo* info = Find<T>();
        return info ? std::string_view(info->name) : std::string_view();
    }

    // True when the named class is `want` or reaches it through registered bases.
    bool IsA(std::string_view name, std::type_index want) const;
    template <typename Base>
    bool IsA(std::string_view name) const { return IsA(name, typeid(Base)); }

    // A new instance of the named class as a Base; nullptr with a message in
    // `error` for an unknown class, an abstract one, or one that is not a Base.
    template <typename Base>
    std::unique_ptr<Base> Create(std::string_view name, std::string* error = nullptr) const {
        static_assert(std::has_virtual_destructor_v<Base>);
        void* p = CreateAs(name, typeid(Base), error);
        return std::unique_ptr<Base>(static_cast<Base*>(p));
    }

    // Every concrete class that is a Base, in name order.
    template <typename Base>
    std::vector<const ClassInfo*> ClassesOf() const { return ClassesOf(typeid(Base)); }
    std::vector<const ClassInfo*> ClassesOf(std::type_index want) const;

    std::size_t Count() const { return byName_.size(); }

private:
    ClassInfo& Add(ClassInfo info);
    void* CreateAs(std::string_view name, std::type_index want, std::string* error) const;
    // The chain of upcasts from `from` to `want`; false when `want` is not reached.
    bool PathTo(const ClassInfo& from, std::type_index want, std::vector<void* (*)(void*)>* path) const;

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName_;
    std::map<std::type_index, ClassInfo*> byType_;
    std::vector<std::unique_ptr<ClassInfo>> rejected_;
};

}  // namespace eng
