#pragma once
// A scene object: a name, a tag, a layer, activation, a transform and an
// ordered list of components. Objects are created and destroyed through the
// World (or a TreeBuilder); they are never deleted by their users.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"

namespace eng {

class Scene;
class World;

inline constexpr int kLayerCount = 32;

class SceneObject : public HandleTarget {
public:
    SceneObject(World& world, std::string name, uint64_t id);
    ~SceneObject();
    HA_POOLED_BLOCKS

    uint64_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    int Layer() const { return layer_; }
    // 0..31; anything else is refused with an error. Raises LayerChanged.
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Components of an object that becomes active in the hierarchy for the
    // first time are created here (created hooks run inside the call).
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }
    World& GetWorld() const { return *world_; }

    // Alive from creation to destruction (deactivation does not end it).
    Lifetime& GetLifetime() { return lifetime_; }
    bool IsDestroyed() const { return destroyed_; }

    // Adds the class's required components first. On an object active in the
    // hierarchy (and not being built) the created hooks run inside the call.
    template <typename T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        auto component = std::make_unique<T>();
        T* raw = component.get();
        Attach(std::move(component), HookFlagsOf<T>());
        return raw;
    }
    // By registered class name; nullptr (and an error in `error`, or the log
    // when `error` is null) for an unknown or non-component class.
    Component* AddComponent(std::string_view className, std::string* error = nullptr);

    // Lookups; T may be an interface. Destroyed components are skipped.
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        CollectComponents(out);
        return out;
    }
    // Self first, then the nearest ancestor that has one.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (auto* found = t->Object().GetComponent<T>()) return found;
        return nullptr;
    }
    // Self first, then descendants depth-first in child order; inactive
    // objects (and their subtrees) are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* found = GetComponent<T>()) return found;
        for (Transform* child : transform_.Children())
            if (auto* found = child->Object().GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

    // Every attached component in order, destroyed ones included until freed.
    const std::vector<std::unique_ptr<Component>>& AllComponents() const { return components_; }
    int ComponentCount() const { return liveComponents_; }  // live ones

    // Raised after active-in-hierarchy changed (not for activeSelf alone).
    Signal<>& ActiveChanged() { return activeChanged_; }
    Signal<>& LayerChanged() { return layerChanged_; }

    // True while a TreeBuilder is building it: no created hooks yet.
    bool IsBeingBuilt() const { return building_; }

private:
    friend class World;
    friend class Transform;
    friend class TreeBuilder;
    friend class Scene;
    friend class Component;  // counts itself out when destroyed

    void Attach(std::unique_ptr<Component> component, uint8_t hookFlags);
    void Kill() {
        destroyed_ = true;
        MarkDead();
    }

    template <typename T>
    void CollectComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        CollectComponents(out);
        for (Transform* child : transform_.Children())
            child->Object().CollectInChildren(out, includeInactive);
    }

    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_;
    uint64_t id_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool building_ = false;
    bool hasDeadComponents_ = false;
    int liveComponents_ = 0;  // attached and not destroyed
    std::size_t rootSlot_ = 0;  // where it sits among its scene's roots while it is one
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
    Signal<> activeChanged_;
    Signal<> layerChanged_;
};

}  // namespace eng
