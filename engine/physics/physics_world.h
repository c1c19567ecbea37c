#pragma once
// The per-world physics module: one Bullet world (fresh at every replacing
// scene load, shared by additive ones), gravity, the layer collision matrix,
// queries, and the fixed-step system that flushes transforms, simulates,
// writes poses back and dispatches trigger entries and exits.

#include "engine/core/disposable.h"
#include "engine/core/transform.h"
#include "engine/physics/query.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace eng {
class Component;
class World;
}

namespace eng::physics {

class Collider;
class Rigidbody;
namespace detail {
class BulletWorld;
}

// Far enough for any level; queries need a finite length.
inline constexpr float kMaxQueryDistance = 1.0e5f;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world's module (made on first use).
    static PhysicsWorld& Of(World& world);

    glm::vec3 Gravity() const { return gravity_; }
    void SetGravity(glm::vec3 gravity);

    // The 32 x 32 layer matrix; everything collides at first.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // What TriggerPolicy::UseGlobal means; true ("hit triggers") by default.
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit);

    // Queries flush changed transforms and colliders first. All-hit results go
    // by distance, then collider id; overlaps by collider id.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = kMaxQueryDistance,
                                      uint32_t layerMask = kAllLayers, TriggerPolicy policy = TriggerPolicy::UseGlobal);
    std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = kMaxQueryDistance,
                                       uint32_t layerMask = kAllLayers,
                                       TriggerPolicy policy = TriggerPolicy::UseGlobal);
    // A sphere swept from origin; colliders it starts inside are not hits.
    std::optional<RaycastHit> SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance = kMaxQueryDistance, uint32_t layerMask = kAllLayers,
                                         TriggerPolicy policy = TriggerPolicy::UseGlobal);
    std::vector<RaycastHit> SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                          float maxDistance = kMaxQueryDistance, uint32_t layerMask = kAllLayers,
                                          TriggerPolicy policy = TriggerPolicy::UseGlobal);
    // Touching counts; any gap does not.
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                         TriggerPolicy policy = TriggerPolicy::UseGlobal);
    std::vector<Collider*> OverlapCapsule(glm::vec3 point0, glm::vec3 point1, float radius,
                                          uint32_t layerMask = kAllLayers,
                                          TriggerPolicy policy = TriggerPolicy::UseGlobal);

    // One fixed step of dt: flush, simulate, write back, triggers. The frame
    // loop calls it through the PhysicsSimulate system; tests may call it.
    void Simulate(float dt);
    // Steps taken by the current Bullet world.
    int StepCount() const;
    // Brings transform and collider changes into the Bullet world.
    void Flush();

    detail::BulletWorld& Native() { return *bullet_; }

    // What the flushes and the trigger tests did so far, for tests and
    // benches: the work follows what changed.
    struct Counters {
        uint64_t bodiesFlushed = 0;    // bodies whose transform was brought in
        uint64_t collidersPosed = 0;   // colliders re-posed from their transform
        uint64_t triggerPairTests = 0; // narrowphase tests of trigger pairs
    };
    Counters GetCounters() const;

    // --- used by the components --------------------------------------------
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    Collider* FindCollider(uint64_t id) const;
    // A collider's shape fields or flags changed.
    void Refresh(Collider& c);
    void LayerChanged(Collider& c);
    void LayerChanged(Rigidbody& b);
    void ActiveChanged(Collider& c);
    void ActiveChanged(Rigidbody& b);
    // Re-homes the colliders under an object after a body came or went.
    void RehomeColliders(Rigidbody* body, bool leaving);
    // A kinematic body was moved (MovePosition, MoveRotation): its pose is
    // written back after the next step.
    void KinematicMoved(Rigidbody& b);
    // Someone wants the trigger's entries and exits (its signals were asked
    // for, or a component on its object has trigger hooks); from then on its
    // touching set is kept. Triggers nobody listens to cost no narrowphase.
    void Listen(Collider& trigger);

private:
    // The physics components of one object, told when its transform moves.
    struct Watch final : Transform::Listener {
        Transform* transform = nullptr;
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
        int triggers = 0;  // of those colliders
        int inWorld = 0;   // of those colliders, the ones in the Bullet world
        bool queued = false;
        PhysicsWorld* owner = nullptr;
        void TransformChanged(Transform&) override;
    };
    // Watches are made in blocks, in the order they are asked for: an object
    // and its children, made together, are heard together at every move.
    class WatchPool;
    struct WatchDelete {
        WatchPool* pool;
        void operator()(Watch* w) const;
    };
    using WatchPtr = std::unique_ptr<Watch, WatchDelete>;
    Watch& WatchOf(Transform& t);
    void Hook(Watch& w);
    void Unwatch(Transform& t, Rigidbody* body, Collider* collider);
    void FreshWorld();
    void FlushBodies();
    void FlushColliders(bool solidsOnly);
    void TakeDirty();
    void HearQuietTriggers();
    bool HasTriggerHooks(const Collider& c) const;
    void PoseCollider(Collider& c);
    void SetInWorld(Collider& c, bool in);
    void WriteBack();
    void WriteBack(Rigidbody& b, glm::vec3 position, glm::quat rotation);
    void DispatchTriggers();
    std::vector<RaycastHit> Hits(const std::vector<detail::QueryHitId>& ids) const;
    std::vector<Collider*> Colliders(const std::vector<uint64_t>& ids) const;

    World& world_;
    std::unique_ptr<detail::BulletWorld> bullet_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> ignored_{};  // bit b of row a: a and b never meet
    bool queriesHitTriggers_ = true;
    // Every registered component (no order; each knows its place).
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Rigidbody*> movedKinematic_;  // each with movedKinematic set
    std::vector<Collider*> byBulletId_;  // indexed by Bullet-layer id
    // Objects with physics components, and those whose transform moved since
    // their last flush; the bodies and colliders of the latter, by id.
    std::unique_ptr<WatchPool> watchPool_;  // before the watches: it outlives them
    std::unordered_map<Transform*, WatchPtr> watches_;
    std::vector<Watch*> dirty_;
    std::vector<WatchPtr> retired_;  // unwatched while queued
    std::vector<Rigidbody*> dirtyBodies_;
    std::vector<Collider*> dirtyColliders_;
    std::vector<Collider*> deferredTriggers_;  // spare storage for the triggers a solids-only flush keeps
    // Triggers nobody listens to yet: a component with trigger hooks added
    // later to their object makes them listened.
    std::vector<Collider*> quietTriggers_;
    uint64_t hookAttachmentsSeen_ = 0;  // the world's count when they were last looked at
    Counters counters_;
    const Transform* writingBack_ = nullptr;  // the transform the write-back is setting
    // Between a replacing load's start and its fresh world: the Bullet world
    // goes whole, so a destroyed object's parts are not taken out of it one by one.
    bool replacing_ = false;
    bool GoesWithWorld(const Component& c) const;
    CompositeDisposable subscriptions_;
};

}  // namespace eng::physics
