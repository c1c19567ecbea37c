#pragma once
// Named methods without arguments that authored data can call: animation
// events, event callbacks, command runners, button click lists. A bound call
// is (object, component class name, method name), resolved at load.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {

class ClassRegistry;
class SceneObject;

// As authored.
struct BoundCall {
    Handle<SceneObject> target;
    std::string className;
    std::string method;
};

// A bound call ready to run: calls the method on the first component of the
// class on the target object.
class ResolvedCall {
public:
    // False (and nothing called) when the target or its component is gone.
    bool Invoke() const;
    const BoundCall& Call() const { return call_; }

private:
    friend class BoundCallRegistry;
    BoundCall call_;
    bool (*isInstance_)(const Component&) = nullptr;
    std::function<void(Component&)> invoke_;
};

class BoundCallRegistry {
public:
    // T is a component class (registered in the class registry under its
    // name, before or after this call); the method is inherited by derived classes.
    template <typename T>
    void Register(std::string method, void (T::*fn)()) {
        Add(typeid(T), std::move(method), [fn](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) (t->*fn)();
        }, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }
    template <typename T>
    void Register(std::string method, void (T::*fn)() const) {
        Add(typeid(T), std::move(method), [fn](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) (t->*fn)();
        }, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }

    // Uses the application's class registry for class names.
    std::optional<ResolvedCall> Resolve(const BoundCall& call, std::string* error = nullptr) const;
    std::optional<ResolvedCall> Resolve(const BoundCall& call, const ClassRegistry& classes,
                                        std::string* error) const;
    bool Has(std::string_view className, std::string_view method) const;

    // Calls `method` once on every live component of the object that has it
    // registered (for animation events); returns how many were called.
    int InvokeOnObject(SceneObject& object, std::string_view method) const;

private:
    struct Method {
        std::type_index type;
        std::function<void(Component&)> invoke;
        bool (*isInstance)(const Component&);
    };
    void Add(std::type_index type, std::string method, std::function<void(Component&)> invoke,
             bool (*isInstance)(const Component&));
    const Method* FindMethod(std::type_index type, std::string_view method) const;

    std::map<std::string, std::vector<Method>, std::less<>> byMethod_;
};

}  // namespace eng
