#pragma once
// A component: behaviour and data attached to one scene object. Every hook is
// optional; only classes that override the frame, after-frame or step hook
// are put on those lists. Overrides may be public, protected or private.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/block_pool.h"
#include "engine/core/disposable.h"
#include "engine/core/handle.h"

namespace eng {

class FieldVisitor;  // engine/assets/fields.h
class SceneObject;
class Transform;
class World;
struct ClassInfo;

class Component : public HandleTarget {
public:
    Component() = default;
    virtual ~Component();
    HA_POOLED_BLOCKS

    // Valid from the moment the component is attached (not in the constructor).
    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    // Creation counter shared with scene objects: a stable order.
    uint64_t Id() const { return id_; }
    // Registered class name ("" for an unregistered class).
    std::string_view ClassName() const;
    const ClassInfo* Class() const { return class_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Read from the component alone: animators and colliders ask every frame,
    // and the object's own memory need not be fetched for it.
    bool IsActiveAndEnabled() const { return enabled_ && !destroyed_ && objectActive_; }

    // Disposed when the component is destroyed.
    Lifetime& GetLifetime() { return lifetime_; }
    // The hooks its class overrides (HookFlags); modules skip work for hooks nobody has.
    uint8_t OverriddenHooks() const { return hookFlags_; }
    bool IsDestroyed() const { return destroyed_; }
    bool IsCreated() const { return created_; }
    bool IsStarted() const { return started_; }

    // Hooks.
    virtual void OnCreated() {}
    virtual void OnStarted() {}
    virtual void OnFrame(float dt) { (void)dt; }
    virtual void OnAfterFrame(float dt) { (void)dt; }
    virtual void OnPhysicsStep(float dt) { (void)dt; }
    virtual void OnTriggerEntered(Component& otherCollider) { (void)otherCollider; }
    virtual void OnTriggerLeft(Component& otherCollider) { (void)otherCollider; }
    // After `enabled` or the object's active-in-hierarchy changed, for a
    // created component (not at creation itself).
    virtual void OnEnabledChanged() {}
    // Only for a component whose created hook ran. Handles to it already test absent.
    virtual void OnDestroyed() {}

    // Authored fields, once per class; call the base class first.
    virtual void Describe(FieldVisitor& v) { (void)v; }

private:
    friend class SceneObject;
    friend class World;

    void RefreshLive();
    void Kill();

    SceneObject* object_ = nullptr;
    const ClassInfo* class_ = nullptr;
    Lifetime lifetime_;
    uint64_t id_ = 0;
    uint8_t hookFlags_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool startQueued_ = false;
    // Started, enabled, on an active object and not destroyed: hooks run.
    bool live_ = false;
    // The object's active-in-hierarchy, kept at attachment and at every
    // change of it (the world refreshes the components of changed objects).
    bool objectActive_ = false;
};

// Which of the per-frame and trigger hooks a class overrides.
enum HookFlags : uint8_t {
    kHookFrame = 1,
    kHookAfterFrame = 2,
    kHookPhysicsStep = 4,
    kHookTrigger = 8,  // trigger entered or left
};

namespace detail {
// An override that is not accessible from here is still an override (the
// base's is public), so "not accessible" counts as overridden.
template <typename T>
constexpr bool OverridesFrame() {
    if constexpr (requires { &T::OnFrame; })
        return !std::is_same_v<decltype(&T::OnFrame), decltype(&Component::OnFrame)>;
    else
        return true;
}
template <typename T>
constexpr bool OverridesAfterFrame() {
    if constexpr (requires { &T::OnAfterFrame; })
        return !std::is_same_v<decltype(&T::OnAfterFrame), decltype(&Component::OnAfterFrame)>;
    else
        return true;
}
template <typename T>
constexpr bool OverridesPhysicsStep() {
    if constexpr (requires { &T::OnPhysicsStep; })
        return !std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Component::OnPhysicsStep)>;
    else
        return true;
}
template <typename T>
constexpr bool OverridesTrigger() {
    if constexpr (requires { &T::OnTriggerEntered; &T::OnTriggerLeft; })
        return !std::is_same_v<decltype(&T::OnTriggerEntered), decltype(&Component::OnTriggerEntered)> ||
               !std::is_same_v<decltype(&T::OnTriggerLeft), decltype(&Component::OnTriggerLeft)>;
    else
        return true;
}
}  // namespace detail

template <typename T>
constexpr uint8_t HookFlagsOf() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<uint8_t>((detail::OverridesFrame<T>() ? kHookFrame : 0) |
                                (detail::OverridesAfterFrame<T>() ? kHookAfterFrame : 0) |
                                (detail::OverridesPhysicsStep<T>() ? kHookPhysicsStep : 0) |
                                (detail::OverridesTrigger<T>() ? kHookTrigger : 0));
}

}  // namespace eng
