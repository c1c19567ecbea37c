#pragma once
// The process-wide registry of services. Each service is kept under the type
// named when it was registered and is found only under exactly that type;
// entries are only ever added. It lives in the application context, so a
// test reset of that context empties it.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace eng {
class World;
}

namespace toolbox {

class AppConfig;

// Raised when a lookup names a key that is not there.
class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class ServiceLocator {
public:
    ServiceLocator() = delete;

    // Registers `service` under T, whatever its run-time class; a service that
    // is not a T (or no service at all) is kept and later found as nothing.
    template <class T, class U = T>
    static void AddService(std::shared_ptr<U> service) {
        T* viewed = nullptr;
        if constexpr (std::is_convertible_v<U*, T*>) {
            viewed = service.get();
        } else if constexpr (std::is_polymorphic_v<U> && std::is_class_v<T>) {
            viewed = dynamic_cast<T*>(service.get());
        }
        Add(typeid(T), std::move(service), viewed, false);
    }
    template <class T>
    static void AddService(std::nullptr_t) {
        AddService<T>(std::shared_ptr<T>());
    }

    // Registers `service` under its own run-time class.
    template <class U>
    static void AddServiceByRuntimeType(std::shared_ptr<U> service) {
        if (!service) throw std::invalid_argument("AddServiceByRuntimeType: the service is null");
        if constexpr (std::is_polymorphic_v<U>) {
            const std::type_info& type = typeid(*service);
            void* complete = dynamic_cast<void*>(service.get());
            Add(type, std::move(service), complete, true);
        } else {
            void* complete = service.get();
            Add(typeid(U), std::move(service), complete, true);
        }
    }

    // The service registered under exactly T, or nothing when the object kept
    // there is not a T. Fails with KeyNotFoundError when T was never registered.
    template <class T>
    static std::shared_ptr<T> GetService() {
        const Entry& entry = Find(typeid(T));
        if (!entry.viewed) return nullptr;
        return std::shared_ptr<T>(entry.owner, static_cast<T*>(entry.viewed));
    }

    // The service registered under exactly T, for code that cannot do without
    // it: an empty entry fails with std::runtime_error naming the service (by
    // `name` when given, else by T's short name); a missing key fails as in
    // GetService.
    template <class T>
    static std::shared_ptr<T> RequireService(std::string_view name = {}) {
        auto service = GetService<T>();
        if (!service) ThrowRegisteredEmpty(typeid(T), name);
        return service;
    }

    // Whether T is a key; for code that must not fail on a missing service.
    template <class T>
    static bool HasService() {
        return Registry().count(typeid(T)) != 0;
    }

    // Hooks the start-up chain into the engine's start-up order: the first
    // hook before the first scene's objects are created, the second after.
    static void AttachStartupHooks(eng::World& world);

private:
    struct Entry {
        std::shared_ptr<void> owner;
        void* viewed = nullptr;  // the object as the key's type
    };

    static void Add(const std::type_info& key, std::shared_ptr<void> owner, void* viewed, bool fullNameInError);
    static const Entry& Find(const std::type_info& key);
    [[noreturn]] static void ThrowRegisteredEmpty(const std::type_info& key, std::string_view name);
    struct State;
    static State& GetState();
    static std::unordered_map<std::type_index, Entry>& Registry();

    static void ConfigureAfterAssembliesLoaded();
    static void ConfigureAfterSceneLoaded();
    static std::shared_ptr<AppConfig>& Config();
};

}  // namespace toolbox
