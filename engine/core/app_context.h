#pragma once
// What is process-wide: the class and bound-call registries, settings, and
// singletons other modules keep here (asset cache, random generator, ...).
// Tests reset it; production code never does.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/bound_calls.h"
#include "engine/core/class_registry.h"

namespace eng {

class AppContext {
public:
    static AppContext& Get();
    // A fresh context: empty registries, default settings, no singletons.
    static void ResetForTests();

    ClassRegistry& Classes() { return classes_; }
    BoundCallRegistry& BoundCalls() { return boundCalls_; }

    // False by default; tests and a debug flag set it.
    bool InsideEditor() const { return insideEditor_; }
    void SetInsideEditor(bool inside) { insideEditor_ = inside; }

    // The HA_ASSETS environment variable, else "./assets".
    const std::string& AssetsRoot() const { return assetsRoot_; }
    void SetAssetsRoot(std::string root) { assetsRoot_ = std::move(root); }

    // A module's process-wide object, default-constructed on first use and
    // destroyed (in reverse order of creation) by a reset.
    template <typename T>
    T& Singleton() {
        if (T* found = FindSingleton<T>()) return *found;
        auto holder = std::make_unique<Holder<T>>();
        T& ref = holder->value;
        singletons_.emplace_back(std::type_index(typeid(T)), std::move(holder));
        return ref;
    }
    template <typename T>
    T* FindSingleton() {
        for (auto& [type, holder] : singletons_)
            if (type == std::type_index(typeid(T))) return &static_cast<Holder<T>*>(holder.get())->value;
        return nullptr;
    }

    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <typename T>
    struct Holder final : HolderBase {
        T value;
    };

    ClassRegistry classes_;
    BoundCallRegistry boundCalls_;
    bool insideEditor_ = false;
    std::string assetsRoot_;
    std::vector<std::pair<std::type_index, std::unique_ptr<HolderBase>>> singletons_;
};

}  // namespace eng
