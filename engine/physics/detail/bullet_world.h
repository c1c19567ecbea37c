#pragma once
// The Bullet-facing layer: bodies, colliders, sensors, layer filtering, trigger
// sets and queries, addressed by stable creation-counter ids. Knows nothing of
// scene objects; the components drive it.

#include "engine/physics/mesh_source.h"
#include "engine/physics/query.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class btCollisionObject;
class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btBroadphaseProxy;
class btVector3;
struct btBroadphasePair;
struct btOverlapFilterCallback;

namespace eng::physics::detail {

using Id = uint64_t;  // 0 is "none"

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

enum class ShapeType { Box, Sphere, Capsule, Mesh };

struct ShapeDef {
    ShapeType type = ShapeType::Box;
    glm::vec3 center{0.0f};        // in the collider object's frame, before scale
    glm::vec3 size{1.0f};          // box
    float radius = 0.5f;           // sphere, capsule
    float height = 2.0f;           // capsule, end to end
    int direction = 1;             // capsule axis: 0 x, 1 y, 2 z
    const MeshSource* mesh = nullptr;
    glm::vec3 scale{1.0f};         // the collider object's lossy scale
};

enum class ForceKind { Force, Impulse, VelocityChange, Acceleration };

struct TriggerEvent {
    Id trigger;
    Id other;
    bool entered;
};

struct MeshRefitStats {
    int refits = 0;
    int rebuilds = 0;
};

class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // --- world ---------------------------------------------------------
    void SetGravity(const glm::vec3& g);
    glm::vec3 Gravity() const { return gravity_; }
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    uint32_t LayerMask(int layer) const { return layerMask_[static_cast<size_t>(layer)]; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }

    // One step of exactly dt. Flushes pending body rebuilds first.
    void Step(float dt);
    int StepCount() const { return steps_; }
    // Diffs every listened trigger's touching set with the previous one;
    // events sorted by trigger id, then other id. Sensors must be posed
    // before. Only the broadphase pairs of listened triggers are tested.
    std::vector<TriggerEvent> UpdateTriggers();
    // Brings rebuilt shapes, queued moves and mesh edits into the world (also
    // before queries); costs what changed since the last flush.
    void Flush();
    // Trigger pairs tested by the narrowphase so far, for tests and benches.
    uint64_t TriggerPairTests() const { return triggerPairTests_; }

    // --- bodies --------------------------------------------------------
    struct BodyState {
        float mass = 1.0f;
        bool kinematic = false;
        bool useGravity = true;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        std::array<bool, 3> freezeRotation{false, false, false};
        int layer = 0;
    };
    Id CreateBody(const BodyState& state, const Pose& pose);
    void DestroyBody(Id body);
    // Out of the world while inactive; stored state applies on return.
    void SetBodyInWorld(Id body, bool inWorld);
    bool BodyInWorld(Id body) const;

    void SetBodyPose(Id body, const Pose& pose);  // teleport (kinematic: target of the step)
    Pose BodyPose(Id body) const;
    void SetMass(Id body, float mass);
    void SetKinematic(Id body, bool kinematic);
    void SetUseGravity(Id body, bool use);
    void SetDrag(Id body, float drag, float angularDrag);
    void SetFreezeRotation(Id body, std::array<bool, 3> freeze);
    void SetBodyLayer(Id body, int layer);
    const BodyState& GetBodyState(Id body) const;
    void SetVelocity(Id body, const glm::vec3& v);
    glm::vec3 Velocity(Id body) const;
    void SetAngularVelocity(Id body, const glm::vec3& w);
    glm::vec3 AngularVelocity(Id body) const;
    // Dropped (returns false) while the body is out of the world or kinematic.
    bool AddForce(Id body, const glm::vec3& f, ForceKind kind);
    bool AddForceAtPosition(Id body, const glm::vec3& f, const glm::vec3& worldPoint, ForceKind kind);
    // Kinematic: target of the next step (velocity follows); dynamic: placed there
    // at the start of the next step. Dropped while out of the world.
    bool MoveTo(Id body, const Pose& pose);
    // Moves only the given parts; the others keep whatever pose the body has
    // when the step begins (a transform write in between included).
    bool MovePart(Id body, std::optional<glm::vec3> position, std::optional<glm::quat> rotation);
    std::optional<Pose> PendingMove(Id body) const;
    void Sleep(Id body);
    void WakeUp(Id body);
    bool IsSleeping(Id body) const;
    // Whatever the caller keeps for the body (its component), handed back by
    // AwakeBodies; null: the body is passed over there.
    void SetBodyUser(Id body, void* user);
    struct AwakePose {
        void* user;
        Pose pose;
    };
    // The dynamic bodies in the world that are awake after the last step,
    // with their poses, read from Bullet's own list of moving bodies (which
    // the step has just walked): sleeping ones cost next to nothing.
    const std::vector<AwakePose>& AwakeBodies();

    // --- colliders -----------------------------------------------------
    struct ColliderState {
        ShapeDef shape;
        bool trigger = false;
        int layer = 0;
        Id body = 0;  // 0: static
        // A trigger that nobody listens to keeps no touching set and costs
        // no narrowphase; it is still seen by the triggers that are listened to.
        bool listened = true;
    };
    Id CreateCollider(const ColliderState& state);
    void DestroyCollider(Id collider);
    // Enabled and on an active object: in the world.
    void SetColliderInWorld(Id collider, bool inWorld);
    bool ColliderInWorld(Id collider) const;
    void SetColliderShape(Id collider, const ShapeDef& shape);
    void SetColliderLayer(Id collider, int layer);
    void SetColliderTrigger(Id collider, bool trigger);
    void SetColliderBody(Id collider, Id body);
    // World pose of the collider's object (static colliders, sensors); for a
    // solid collider on a body, its pose relative to the body's object.
    void SetColliderPose(Id collider, const Pose& pose);
    const ColliderState& GetColliderState(Id collider) const;
    // Fetches into the cache what posing the collider reads: at stage 0 its
    // record, at 1 (a little later, the record being there) its Bullet
    // object. For loops over many colliders, whose records lie all over memory.
    void PrefetchCollider(Id collider, int stage) const;
    // World-space bounds; nullopt while out of the world.
    std::optional<std::pair<glm::vec3, glm::vec3>> ColliderBounds(Id collider);
    // Refits a mesh collider to its source's edits; returns true when it changed.
    bool SyncMesh(Id collider);
    MeshRefitStats MeshStats(Id collider) const;
    // The colliders touching a listened trigger, in id order.
    const std::vector<Id>& Touching(Id trigger) const;
    bool IsTouching(Id trigger, Id other) const;
    // From listened on, the trigger's touching set is kept: the set it has at
    // that moment is taken silently, and later changes are reported. One that
    // joined the world since the last UpdateTriggers takes no set: what it
    // touches is entered at the next.
    void SetTriggerListened(Id trigger, bool listened);
    bool TriggerListened(Id trigger) const;

    // --- queries (ordered by distance, then collider id; overlaps by id) ---
    std::vector<QueryHitId> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    uint32_t layerMask, TriggerPolicy policy);
    std::vector<QueryHitId> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                       float maxDistance, uint32_t layerMask, TriggerPolicy policy);
    // Nearest hit of an upright capsule swept from -> to against static solids.
    std::optional<QueryHitId> SweepCapsuleStatic(const glm::vec3& from, const glm::vec3& to, float radius,
                                                 float height, uint32_t layerMask);
    std::vector<Id> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask, TriggerPolicy policy);
    std::vector<Id> OverlapCapsule(const glm::vec3& a, const glm::vec3& b, float radius, uint32_t layerMask,
                                   TriggerPolicy policy);

    btDiscreteDynamicsWorld& Native() { return *world_; }

    struct Body;
    struct Collider;
    // The collider behind a Bullet object (child index for compound bodies).
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    // The broadphase pair filter: solids by the layer matrix (never two
    // statics), a trigger's pairs only where it is listened to and the
    // trigger pair rule can hold.
    bool Meet(const btCollisionObject* a, const btCollisionObject* b) const;
    // The same among the solids' broadphase, from the proxies where it can.
    bool MeetAmongSolids(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const;

private:
    Body& B(Id id);
    const Body& B(Id id) const;
    Collider& C(Id id);
    const Collider& C(Id id) const;
    void RebuildBody(Body& b);
    void DetachShape(Body& b);
    void MarkDirty(Body& b);
    void BuildMesh(Collider& c, bool widen);
    bool PairAllowed(const Collider& trigger, const Collider& other) const;
    bool SensorMeetsBody(const Collider& trigger, const Body& body) const;
    bool SensorMeetsCollider(const Collider& trigger, const Collider& other) const;
    // Runs the narrowphase of one trigger pair and files what touches into
    // the listened sides' `found` lists.
    void TestTriggerPair(btBroadphasePair& pair);
    class PairCache;
    // A proxy's partner in a pair, with the Body or Collider behind it.
    struct Partner {
        btBroadphaseProxy* proxy;
        void* record;
        int kind;  // its object kind
        Id id;     // a collider's id (0 for a body)
    };
    // What the test of two sphere triggers reads, by collider id, packed:
    // a step tests every pair of every listened trigger, and the partners'
    // own records lie all over memory.
    struct SensorSphere {
        float x = 0, y = 0, z = 0;
        float radius = -1;  // < 0: not a sphere
        bool hears = false;
    };
    std::vector<SensorSphere> spheres_;
    void Publish(const Collider& c);
    void TestTriggerPair(Collider& trigger, PairCache& cache, btBroadphaseProxy* self, const Partner& other);
    void TestTriggerPairs(Collider& trigger, bool once);
    void File(Collider& a, Collider& b);
    void UpdateSensorBounds(Collider& trigger);
    void SensorBounds(const Collider& trigger, btVector3& lo, btVector3& hi) const;
    bool NeedsMain(const Collider& trigger) const;
    void UpdateSensorMain(Collider& trigger);
    void NoteSolidLayers(uint32_t layers);
    void TakeBaseline(Collider& trigger);
    void FindPairsOf(Collider& trigger);
    void SetTouching(Collider& trigger, std::vector<Id> now);
    // What a proxy among the solids is, by its uid (uids are never reused).
    static constexpr uint8_t kUnknownProxy = 0, kBodyProxy = 1, kEmptyBodyProxy = 2, kStaticProxy = 3;
    std::vector<uint8_t> proxyKinds_;
    void NoteProxy(const btBroadphaseProxy* proxy, uint8_t kind);
    void AddBodyObject(Body& b);
    void RemoveBodyObject(Body& b);
    void AddColliderObject(Collider& c);
    void RemoveColliderObject(Collider& c);
    void RefreshCollider(Collider& c);
    void ApplyMassProps(Body& b);
    void QueueBody(Body& b);
    void ForgetTouching(Id collider);
    bool PolicyHitsTriggers(TriggerPolicy p) const;
    bool MainMayHold(uint32_t mask, bool triggers) const;
    bool SensorsMayHold(uint32_t mask, bool triggers) const;
    std::vector<Id> Overlap(btCollisionShape& shape, const Pose& pose, uint32_t layerMask, TriggerPolicy policy);
    void WakeBodiesIn(const glm::vec3& lo, const glm::vec3& hi, const btCollisionObject* mesh);

    class BodyPool;
    struct PooledBody {
        BodyPool* pool;
        void operator()(btRigidBody* rb) const;
    };
    struct ShapeCache;
    std::shared_ptr<btCollisionShape> SharedConvex(const ShapeDef& shape);
    // Declared first: every body and shape is gone before they are.
    std::unique_ptr<BodyPool> bodyPool_;
    std::unique_ptr<ShapeCache> shapes_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<PairCache> pairCache_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    // The triggers' own broadphase: pairs of two triggers never reach the
    // solver's, and solids moving never meet triggers that cannot see them.
    std::unique_ptr<PairCache> sensorPairs_;
    class SensorPhase;
    std::unique_ptr<SensorPhase> sensorPhase_;
    std::unique_ptr<btOverlapFilterCallback> sensorFilter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::map<Id, std::unique_ptr<Body>> bodies_;
    std::map<Id, std::unique_ptr<Collider>> colliders_;
    std::vector<Body*> bodyIndex_;          // by id, for O(1) lookups
    std::vector<Collider*> colliderIndex_;
    std::set<Id> listenedTriggers_;  // listened triggers in the broadphase
    std::vector<Collider*> listened_;  // the same records, in id order, rebuilt when stale
    bool listenedStale_ = true;
    std::set<Id> meshColliders_;
    std::vector<Id> queuedBodies_;   // waiting for a rebuild or a move
    std::vector<AwakePose> awake_;   // AwakeBodies' list, its storage kept
    bool anyShifted_ = false;        // a body ever carried an offset child's shape alone
    uint32_t solidLayers_ = 0;       // layers that solids have used
    uint32_t sensorLayers_ = 0;      // layers that triggers have used
    uint32_t mainSensorLayers_ = 0;  // ... among the solids
    uint64_t triggerPairTests_ = 0;
    uint64_t triggerUpdates_ = 0;   // UpdateTriggers calls so far
    Id nextId_ = 1;
    int steps_ = 0;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> layerMask_;
    bool queriesHitTriggers_ = true;
};

}  // namespace eng::physics::detail
