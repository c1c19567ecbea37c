#include "engine/physics/detail/bullet_world.h"

#include "engine/core/math.h"
#include "engine/core/prefetch.h"
#include "engine/log/log.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace eng::physics::detail {

namespace {

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
Pose ToPose(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2, kQueryObject = 3 };

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The bytes of a record up to one of its members: its hot part.
template <class T, class M>
size_t BytesBefore(const T& record, const M& member) {
    return static_cast<size_t>(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&record));
}

}  // namespace

struct BulletWorld::ShapeCache {
    std::map<std::string, std::weak_ptr<btCollisionShape>> byKey;
    size_t made = 0;
};

// Rigid bodies in contiguous blocks, reused as bodies come and go: the
// solver walks them every step, and bodies made among the engine's other
// objects would be spread over far more memory than a plain program's.
class BulletWorld::BodyPool {
public:
    void* Take() {
        if (free_.empty()) Grow();
        void* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    void Give(void* slot) { free_.push_back(slot); }

private:
    struct alignas(16) Slot {
        std::byte bytes[sizeof(btRigidBody)];
    };
    static constexpr int kBlock = 128;
    void Grow() {
        blocks_.push_back(std::make_unique<Slot[]>(kBlock));
        for (int i = kBlock - 1; i >= 0; --i) free_.push_back(&blocks_.back()[static_cast<size_t>(i)]);
    }
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<void*> free_;
};

void BulletWorld::PooledBody::operator()(btRigidBody* rb) const {
    rb->~btRigidBody();
    pool->Give(rb);
}

struct BulletWorld::Collider {
    // What the test of two sphere triggers reads, together: the centre and
    // radius of a sphere trigger (radius < 0: not a sphere) and whether its
    // touching set is kept.
    btVector3 centre{0, 0, 0};
    btScalar sphereRadius = -1;
    Id id = 0;
    bool hears = false;  // a listened trigger in the world
    ColliderState state;
    bool inWorld = false;
    Pose pose;  // world pose of the object (standalone) or relative to the body's object
    // What posing a standalone collider reads and writes, next to the above:
    // its object, and for a trigger its bounds and places in the broadphases.
    // Standalone object for static solids and for triggers.
    std::unique_ptr<btCollisionObject> object;
    bool added = false;
    // Every trigger in the world has a place among the triggers; one that is
    // listened to and may meet solids has one among the solids too.
    bool inMain = false;
    btBroadphaseProxy* sensorProxy = nullptr;
    // A trigger's bounds in the broadphase reach a little past the shape, so
    // that a moving trigger is re-filed there only now and then.
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};
    // A listened trigger's touching colliders (id order), and for any
    // collider the triggers whose sets hold it, so that leaving costs only
    // what touches it.
    std::vector<Id> touching;
    std::vector<Id> touchedBy;
    std::vector<Id> found;  // this step's, while the triggers are tested
    std::vector<Id> lastFound;  // last step's list as found, to see at once that nothing changed
    std::shared_ptr<btCollisionShape> convex;  // shared by colliders of the same shape
    // Mesh data: our own copy of the vertices is what Bullet reads.
    std::vector<btScalar> vertices;
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;
    btVector3 treeMin{0, 0, 0}, treeMax{0, 0, 0};
    uint64_t meshCount = 0;
    MeshRefitStats stats;
    // The trigger updates run before it joined the world: one listened to
    // before the next update had no set at the last, so it takes none.
    uint64_t joinedAt = 0;
    void Cache() {
        const btCollisionShape* shape = object->getCollisionShape();
        centre = object->getWorldTransform().getOrigin();
        sphereRadius = shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE ? static_cast<const btSphereShape*>(shape)->getRadius()
                                                                      : btScalar(-1);
    }
    bool Hears() const { return hears; }
    void UpdateHears() { hears = state.trigger && state.listened && added; }

    btCollisionShape* Shape() const {
        if (scaled) return scaled.get();
        if (bvh) return bvh.get();
        return convex.get();
    }
    bool Standalone() const { return state.trigger || state.body == 0; }
    bool Solid() const { return !state.trigger && state.body != 0; }
    btTransform Offset() const {
        const ShapeDef& s = state.shape;
        return btTransform(btQuaternion::getIdentity(), ToBt(s.center * s.scale));
    }
};

struct BulletWorld::Body {
    Id id = 0;
    void* user = nullptr;
    BodyState state;
    bool inWorld = false;
    bool added = false;
    bool shapeDirty = true;
    bool queued = false;       // in the flush queue
    std::unique_ptr<btRigidBody, PooledBody> rb;
    // A body that cannot turn with one offset child carries that child's shape
    // itself, its Bullet frame moved by the offset (in the object's frame);
    // every pose read or written goes through ObjectTransform / Place.
    btVector3 shift{0, 0, 0};
    // Each part of a move is kept on its own, so that a move of the position
    // and a write of the rotation (through the transform) in one step both apply.
    // (Together with the above: what the flush of a queued move reads.)
    std::optional<glm::vec3> pendingPosition;
    std::optional<glm::quat> pendingRotation;
    std::unique_ptr<btCompoundShape> compound;
    btSphereShape placeholder{0.5f};
    std::set<Id> members;      // solid colliders attached, in the world or not
    std::vector<Id> children;  // those in the current shape, id order
    std::vector<Id> sensors;   // triggers on this body
    uint32_t childLayers = 0;  // a bit for the layer of each child
    bool usesCompound = false;
    btTransform ObjectTransform() const {
        btTransform t = rb->getWorldTransform();
        if (!shift.isZero()) t.setOrigin(t.getOrigin() - t.getBasis() * shift);
        return t;
    }
    // The Bullet frame for an object pose.
    btTransform Frame(btTransform object) const {
        if (!shift.isZero()) object.setOrigin(object.getOrigin() + object.getBasis() * shift);
        return object;
    }
    // Re-expresses the body's current pose for another shift.
    void SetShift(const btVector3& to) {
        if (to == shift) return;
        btTransform world = ObjectTransform();
        btTransform interpolation = rb->getInterpolationWorldTransform();
        if (!shift.isZero()) interpolation.setOrigin(interpolation.getOrigin() - interpolation.getBasis() * shift);
        shift = to;
        rb->setWorldTransform(Frame(world));
        rb->setInterpolationWorldTransform(Frame(interpolation));
    }
    bool HasPendingMove() const { return pendingPosition || pendingRotation; }
    void ClearPendingMove() {
        pendingPosition.reset();
        pendingRotation.reset();
    }
};

// Pairs go through BulletWorld::Meet, before any narrowphase. Pairs of two
// triggers are kept among the triggers alone, the rest among the solids.
struct FilterCallback : btOverlapFilterCallback {
    FilterCallback(const BulletWorld& w, bool sensors) : world(w), sensors(sensors) {}
    const BulletWorld& world;
    bool sensors;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!sensors) return world.MeetAmongSolids(p0, p1);
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        return !a->hasContactResponse() && !b->hasContactResponse() && world.Meet(a, b);
    }
};

// The hashed pair cache, knowing each proxy's partners: taking a proxy out
// (a collider or body leaving) costs its own pairs, not a walk of them all.
// Among the triggers each partner is kept with the record behind it, so a
// walk of a trigger's partners goes straight to them; among the solids,
// where pairs come and go with every body's move and only a trigger's few
// are walked, the record is looked up by the walk (Described).
class BulletWorld::PairCache : public btHashedOverlappingPairCache {
public:
    using Partner = BulletWorld::Partner;
    PairCache(BulletWorld& w, bool records) : tracker_(*this), records_(records) {
        (void)w;
        m_ghostPairCallback = &tracker_;
    }
    static Partner Described(const Partner& p) {
        if (p.record) return p;
        auto* object = static_cast<btCollisionObject*>(p.proxy->m_clientObject);
        const int kind = object->getUserIndex();
        const Id id = kind == kColliderObject ? static_cast<Collider*>(object->getUserPointer())->id : 0;
        return {p.proxy, object->getUserPointer(), kind, id};
    }

    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        if (static_cast<size_t>(proxy->m_uniqueId) >= partners_.size()) return;
        std::vector<Partner> list = partners_[static_cast<size_t>(proxy->m_uniqueId)];
        for (const Partner& other : list) removeOverlappingPair(proxy, other.proxy, dispatcher);
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        for (const Partner& other : Partners(proxy))
            if (btBroadphasePair* pair = findPair(proxy, other.proxy)) cleanOverlappingPair(*pair, dispatcher);
    }
    // Every pair gone at once, for a world being thrown away: its objects
    // then leave it without a pair to undo each.
    void DropAll(btDispatcher* dispatcher) {
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            if (btCollisionAlgorithm* algorithm = pairs[i].m_algorithm) {
                algorithm->~btCollisionAlgorithm();
                dispatcher->freeCollisionAlgorithm(algorithm);
                pairs[i].m_algorithm = nullptr;
            }
        pairs.resize(0);
        for (int i = 0; i < m_hashTable.size(); ++i) m_hashTable[i] = BT_NULL_PAIR;
        for (int i = 0; i < m_next.size(); ++i) m_next[i] = BT_NULL_PAIR;
        partners_.clear();
    }
    const std::vector<Partner>& Partners(const btBroadphaseProxy* proxy) const {
        static const std::vector<Partner> none;
        const auto at = static_cast<size_t>(proxy->m_uniqueId);
        return at < partners_.size() ? partners_[at] : none;
    }

private:
    struct Tracker : btOverlappingPairCallback {
        explicit Tracker(PairCache& c) : cache(c) {}
        PairCache& cache;
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
            cache.Link(a, b);
            cache.Link(b, a);
            return nullptr;
        }
        void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher*) override {
            cache.Unlink(a, b);
            cache.Unlink(b, a);
            return nullptr;
        }
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
    };
    void Link(btBroadphaseProxy* from, btBroadphaseProxy* to) {
        const auto at = static_cast<size_t>(from->m_uniqueId);
        if (at >= partners_.size()) partners_.resize(std::max(at + 1, partners_.size() * 2));
        auto& list = partners_[at];
        if (list.capacity() == 0) list.reserve(8);
        if (!records_) {
            list.push_back({to, nullptr, 0, 0});
            return;
        }
        auto* object = static_cast<btCollisionObject*>(to->m_clientObject);
        const int kind = object->getUserIndex();
        const Id id = kind == kColliderObject ? static_cast<Collider*>(object->getUserPointer())->id : 0;
        list.push_back({to, object->getUserPointer(), kind, id});
    }
    void Unlink(btBroadphaseProxy* from, btBroadphaseProxy* to) {
        const auto at = static_cast<size_t>(from->m_uniqueId);
        if (at >= partners_.size()) return;
        auto& list = partners_[at];
        auto it = std::find_if(list.begin(), list.end(), [to](const Partner& p) { return p.proxy == to; });
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    }
    Tracker tracker_;
    bool records_;
    std::vector<std::vector<Partner>> partners_;  // by proxy uid
};

// The triggers' broadphase: a tree per layer, so that a trigger re-filed,
// created or looked for walks only the layers it can meet (a crowd of range
// spheres that never meet each other is not walked by each of them). Pairs
// are found when a proxy is made or re-filed, and those whose bounds no
// longer overlap are dropped then: bounds change only there.
class BulletWorld::SensorPhase : public btBroadphaseInterface {
public:
    explicit SensorPhase(PairCache& cache) : cache_(cache) {}
    ~SensorPhase() override {
        for (btDbvt& tree : trees_) tree.clear();
    }

    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                   int mask, btDispatcher*) override {
        auto* proxy = new Proxy(lo, hi, user, group, mask);
        (void)shapeType;
        proxy->m_uniqueId = ++lastId_;
        proxy->layer = LayerOf(group);
        proxy->leaf = trees_[proxy->layer].insert(btDbvtVolume::FromMM(lo, hi), proxy);
        FindPairs(*proxy);
        return proxy;
    }
    void destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) override {
        auto* proxy = static_cast<Proxy*>(p);
        cache_.removeOverlappingPairsContainingProxy(proxy, dispatcher);
        trees_[proxy->layer].remove(proxy->leaf);
        delete proxy;
    }
    void setAabb(btBroadphaseProxy* p, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override {
        auto* proxy = static_cast<Proxy*>(p);
        proxy->m_aabbMin = lo;
        proxy->m_aabbMax = hi;
        btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
        trees_[proxy->layer].update(proxy->leaf, volume);
        gone_.clear();
        for (const Partner& other : cache_.Partners(proxy))
            if (!TestAabbAgainstAabb2(lo, hi, other.proxy->m_aabbMin, other.proxy->m_aabbMax)) gone_.push_back(other.proxy);
        for (btBroadphaseProxy* other : gone_) cache_.removeOverlappingPair(proxy, other, dispatcher);
        FindPairs(*proxy);
    }
    void getAabb(btBroadphaseProxy* p, btVector3& lo, btVector3& hi) const override {
        lo = p->m_aabbMin;
        hi = p->m_aabbMax;
    }
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback, const btVector3& lo,
                 const btVector3& hi) override {
        RayTestLayers(from, to, callback, lo, hi, ~0u);
    }
    void RayTestLayers(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                       const btVector3& lo, const btVector3& hi, uint32_t layers) {
        struct Visit : btDbvt::ICollide {
            btBroadphaseRayCallback& callback;
            explicit Visit(btBroadphaseRayCallback& c) : callback(c) {}
            void Process(const btDbvtNode* leaf) override { callback.process(static_cast<Proxy*>(leaf->data)); }
        } visit(callback);
        for (int layer = 0; layer < 32; ++layer)
            if (((layers >> layer) & 1u) && trees_[layer].m_root)
                trees_[layer].rayTestInternal(trees_[layer].m_root, from, to, callback.m_rayDirectionInverse,
                                              callback.m_signs, callback.m_lambda_max, lo, hi, rayStack_, visit);
    }
    void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback) override {
        AabbTestLayers(lo, hi, callback, ~0u);
    }
    void AabbTestLayers(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback, uint32_t layers) {
        struct Visit : btDbvt::ICollide {
            btBroadphaseAabbCallback& callback;
            explicit Visit(btBroadphaseAabbCallback& c) : callback(c) {}
            void Process(const btDbvtNode* leaf) override { callback.process(static_cast<Proxy*>(leaf->data)); }
        } visit(callback);
        const btDbvtVolume volume = btDbvtVolume::FromMM(lo, hi);
        for (int layer = 0; layer < 32; ++layer)
            if (((layers >> layer) & 1u) && trees_[layer].m_root)
                trees_[layer].collideTVNoStackAlloc(trees_[layer].m_root, volume, stack_, visit);
    }
    // Pairs are kept as bounds change; a step only keeps the trees tidy.
    void calculateOverlappingPairs(btDispatcher*) override {
        for (btDbvt& tree : trees_)
            if (tree.m_root) tree.optimizeIncremental(1 + tree.m_leaves / 100);
    }
    btOverlappingPairCache* getOverlappingPairCache() override { return &cache_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &cache_; }
    void getBroadphaseAabb(btVector3& lo, btVector3& hi) const override {
        btDbvtVolume bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
        bool any = false;
        for (const btDbvt& tree : trees_)
            if (tree.m_root) {
                if (any) Merge(bounds, tree.m_root->volume, bounds);
                else bounds = tree.m_root->volume;
                any = true;
            }
        lo = bounds.Mins();
        hi = bounds.Maxs();
    }
    void printStats() override {}

private:
    struct Proxy : btBroadphaseProxy {
        Proxy(const btVector3& lo, const btVector3& hi, void* user, int group, int mask)
            : btBroadphaseProxy(lo, hi, user, group, mask) {}
        btDbvtNode* leaf = nullptr;
        int layer = 0;
    };
    static int LayerOf(int group) {
        for (int layer = 0; layer < 32; ++layer)
            if ((static_cast<uint32_t>(group) >> layer) & 1u) return layer;
        return 0;
    }
    // The proxy's new pairs in the layers it meets (the pair filter has the
    // last word). Its partners are marked first: a pair it has already is
    // not looked up again.
    void FindPairs(Proxy& proxy) {
        if (++stamp_ == 0) {
            std::fill(marks_.begin(), marks_.end(), 0u);
            stamp_ = 1;
        }
        if (marks_.size() <= static_cast<size_t>(lastId_)) marks_.resize(static_cast<size_t>(lastId_) * 2 + 1, 0u);
        for (const Partner& other : cache_.Partners(&proxy)) marks_[static_cast<size_t>(other.proxy->m_uniqueId)] = stamp_;
        struct Visit : btDbvt::ICollide {
            Proxy& self;
            PairCache& cache;
            const std::vector<uint32_t>& marks;
            uint32_t stamp;
            Visit(Proxy& p, PairCache& c, const std::vector<uint32_t>& m, uint32_t s)
                : self(p), cache(c), marks(m), stamp(s) {}
            void Process(const btDbvtNode* leaf) override {
                auto* other = static_cast<Proxy*>(leaf->data);
                if (other != &self && marks[static_cast<size_t>(other->m_uniqueId)] != stamp)
                    cache.addOverlappingPair(&self, other);
            }
        } visit(proxy, cache_, marks_, stamp_);
        const btDbvtVolume volume = btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax);
        const auto layers = static_cast<uint32_t>(proxy.m_collisionFilterMask);
        for (int layer = 0; layer < 32; ++layer)
            if (((layers >> layer) & 1u) && trees_[layer].m_root)
                trees_[layer].collideTVNoStackAlloc(trees_[layer].m_root, volume, stack_, visit);
    }

    PairCache& cache_;
    btDbvt trees_[32];
    int lastId_ = 0;
    btAlignedObjectArray<const btDbvtNode*> stack_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    std::vector<btBroadphaseProxy*> gone_;
    std::vector<uint32_t> marks_;  // by proxy id
    uint32_t stamp_ = 0;
};

namespace {

// Sensors take no part in the step's narrowphase: their pairs are tested
// after the write-back, on the poses of the step's end. The rest is Bullet's
// own rule (one of the two awake, neither excluding the other), here rather
// than a second call for every pair of every step.
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return a->hasContactResponse() && b->hasContactResponse() && (a->isActive() || b->isActive()) &&
               a->checkCollideWith(b) && b->checkCollideWith(a);
    }
};

const btVector3* ShiftOf(const btCollisionObject* o) {
    if (o->getUserIndex() != kBodyObject) return nullptr;
    const auto* b = static_cast<const BulletWorld::Body*>(o->getUserPointer());
    return b->shift.isZero() ? nullptr : &b->shift;
}

// A body carrying its one offset child's shape alone (see RebuildBody) is
// tested as the compound it stands for would test its child: only while the
// child's bounds and the other object's overlap, and what the pair kept is
// dropped once they do not (a soldier over the arena's floor and its side's
// ground, each 2 cm from the other, is not tested against both).
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (ShiftOf(a) || ShiftOf(b)) {
        btVector3 loA, hiA, loB, hiB;
        a->getCollisionShape()->getAabb(a->getWorldTransform(), loA, hiA);
        b->getCollisionShape()->getAabb(b->getWorldTransform(), loB, hiB);
        if (!TestAabbAgainstAabb2(loA, hiA, loB, hiB)) {
            if (pair.m_algorithm) {
                pair.m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Removing a body finds it by its index instead of a search of every body.
// Next to Bullet's list of moving bodies, in the same order, each one's
// user (its component), so that the write-back reads it without the body's
// record.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    std::vector<void*> users;
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        const int last = m_nonStaticRigidBodies.size() - 1;
        const bool listed = last >= 0 && m_nonStaticRigidBodies[last] == body &&
                            static_cast<size_t>(last) == users.size();
        body->setUserIndex3(listed ? last : -1);
        if (listed) users.push_back(static_cast<BulletWorld::Body*>(body->getUserPointer())->user);
        else ++unlisted_;
    }
    void removeRigidBody(btRigidBody* body) override {
        if (body->getUserIndex3() < 0) --unlisted_;
        int at = body->getUserIndex3();
        if (at < 0 || at >= m_nonStaticRigidBodies.size() || m_nonStaticRigidBodies[at] != body)
            at = m_nonStaticRigidBodies.findLinearSearch(body);
        if (at < m_nonStaticRigidBodies.size()) {
            // The same swap with the last that the array's own remove does.
            const int last = m_nonStaticRigidBodies.size() - 1;
            m_nonStaticRigidBodies.swap(at, last);
            m_nonStaticRigidBodies.pop_back();
            if (static_cast<size_t>(last) < users.size()) {
                users[static_cast<size_t>(at)] = users[static_cast<size_t>(last)];
                users.pop_back();
            }
            if (at < m_nonStaticRigidBodies.size()) m_nonStaticRigidBodies[at]->setUserIndex3(at);
        }
        body->setUserIndex3(-1);
        btCollisionWorld::removeCollisionObject(body);
    }

private:
    int unlisted_ = 0;  // bodies in the world but not in its list of moving ones
    std::vector<std::pair<int, btRigidBody*>> awake_;

public:
    // Bullet's own walks every object in the world for the awake ones: here
    // only its moving bodies are looked at (nothing else in this world is
    // ever awake: colliders and triggers stay asleep, a body added as static
    // makes the walk Bullet's again), and they are updated in the world's
    // order, so the broadphase sees the same calls in the same order.
    void updateAabbs() override {
        if (unlisted_ > 0 || m_forceUpdateAllAabbs) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        awake_.clear();
        bool ordered = true;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isActive()) continue;
            const int at = body->getWorldArrayIndex();
            ordered = ordered && (awake_.empty() || awake_.back().first < at);
            awake_.emplace_back(at, body);
        }
        if (!ordered) std::sort(awake_.begin(), awake_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each update reads the body, then its broadphase entry, then that
        // entry's tree leaf: fetched in stages, each a few bodies ahead.
        const size_t n = awake_.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + 12 < n) PrefetchLines(awake_[i + 12].second, sizeof(btCollisionObject));
            if (i + 6 < n)
                if (const btBroadphaseProxy* proxy = awake_[i + 6].second->getBroadphaseHandle())
                    PrefetchLines(proxy, sizeof(btDbvtProxy));
            if (i + 3 < n)
                if (const auto* proxy = static_cast<const btDbvtProxy*>(awake_[i + 3].second->getBroadphaseHandle()))
                    __builtin_prefetch(proxy->leaf);
            updateSingleAabb(awake_[i].second);
        }
    }
    void SetUser(btRigidBody* body, void* user) {
        const int at = body->getUserIndex3();
        if (at >= 0 && static_cast<size_t>(at) < users.size() && m_nonStaticRigidBodies[at] == body)
            users[static_cast<size_t>(at)] = user;
    }
};

}  // namespace

BulletWorld::BulletWorld() {
    bodyPool_ = std::make_unique<BodyPool>();
    shapes_ = std::make_unique<ShapeCache>();
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get());
    pairCache_ = std::make_unique<PairCache>(*this, false);
    broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
    sensorPairs_ = std::make_unique<PairCache>(*this, true);
    sensorPhase_ = std::make_unique<SensorPhase>(*sensorPairs_);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<FilterCallback>(*this, false);
    sensorFilter_ = std::make_unique<FilterCallback>(*this, true);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    sensorPairs_->setOverlapFilterCallback(sensorFilter_.get());
    world_->setGravity(ToBt(gravity_));
    // Objects that sleep or stand still keep their bounds; whatever moves them
    // here updates them.
    world_->setForceUpdateAllAabbs(false);
    layerMask_.fill(0xFFFFFFFFu);
}

BulletWorld::~BulletWorld() {
    pairCache_->DropAll(dispatcher_.get());
    sensorPairs_->DropAll(dispatcher_.get());
    // Every object leaves the world before it is deleted.
    for (auto& [id, c] : colliders_) RemoveColliderObject(*c);
    for (auto& [id, b] : bodies_) RemoveBodyObject(*b);
    world_.reset();
    broadphase_.reset();
    sensorPhase_.reset();
}

BulletWorld::Body& BulletWorld::B(Id id) {
    if (id >= bodyIndex_.size() || !bodyIndex_[id]) throw std::out_of_range("unknown physics body");
    return *bodyIndex_[id];
}
const BulletWorld::Body& BulletWorld::B(Id id) const { return const_cast<BulletWorld*>(this)->B(id); }
BulletWorld::Collider& BulletWorld::C(Id id) {
    if (id >= colliderIndex_.size() || !colliderIndex_[id]) throw std::out_of_range("unknown physics collider");
    return *colliderIndex_[id];
}
const BulletWorld::Collider& BulletWorld::C(Id id) const { return const_cast<BulletWorld*>(this)->C(id); }

// --- world -----------------------------------------------------------------

void BulletWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (auto& [id, b] : bodies_)
        if (b->state.useGravity && !b->state.kinematic) b->rb->activate(true);
}

bool BulletWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMask_[static_cast<size_t>(a)] >> b) & 1u;
}

void BulletWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::Error("physics: layer collision between {} and {} is out of range 0..31", a, b);
        return;
    }
    if (LayersCollide(a, b) == collide) return;
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << y;
        layerMask_[static_cast<size_t>(x)] = collide ? (layerMask_[static_cast<size_t>(x)] | bit)
                                                     : (layerMask_[static_cast<size_t>(x)] & ~bit);
    };
    set(a, b);
    set(b, a);
    // Existing pairs were filtered under the old matrix: re-add to filter again.
    for (auto& [id, body] : bodies_)
        if (body->added && (body->state.layer == a || body->state.layer == b)) {
            RemoveBodyObject(*body);
            AddBodyObject(*body);
        }
    for (auto& [id, c] : colliders_)
        if (c->added && (c->state.layer == a || c->state.layer == b)) {
            RemoveColliderObject(*c);
            AddColliderObject(*c);
        }
}

void BulletWorld::Flush() {
    if (!queuedBodies_.empty()) {
        // In the order they were queued (the same in every run).
        std::vector<Id> queued;
        queued.swap(queuedBodies_);
        // A walking crowd queues every body every step: each one's record,
        // Bullet body and broadphase entry are fetched a few bodies ahead.
        const size_t n = queued.size();
        constexpr size_t kAhead = 8;
        auto body = [&](size_t i) -> Body* {
            const Id id = queued[i];
            return id < bodyIndex_.size() ? bodyIndex_[id] : nullptr;
        };
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                if (const Body* later = body(i + kAhead)) PrefetchLines(later, BytesBefore(*later, later->compound));
            if (i + kAhead / 2 < n)
                if (const Body* later = body(i + kAhead / 2)) PrefetchLines(later->rb.get(), sizeof(btCollisionObject));
            if (i + kAhead / 4 < n)
                if (const Body* later = body(i + kAhead / 4))
                    if (const btBroadphaseProxy* proxy = later->rb->getBroadphaseHandle()) PrefetchLines(proxy, sizeof(btDbvtProxy));
            Body* b = body(i);
            if (!b) continue;  // destroyed meanwhile
            b->queued = false;
            if (b->shapeDirty) RebuildBody(*b);
            if (b->HasPendingMove() && b->added) {
                Pose target = ToPose(b->ObjectTransform());
                if (b->pendingPosition) target.position = *b->pendingPosition;
                if (b->pendingRotation) target.rotation = *b->pendingRotation;
                btTransform t = b->Frame(ToBt(target));
                b->rb->setWorldTransform(t);
                if (!b->state.kinematic) b->rb->setInterpolationWorldTransform(t);
                b->rb->activate(true);
                world_->updateSingleAabb(b->rb.get());
            }
            b->ClearPendingMove();
        }
        queued.clear();
        if (queuedBodies_.empty()) queuedBodies_.swap(queued);  // keep the storage
    }
    for (Id id : meshColliders_)
        if (C(id).inWorld) SyncMesh(id);
}

void BulletWorld::QueueBody(Body& b) {
    if (b.queued) return;
    b.queued = true;
    queuedBodies_.push_back(b.id);
}

void BulletWorld::MarkDirty(Body& b) {
    b.shapeDirty = true;
    QueueBody(b);
}

void BulletWorld::Step(float dt) {
    Flush();
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
}

// --- bodies ----------------------------------------------------------------

Id BulletWorld::CreateBody(const BodyState& state, const Pose& pose) {
    auto b = std::make_unique<Body>();
    b->id = nextId_++;
    b->state = state;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &b->placeholder);
    b->rb = std::unique_ptr<btRigidBody, PooledBody>(new (bodyPool_->Take()) btRigidBody(info), PooledBody{bodyPool_.get()});
    b->rb->setUserIndex(kBodyObject);
    b->rb->setUserPointer(b.get());
    b->rb->setWorldTransform(ToBt(pose));
    b->rb->setInterpolationWorldTransform(ToBt(pose));
    Id id = b->id;
    if (bodyIndex_.size() <= id) bodyIndex_.resize(id + 1, nullptr);
    bodyIndex_[id] = b.get();
    Body& body = *b;
    bodies_[id] = std::move(b);
    QueueBody(body);
    SetKinematic(id, state.kinematic);
    SetUseGravity(id, state.useGravity);
    SetDrag(id, state.drag, state.angularDrag);
    SetFreezeRotation(id, state.freezeRotation);
    return id;
}

void BulletWorld::DestroyBody(Id id) {
    Body& b = B(id);
    RemoveBodyObject(b);
    std::set<Id> members = b.members;
    std::vector<Id> sensors = b.sensors;
    bodies_.erase(id);
    bodyIndex_[id] = nullptr;
    // Its colliders become static until the component layer says otherwise.
    for (Id cid : members) {
        Collider& c = C(cid);
        c.state.body = 0;
        RefreshCollider(c);
    }
    for (Id cid : sensors) {
        Collider& c = C(cid);
        RemoveColliderObject(c);
        ForgetTouching(cid);
        c.state.body = 0;
        RefreshCollider(c);
    }
}

void BulletWorld::AddBodyObject(Body& b) {
    if (b.added || !b.inWorld) return;
    b.childLayers = 0;
    for (Id cid : b.children) b.childLayers |= 1u << C(cid).state.layer;
    NoteSolidLayers(b.childLayers);
    // What the pair filter needs of two bodies, on the object it already reads.
    b.rb->setUserIndex2(b.children.empty() ? -1 : b.state.layer);
    int group = 1 << b.state.layer;
    world_->addRigidBody(b.rb.get(), group, static_cast<int>(layerMask_[static_cast<size_t>(b.state.layer)]));
    NoteProxy(b.rb->getBroadphaseHandle(), b.children.empty() ? kEmptyBodyProxy : kBodyProxy);
    if (!b.state.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
    b.added = true;
}

void BulletWorld::RemoveBodyObject(Body& b) {
    if (!b.added) return;
    world_->removeRigidBody(b.rb.get());
    b.added = false;
}

// Lets go of the children's shapes (one of them is about to change or go).
void BulletWorld::DetachShape(Body& b) {
    bool wasAdded = b.added;
    RemoveBodyObject(b);
    b.rb->setCollisionShape(&b.placeholder);
    b.compound.reset();
    b.children.clear();
    b.usesCompound = false;
    b.SetShift(btVector3(0, 0, 0));
    MarkDirty(b);
    if (wasAdded) AddBodyObject(b);
}

void BulletWorld::RebuildBody(Body& b) {
    b.shapeDirty = false;
    bool wasAdded = b.added;
    RemoveBodyObject(b);
    b.children.clear();
    for (Id cid : b.members) {
        const Collider& c = C(cid);
        if (c.inWorld && c.Shape()) b.children.push_back(cid);
    }
    b.compound.reset();
    b.usesCompound = false;
    btCollisionShape* shape = &b.placeholder;
    btVector3 shift(0, 0, 0);
    if (b.children.size() == 1) {
        Collider& c = C(b.children[0]);
        btTransform local = ToBt(c.pose) * c.Offset();
        const bool turnless = local.getRotation() == btQuaternion::getIdentity();
        bool identity = local.getOrigin().isZero() && turnless;
        // Without a compound even when offset, if the body never turns by
        // itself: its centre of mass (which a turn would go about) then
        // does not matter, and the offset becomes the body's frame.
        const bool frozen = b.state.freezeRotation[0] && b.state.freezeRotation[1] && b.state.freezeRotation[2];
        if (c.state.shape.type != ShapeType::Mesh && (identity || (turnless && frozen))) {
            shape = c.Shape();
            shift = local.getOrigin();
        }
    }
    b.SetShift(shift);
    if (!shift.isZero() && !anyShifted_) {
        // Only a world with such a body pays for the near callback's look at
        // every pair's two records.
        anyShifted_ = true;
        dispatcher_->setNearCallback(&NearCallback);
    }
    if (shape == &b.placeholder && !b.children.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        for (Id cid : b.children) {
            Collider& c = C(cid);
            b.compound->addChildShape(ToBt(c.pose) * c.Offset(), c.Shape());
        }
        shape = b.compound.get();
        b.usesCompound = true;
    }
    b.rb->setCollisionShape(shape);
    ApplyMassProps(b);
    if (wasAdded || b.inWorld) AddBodyObject(b);
}

void BulletWorld::ApplyMassProps(Body& b) {
    btVector3 inertia(0, 0, 0);
    float mass = b.state.kinematic ? 0.0f : b.state.mass;
    if (mass > 0) b.rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
    b.rb->setMassProps(mass, inertia);
    b.rb->updateInertiaTensor();
}

void BulletWorld::SetBodyInWorld(Id id, bool inWorld) {
    Body& b = B(id);
    if (b.inWorld == inWorld) return;
    b.inWorld = inWorld;
    if (inWorld) {
        // One waiting for its shape joins when it is built: added once,
        // where its colliders will be, not first as a placeholder.
        if (!b.shapeDirty) AddBodyObject(b);
        if (!b.state.kinematic) b.rb->activate(true);
    } else {
        RemoveBodyObject(b);
        b.ClearPendingMove();
        b.rb->clearForces();
    }
}

bool BulletWorld::BodyInWorld(Id id) const { return B(id).inWorld; }

void BulletWorld::SetBodyPose(Id id, const Pose& pose) {
    Body& b = B(id);
    btTransform t = b.Frame(ToBt(pose));
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    if (b.added) {
        if (!b.state.kinematic) b.rb->activate(true);
        world_->updateSingleAabb(b.rb.get());
    }
}

Pose BulletWorld::BodyPose(Id id) const { return ToPose(B(id).ObjectTransform()); }

void BulletWorld::SetMass(Id id, float mass) {
    Body& b = B(id);
    b.state.mass = mass;
    if (!b.state.kinematic) ApplyMassProps(b);
}

void BulletWorld::SetKinematic(Id id, bool kinematic) {
    Body& b = B(id);
    bool wasAdded = b.added;
    // Bullet sorts static, kinematic and dynamic objects when they are added:
    // leave the world and come back with the same group and mask.
    RemoveBodyObject(b);
    bool wasKinematic = b.state.kinematic;
    b.state.kinematic = kinematic;
    int flags = b.rb->getCollisionFlags();
    if (kinematic) {
        b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.rb->forceActivationState(DISABLE_DEACTIVATION);
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
        b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    } else {
        b.rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // The velocity derived from the last kinematic move is not the body's own.
        if (wasKinematic) {
            b.rb->setLinearVelocity(btVector3(0, 0, 0));
            b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
    }
    ApplyMassProps(b);
    if (wasAdded) AddBodyObject(b);
}

void BulletWorld::SetUseGravity(Id id, bool use) {
    Body& b = B(id);
    b.state.useGravity = use;
    int flags = b.rb->getFlags();
    b.rb->setFlags(use ? (flags & ~BT_DISABLE_WORLD_GRAVITY) : (flags | BT_DISABLE_WORLD_GRAVITY));
    b.rb->setGravity(use ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (b.added && !b.state.kinematic) b.rb->activate(true);
}

void BulletWorld::SetDrag(Id id, float drag, float angularDrag) {
    Body& b = B(id);
    b.state.drag = drag;
    b.state.angularDrag = angularDrag;
    // Bullet keeps (1 - d)^dt of the velocity; d = 1 - e^-drag makes that e^(-drag dt).
    auto damping = [](float k) { return k <= 0 ? 0.0f : 1.0f - std::exp(-k); };
    b.rb->setDamping(damping(drag), damping(angularDrag));
}

void BulletWorld::SetFreezeRotation(Id id, std::array<bool, 3> freeze) {
    Body& b = B(id);
    // Whether the shape may go without a compound depends on it.
    if (b.state.freezeRotation != freeze && !b.children.empty()) MarkDirty(b);
    b.state.freezeRotation = freeze;
    b.rb->setAngularFactor(btVector3(freeze[0] ? 0.0f : 1.0f, freeze[1] ? 0.0f : 1.0f, freeze[2] ? 0.0f : 1.0f));
}

void BulletWorld::SetBodyLayer(Id id, int layer) {
    Body& b = B(id);
    if (b.state.layer == layer) return;
    bool wasAdded = b.added;
    RemoveBodyObject(b);
    b.state.layer = layer;
    if (wasAdded) AddBodyObject(b);
}

const BulletWorld::BodyState& BulletWorld::GetBodyState(Id id) const { return B(id).state; }

void BulletWorld::SetVelocity(Id id, const glm::vec3& v) {
    Body& b = B(id);
    if (b.state.kinematic) return;
    b.rb->setLinearVelocity(ToBt(v));
    if (b.inWorld) b.rb->activate(true);
}
glm::vec3 BulletWorld::Velocity(Id id) const { return ToGlm(B(id).rb->getLinearVelocity()); }

void BulletWorld::SetAngularVelocity(Id id, const glm::vec3& w) {
    Body& b = B(id);
    if (b.state.kinematic) return;
    b.rb->setAngularVelocity(ToBt(w) * b.rb->getAngularFactor());
    if (b.inWorld) b.rb->activate(true);
}
glm::vec3 BulletWorld::AngularVelocity(Id id) const { return ToGlm(B(id).rb->getAngularVelocity()); }

bool BulletWorld::AddForce(Id id, const glm::vec3& f, ForceKind kind) {
    Body& b = B(id);
    if (!b.inWorld || b.state.kinematic) return false;
    // A sleeping body ignores forces and impulses: wake it first.
    b.rb->activate(true);
    btVector3 v = ToBt(f);
    switch (kind) {
    case ForceKind::Force: b.rb->applyCentralForce(v); break;
    case ForceKind::Acceleration: b.rb->applyCentralForce(v * b.state.mass); break;
    case ForceKind::Impulse: b.rb->applyCentralImpulse(v); break;
    case ForceKind::VelocityChange:
        // Added directly so the change is exactly the given vector.
        b.rb->setLinearVelocity(b.rb->getLinearVelocity() + v * b.rb->getLinearFactor());
        break;
    }
    return true;
}

bool BulletWorld::AddForceAtPosition(Id id, const glm::vec3& f, const glm::vec3& point, ForceKind kind) {
    Body& b = B(id);
    if (!b.inWorld || b.state.kinematic) return false;
    b.rb->activate(true);
    btVector3 v = ToBt(f);
    btVector3 rel = ToBt(point) - b.rb->getCenterOfMassPosition();
    switch (kind) {
    case ForceKind::Force: b.rb->applyForce(v, rel); break;
    case ForceKind::Acceleration: b.rb->applyForce(v * b.state.mass, rel); break;
    case ForceKind::Impulse: b.rb->applyImpulse(v, rel); break;
    case ForceKind::VelocityChange: b.rb->applyImpulse(v * b.state.mass, rel); break;
    }
    return true;
}

bool BulletWorld::MoveTo(Id id, const Pose& pose) { return MovePart(id, pose.position, pose.rotation); }

bool BulletWorld::MovePart(Id id, std::optional<glm::vec3> position, std::optional<glm::quat> rotation) {
    Body& b = B(id);
    if (!b.inWorld) return false;
    if (position) b.pendingPosition = position;
    if (rotation) b.pendingRotation = rotation;
    QueueBody(b);
    if (!b.state.kinematic) b.rb->activate(true);
    return true;
}

std::optional<Pose> BulletWorld::PendingMove(Id id) const {
    const Body& b = B(id);
    if (!b.HasPendingMove()) return std::nullopt;
    Pose pose = ToPose(b.ObjectTransform());
    if (b.pendingPosition) pose.position = *b.pendingPosition;
    if (b.pendingRotation) pose.rotation = *b.pendingRotation;
    return pose;
}

void BulletWorld::Sleep(Id id) {
    Body& b = B(id);
    if (b.state.kinematic) return;
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.rb->setActivationState(ISLAND_SLEEPING);
}

void BulletWorld::WakeUp(Id id) {
    Body& b = B(id);
    if (!b.state.kinematic) b.rb->activate(true);
}

bool BulletWorld::IsSleeping(Id id) const { return B(id).rb->getActivationState() == ISLAND_SLEEPING; }

void BulletWorld::SetBodyUser(Id id, void* user) {
    Body& b = B(id);
    b.user = user;
    if (b.added) static_cast<DynamicsWorld&>(*world_).SetUser(b.rb.get(), user);
}

const std::vector<BulletWorld::AwakePose>& BulletWorld::AwakeBodies() {
    awake_.clear();
    const btAlignedObjectArray<btRigidBody*>& moving = world_->getNonStaticRigidBodies();
    const std::vector<void*>& users = static_cast<DynamicsWorld&>(*world_).users;
    // In step with the list unless a body joined past DynamicsWorld.
    const bool paired = users.size() == static_cast<size_t>(moving.size());
    for (int i = 0; i < moving.size(); ++i) {
        const btRigidBody* rb = moving[i];
        if (rb->getActivationState() == ISLAND_SLEEPING || rb->isKinematicObject()) continue;
        void* user = paired ? users[static_cast<size_t>(i)] : static_cast<const Body*>(rb->getUserPointer())->user;
        if (!user) continue;
        // A shifted body's Bullet frame is not its object's pose; only worlds
        // that ever had one pay for reading the body's record.
        awake_.push_back({user, ToPose(anyShifted_ ? static_cast<const Body*>(rb->getUserPointer())->ObjectTransform()
                                                   : rb->getWorldTransform())});
    }
    return awake_;
}

// --- colliders -------------------------------------------------------------

namespace {

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDef& s) {
    glm::vec3 sc = glm::abs(s.scale);
    switch (s.type) {
    case ShapeType::Box: return std::make_unique<btBoxShape>(ToBt(glm::abs(s.size) * 0.5f * sc));
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(std::fabs(s.radius) * std::max({sc.x, sc.y, sc.z}));
    case ShapeType::Capsule: {
        int axis = std::clamp(s.direction, 0, 2);
        float along = sc[axis];
        float across = MaxAbs(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
        float r = std::fabs(s.radius) * across;
        float h = std::max(0.0f, std::fabs(s.height) * along - 2 * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        return std::make_unique<btCapsuleShape>(r, h);
    }
    case ShapeType::Mesh: break;
    }
    return nullptr;
}

// Colliders of one shape and size share one Bullet shape (never changed once
// made): fewer objects for the narrowphase to read. A key is the type and
// the exact bits of the sizes that make the shape.
struct ShapeKey {
    int type, direction;
    float x, y, z, radius, height;
};

// Tree bounds reach well past the vertices, so ordinary edits stay inside and refit.
void PadBounds(btVector3& lo, btVector3& hi) {
    btVector3 extent = hi - lo;
    for (int i = 0; i < 3; ++i) {
        btScalar pad = std::max(btScalar(1.0), extent[i] * btScalar(0.5));
        lo[i] -= pad;
        hi[i] += pad;
    }
}

}  // namespace

std::shared_ptr<btCollisionShape> BulletWorld::SharedConvex(const ShapeDef& s) {
    const glm::vec3 sc = glm::abs(s.scale);
    ShapeKey key{};
    key.type = static_cast<int>(s.type);
    key.direction = s.type == ShapeType::Capsule ? std::clamp(s.direction, 0, 2) : 0;
    if (s.type == ShapeType::Box) {
        const glm::vec3 half = glm::abs(s.size) * 0.5f * sc;
        key.x = half.x, key.y = half.y, key.z = half.z;
    } else {
        key.x = sc.x, key.y = sc.y, key.z = sc.z;
        key.radius = std::fabs(s.radius);
        key.height = s.type == ShapeType::Capsule ? std::fabs(s.height) : 0.0f;
    }
    auto& byKey = shapes_->byKey;
    auto& slot = byKey[std::string(reinterpret_cast<const char*>(&key), sizeof key)];
    if (auto shared = slot.lock()) return shared;
    std::shared_ptr<btCollisionShape> made(MakeShape(s).release());
    slot = made;
    // Shapes no collider uses any more are forgotten now and then.
    if (++shapes_->made % 256 == 0) std::erase_if(byKey, [](const auto& entry) { return entry.second.expired(); });
    return made;
}

Id BulletWorld::CreateCollider(const ColliderState& state) {
    auto c = std::make_unique<Collider>();
    c->id = nextId_++;
    c->state = state;
    c->state.body = 0;
    Id id = c->id;
    if (colliderIndex_.size() <= id) colliderIndex_.resize(id + 1, nullptr);
    colliderIndex_[id] = c.get();
    colliders_[id] = std::move(c);
    SetColliderShape(id, state.shape);
    if (state.body) SetColliderBody(id, state.body);
    return id;
}

void BulletWorld::DestroyCollider(Id id) {
    Collider& c = C(id);
    ForgetTouching(id);
    RemoveColliderObject(c);
    if (c.state.body) {
        Body& b = B(c.state.body);
        if (c.state.trigger) {
            std::erase(b.sensors, id);
        } else {
            b.members.erase(id);
            DetachShape(b);
        }
    }
    meshColliders_.erase(id);
    colliderIndex_[id] = nullptr;
    colliders_.erase(id);
}

void BulletWorld::AddColliderObject(Collider& c) {
    if (c.added || !c.inWorld || !c.Standalone() || !c.Shape()) return;
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserIndex(kColliderObject);
        c.object->setUserPointer(&c);
    }
    c.object->setCollisionShape(c.Shape());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.state.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    // Asleep, as a static rigid body is: a body asleep on it is left alone
    // until something wakes it. Whatever moves or reshapes it updates its bounds.
    c.object->forceActivationState(ISLAND_SLEEPING);
    c.object->setWorldTransform(ToBt(c.pose) * c.Offset());
    const int group = 1 << c.state.layer;
    const int mask = static_cast<int>(layerMask_[static_cast<size_t>(c.state.layer)]);
    c.added = true;
    if (!c.state.trigger) {
        world_->addCollisionObject(c.object.get(), group, mask);
        NoteProxy(c.object->getBroadphaseHandle(), kStaticProxy);
        NoteSolidLayers(1u << c.state.layer);
        return;
    }
    c.Cache();
    c.UpdateHears();
    Publish(c);
    btVector3 lo, hi;
    SensorBounds(c, lo, hi);
    c.fatMin = lo;
    c.fatMax = hi;
    c.sensorProxy = sensorPhase_->createProxy(lo, hi, c.Shape()->getShapeType(), c.object.get(), group, mask,
                                             dispatcher_.get());
    sensorLayers_ |= 1u << c.state.layer;
    if (c.state.listened && listenedTriggers_.insert(c.id).second) listenedStale_ = true;
    UpdateSensorMain(c);
}

// A listened trigger whose layer meets a layer that solids have used is
// among the solids too; the others stay out of their way.
bool BulletWorld::NeedsMain(const Collider& c) const {
    return c.state.trigger && c.state.listened && c.added && (LayerMask(c.state.layer) & solidLayers_) != 0;
}

void BulletWorld::UpdateSensorMain(Collider& c) {
    if (c.inMain == NeedsMain(c)) return;
    if (c.inMain) {
        world_->removeCollisionObject(c.object.get());
        c.inMain = false;
        return;
    }
    const int group = 1 << c.state.layer;
    world_->addCollisionObject(c.object.get(), group, static_cast<int>(layerMask_[static_cast<size_t>(c.state.layer)]));
    c.inMain = true;
    mainSensorLayers_ |= 1u << c.state.layer;
    broadphase_->setAabb(c.object->getBroadphaseHandle(), c.fatMin, c.fatMax, dispatcher_.get());
}

void BulletWorld::NoteSolidLayers(uint32_t layers) {
    if ((solidLayers_ | layers) == solidLayers_) return;
    solidLayers_ |= layers;
    for (Id id : listenedTriggers_) UpdateSensorMain(C(id));
}

void BulletWorld::SensorBounds(const Collider& c, btVector3& lo, btVector3& hi) const {
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    const btScalar slack = std::max(btScalar(0.5), btScalar(0.05) * (hi - lo).length());
    lo -= threshold + btVector3(slack, slack, slack);
    hi += threshold + btVector3(slack, slack, slack);
}

void BulletWorld::Publish(const Collider& c) {
    if (spheres_.size() <= c.id) spheres_.resize(std::max<size_t>(c.id + 1, spheres_.size() * 2));
    const btVector3& p = c.centre;
    spheres_[c.id] = {p.x(), p.y(), p.z(), c.sphereRadius, c.hears};
}

void BulletWorld::UpdateSensorBounds(Collider& c) {
    c.Cache();
    Publish(c);
    btVector3 lo, hi;
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    const bool inside = lo.x() >= c.fatMin.x() && lo.y() >= c.fatMin.y() && lo.z() >= c.fatMin.z() &&
                        hi.x() <= c.fatMax.x() && hi.y() <= c.fatMax.y() && hi.z() <= c.fatMax.z();
    if (inside) return;
    SensorBounds(c, c.fatMin, c.fatMax);
    sensorPhase_->setAabb(c.sensorProxy, c.fatMin, c.fatMax, dispatcher_.get());
    if (c.inMain) broadphase_->setAabb(c.object->getBroadphaseHandle(), c.fatMin, c.fatMax, dispatcher_.get());
}

void BulletWorld::RemoveColliderObject(Collider& c) {
    if (!c.added) return;
    if (!c.state.trigger || c.inMain) world_->removeCollisionObject(c.object.get());
    c.inMain = false;
    if (c.sensorProxy) {
        sensorPhase_->destroyProxy(c.sensorProxy, dispatcher_.get());
        c.sensorProxy = nullptr;
    }
    c.added = false;
    c.UpdateHears();
    Publish(c);
    c.lastFound.clear();
    if (listenedTriggers_.erase(c.id)) listenedStale_ = true;
}

// Puts a collider where its flags say: its own object, or a child of its body.
void BulletWorld::RefreshCollider(Collider& c) {
    RemoveColliderObject(c);
    if (c.Solid()) {
        MarkDirty(B(c.state.body));
    } else {
        AddColliderObject(c);
    }
}

void BulletWorld::SetColliderInWorld(Id id, bool inWorld) {
    Collider& c = C(id);
    if (c.inWorld == inWorld) return;
    c.inWorld = inWorld;
    if (inWorld) c.joinedAt = triggerUpdates_;
    if (!inWorld) {
        ForgetTouching(id);
        if (c.Solid()) DetachShape(B(c.state.body));
    }
    RefreshCollider(c);
}

bool BulletWorld::ColliderInWorld(Id id) const { return C(id).inWorld; }

void BulletWorld::SetColliderShape(Id id, const ShapeDef& shape) {
    Collider& c = C(id);
    // Whoever uses the old shape lets go of it first.
    RemoveColliderObject(c);
    if (c.Solid()) DetachShape(B(c.state.body));
    c.state.shape = shape;
    c.convex.reset();
    c.scaled.reset();
    c.bvh.reset();
    c.meshArray.reset();
    // Insert or erase only on a change of kind: Flush may be iterating the set.
    if (shape.type == ShapeType::Mesh) {
        if (shape.mesh) BuildMesh(c, false);
        meshColliders_.insert(id);
    } else {
        meshColliders_.erase(id);
        c.convex = SharedConvex(shape);
    }
    RefreshCollider(c);
}

void BulletWorld::SetColliderLayer(Id id, int layer) {
    Collider& c = C(id);
    if (c.state.layer == layer) return;
    c.state.layer = layer;
    // Re-added so that existing pairs are filtered again.
    RemoveColliderObject(c);
    RefreshCollider(c);
}

void BulletWorld::SetColliderTrigger(Id id, bool trigger) {
    Collider& c = C(id);
    if (c.state.trigger == trigger) return;
    RemoveColliderObject(c);
    if (c.Solid()) DetachShape(B(c.state.body));
    ForgetTouching(id);
    c.state.trigger = trigger;
    if (c.state.body) {
        Body& b = B(c.state.body);
        if (trigger) {
            b.members.erase(id);
            b.sensors.push_back(id);
        } else {
            b.members.insert(id);
            std::erase(b.sensors, id);
        }
        MarkDirty(b);
    }
    RefreshCollider(c);
}

void BulletWorld::SetColliderBody(Id id, Id body) {
    Collider& c = C(id);
    if (c.state.body == body) return;
    RemoveColliderObject(c);
    ForgetTouching(id);
    if (c.state.body) {
        Body& old = B(c.state.body);
        if (c.state.trigger) {
            std::erase(old.sensors, id);
        } else {
            old.members.erase(id);
            DetachShape(old);
        }
    }
    c.state.body = body;
    if (body) {
        Body& b = B(body);
        if (c.state.trigger) {
            b.sensors.push_back(id);
        } else {
            b.members.insert(id);
            MarkDirty(b);
        }
    }
    RefreshCollider(c);
}

void BulletWorld::SetTriggerListened(Id id, bool listened) {
    Collider& c = C(id);
    if (c.state.listened == listened) return;
    c.state.listened = listened;
    c.UpdateHears();
    Publish(c);
    if (!c.state.trigger || !c.added) return;
    if (listened) {
        if (listenedTriggers_.insert(id).second) listenedStale_ = true;
        // The pairs the filter left out until now, then the set as it stands.
        FindPairsOf(c);
        UpdateSensorMain(c);
        // Joined since the last update: it had no set then, so what it
        // touches is entered at the next, as for one listened from the start.
        if (c.joinedAt != triggerUpdates_) TakeBaseline(c);
    } else {
        // Pairs it alone kept stay until the broadphase drops them; they are
        // no longer tested for it.
        if (listenedTriggers_.erase(id)) listenedStale_ = true;
        ForgetTouching(id);
        UpdateSensorMain(c);
    }
}

bool BulletWorld::TriggerListened(Id id) const { return C(id).state.listened; }

void BulletWorld::SetColliderPose(Id id, const Pose& pose) {
    Collider& c = C(id);
    if (c.pose.position == pose.position && c.pose.rotation == pose.rotation) return;
    c.pose = pose;
    if (c.Solid()) {
        Body& b = B(c.state.body);
        auto it = std::find(b.children.begin(), b.children.end(), id);
        if (it == b.children.end()) return;
        if (b.usesCompound) {
            b.compound->updateChildTransform(static_cast<int>(it - b.children.begin()), ToBt(pose) * c.Offset());
            if (b.added) world_->updateSingleAabb(b.rb.get());
        } else {
            MarkDirty(b);  // may need a compound now
        }
    } else if (c.added) {
        c.object->setWorldTransform(ToBt(pose) * c.Offset());
        if (c.state.trigger) UpdateSensorBounds(c);
        else world_->updateSingleAabb(c.object.get());
    }
}

const BulletWorld::ColliderState& BulletWorld::GetColliderState(Id id) const { return C(id).state; }

void BulletWorld::PrefetchCollider(Id id, int stage) const {
    if (id >= colliderIndex_.size() || !colliderIndex_[id]) return;
    const Collider* c = colliderIndex_[id];
    if (stage == 0) {
        PrefetchLines(c, BytesBefore(*c, c->convex));
    } else if (const btCollisionObject* o = c->object.get()) {
        PrefetchLines(o, sizeof(btCollisionObject));
    }
}

std::optional<std::pair<glm::vec3, glm::vec3>> BulletWorld::ColliderBounds(Id id) {
    Flush();
    Collider& c = C(id);
    if (!c.inWorld || !c.Shape()) return std::nullopt;
    btTransform t;
    if (c.Solid()) {
        const Body& b = B(c.state.body);
        if (!b.inWorld) return std::nullopt;
        t = b.ObjectTransform() * ToBt(c.pose) * c.Offset();
    } else {
        t = ToBt(c.pose) * c.Offset();
    }
    btVector3 lo, hi;
    c.Shape()->getAabb(t, lo, hi);
    return std::make_pair(ToGlm(lo), ToGlm(hi));
}

const std::vector<Id>& BulletWorld::Touching(Id trigger) const { return C(trigger).touching; }

bool BulletWorld::IsTouching(Id trigger, Id other) const {
    const std::vector<Id>& set = C(trigger).touching;
    return std::binary_search(set.begin(), set.end(), other);
}

void BulletWorld::ForgetTouching(Id id) {
    Collider& self = C(id);
    for (Id t : self.touchedBy) {
        Collider& trigger = C(t);
        auto& set = trigger.touching;
        auto it = std::lower_bound(set.begin(), set.end(), id);
        if (it != set.end() && *it == id) set.erase(it);
        trigger.lastFound.clear();  // its set changed outside the step
    }
    self.touchedBy.clear();
    for (Id other : self.touching) std::erase(C(other).touchedBy, id);
    self.touching.clear();
    self.lastFound.clear();
}

// --- meshes ----------------------------------------------------------------

void BulletWorld::BuildMesh(Collider& c, bool widen) {
    const MeshSource& src = *c.state.shape.mesh;
    auto positions = src.Positions();
    auto indices = src.Indices();
    c.meshCount = src.ChangeCount();
    c.vertices.resize(positions.size() * 3);
    for (size_t i = 0; i < positions.size(); ++i) {
        c.vertices[i * 3] = positions[i].x;
        c.vertices[i * 3 + 1] = positions[i].y;
        c.vertices[i * 3 + 2] = positions[i].z;
    }
    size_t triCount = indices.size() / 3;
    c.triangles.resize(triCount * 3);
    bool badIndex = false;
    for (size_t i = 0; i < triCount * 3; ++i) {
        uint32_t v = indices[i];
        badIndex |= v >= positions.size();
        c.triangles[i] = v < positions.size() ? static_cast<int>(v) : 0;
    }
    if (badIndex) log::Error("physics: mesh collider {} has indices past its {} vertices", c.id, positions.size());
    c.scaled.reset();
    c.bvh.reset();
    c.meshArray.reset();
    if (triCount == 0 || positions.empty()) return;
    c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triCount), c.triangles.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(positions.size()), c.vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (size_t i = 0; i < positions.size(); ++i) {
        btVector3 p(c.vertices[i * 3], c.vertices[i * 3 + 1], c.vertices[i * 3 + 2]);
        lo.setMin(p);
        hi.setMax(p);
    }
    if (widen) {
        lo.setMin(c.treeMin);
        hi.setMax(c.treeMax);
    }
    PadBounds(lo, hi);
    c.treeMin = lo;
    c.treeMax = hi;
    c.bvh = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true, lo, hi, true);
    if (c.state.shape.scale != glm::vec3(1.0f))
        c.scaled = std::make_unique<btScaledBvhTriangleMeshShape>(c.bvh.get(), ToBt(c.state.shape.scale));
}

bool BulletWorld::SyncMesh(Id id) {
    Collider& c = C(id);
    const MeshSource* src = c.state.shape.mesh;
    if (!src || src->ChangeCount() == c.meshCount) return false;
    auto positions = src->Positions();
    auto indices = src->Indices();
    bool topology = positions.size() * 3 != c.vertices.size() || (indices.size() / 3) * 3 != c.triangles.size() ||
                    !c.bvh;
    for (size_t i = 0; !topology && i < c.triangles.size(); ++i)
        topology = static_cast<uint32_t>(c.triangles[i]) != indices[i];
    if (topology) {
        ++c.stats.rebuilds;
        SetColliderShape(id, c.state.shape);
        return true;
    }
    VertexRange range = src->ChangedSince(c.meshCount);
    c.meshCount = src->ChangeCount();
    uint32_t end = std::min<uint32_t>(range.first + range.count, static_cast<uint32_t>(positions.size()));
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    bool moved = false, outside = false;
    for (uint32_t i = range.first; i < end; ++i) {
        btScalar* v = &c.vertices[static_cast<size_t>(i) * 3];
        const glm::vec3& p = positions[i];
        if (v[0] == p.x && v[1] == p.y && v[2] == p.z) continue;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            log::Error("physics: mesh collider {} vertex {} is not finite; kept its previous position", c.id, i);
            continue;
        }
        btVector3 before(v[0], v[1], v[2]), after(p.x, p.y, p.z);
        lo.setMin(before);
        hi.setMax(before);
        lo.setMin(after);
        hi.setMax(after);
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
        moved = true;
        for (int k = 0; k < 3; ++k) outside |= after[k] < c.treeMin[k] || after[k] > c.treeMax[k];
    }
    if (!moved) return false;
    Body* body = c.Solid() ? &B(c.state.body) : nullptr;
    if (outside) {
        log::Info("physics: mesh collider {} moved past its tree bounds; rebuilt with wider bounds", c.id);
        ++c.stats.rebuilds;
        RemoveColliderObject(c);
        if (body) DetachShape(*body);
        c.scaled.reset();
        c.bvh.reset();
        c.meshArray.reset();
        // Keep the edited copy: it already holds the new positions.
        BuildMesh(c, true);
        RefreshCollider(c);
    } else {
        ++c.stats.refits;
        c.bvh->partialRefitTree(lo, hi);
        if (body && body->usesCompound) body->compound->recalculateLocalAabb();
        if (c.added) world_->updateSingleAabb(c.object.get());
        if (body && body->added) world_->updateSingleAabb(body->rb.get());
    }
    // Bodies asleep over the changed region would not notice it.
    btTransform t = body ? body->ObjectTransform() * ToBt(c.pose) : ToBt(c.pose) * c.Offset();
    glm::vec3 s = c.state.shape.scale;
    btVector3 slo = lo * ToBt(s), shi = hi * ToBt(s);
    btVector3 mn = slo, mx = slo;
    mn.setMin(shi);
    mx.setMax(shi);
    btVector3 wlo, whi;
    btTransformAabb(mn, mx, 0, t, wlo, whi);
    WakeBodiesIn(ToGlm(wlo), ToGlm(whi), body ? static_cast<const btCollisionObject*>(body->rb.get()) : c.object.get());
    return true;
}

MeshRefitStats BulletWorld::MeshStats(Id id) const { return C(id).stats; }

void BulletWorld::WakeBodiesIn(const glm::vec3& lo, const glm::vec3& hi, const btCollisionObject* mesh) {
    // A little above the surface: resting bodies sit on it.
    btVector3 margin(0.05f, 0.05f, 0.05f);
    btVector3 qlo = ToBt(lo) - margin, qhi = ToBt(hi) + margin;
    struct Waker : btBroadphaseAabbCallback {
        std::vector<btBroadphaseProxy*> inside;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kBodyObject && !o->isStaticOrKinematicObject()) o->activate(true);
            inside.push_back(const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } waker;
    broadphase_->aabbTest(qlo, qhi, waker);
    // Contact points cached against the old triangles would hold bodies up
    // over a hole: drop the pairs' cached contacts there, they are found anew.
    if (!mesh || !mesh->getBroadphaseHandle()) return;
    btBroadphaseProxy* self = const_cast<btBroadphaseProxy*>(mesh->getBroadphaseHandle());
    for (btBroadphaseProxy* other : waker.inside)
        if (other != self)
            if (btBroadphasePair* pair = pairCache_->findPair(self, other)) pairCache_->cleanOverlappingPair(*pair, dispatcher_.get());
}

// --- triggers --------------------------------------------------------------

bool BulletWorld::PairAllowed(const Collider& trigger, const Collider& other) const {
    if (trigger.id == other.id || !other.inWorld) return false;
    if (!LayersCollide(trigger.state.layer, other.state.layer)) return false;
    if (trigger.state.body == 0 && other.state.body == 0) return false;
    return !(trigger.state.body != 0 && trigger.state.body == other.state.body);
}

// Whether some child of the body could pass the pair rule with the trigger.
bool BulletWorld::SensorMeetsBody(const Collider& t, const Body& b) const {
    return t.state.listened && !b.children.empty() && t.state.body != b.id &&
           (LayerMask(t.state.layer) & b.childLayers) != 0;
}

bool BulletWorld::SensorMeetsCollider(const Collider& t, const Collider& other) const {
    return t.state.listened && PairAllowed(t, other);
}

void BulletWorld::NoteProxy(const btBroadphaseProxy* proxy, uint8_t kind) {
    if (!proxy) return;
    const auto at = static_cast<size_t>(proxy->m_uniqueId);
    if (at >= proxyKinds_.size()) proxyKinds_.resize(std::max(at + 1, proxyKinds_.size() * 2), kUnknownProxy);
    proxyKinds_[at] = kind;
}

// Two solids are told apart by what was noted of their proxies, next to
// what the broadphase is reading anyway: the layer test is their group
// and mask (the layer and its row of the matrix). A trigger, or a proxy
// whose first pairs are found as it is made, goes to the full rule.
bool BulletWorld::MeetAmongSolids(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const {
    const auto ia = static_cast<size_t>(a->m_uniqueId), ib = static_cast<size_t>(b->m_uniqueId);
    const uint8_t ka = ia < proxyKinds_.size() ? proxyKinds_[ia] : kUnknownProxy;
    const uint8_t kb = ib < proxyKinds_.size() ? proxyKinds_[ib] : kUnknownProxy;
    if (ka != kUnknownProxy && kb != kUnknownProxy) {
        if (ka == kEmptyBodyProxy || kb == kEmptyBodyProxy || (ka == kStaticProxy && kb == kStaticProxy)) return false;
        return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0;
    }
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    // Two triggers meet among the triggers alone.
    if (!oa->hasContactResponse() && !ob->hasContactResponse()) return false;
    return Meet(oa, ob);
}

bool BulletWorld::Meet(const btCollisionObject* a, const btCollisionObject* b) const {
    const int ka = a->getUserIndex(), kb = b->getUserIndex();
    if (ka == kBodyObject && kb == kBodyObject) {
        // Each body's layer, or -1 while it has no collider (set as it joins the world).
        const int la = a->getUserIndex2(), lb = b->getUserIndex2();
        return la >= 0 && lb >= 0 && LayersCollide(la, lb);
    }
    if (ka == kColliderObject && kb == kColliderObject) {
        auto* ca = static_cast<const Collider*>(a->getUserPointer());
        auto* cb = static_cast<const Collider*>(b->getUserPointer());
        if (!ca->state.trigger && !cb->state.trigger) return false;  // two statics never meet
        return (ca->state.trigger && SensorMeetsCollider(*ca, *cb)) ||
               (cb->state.trigger && SensorMeetsCollider(*cb, *ca));
    }
    const btCollisionObject* bodyObject = ka == kBodyObject ? a : b;
    const btCollisionObject* colliderObject = ka == kBodyObject ? b : a;
    if (bodyObject->getUserIndex() != kBodyObject || colliderObject->getUserIndex() != kColliderObject) return false;
    auto* body = static_cast<const Body*>(bodyObject->getUserPointer());
    auto* c = static_cast<const Collider*>(colliderObject->getUserPointer());
    if (c->state.trigger) return SensorMeetsBody(*c, *body);
    return !body->children.empty() && LayersCollide(body->state.layer, c->state.layer);
}

BulletWorld::Collider* BulletWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == kColliderObject)
        return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<const Body*>(obj->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (!b->usesCompound) return &const_cast<BulletWorld*>(this)->C(b->children[0]);
    if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->children.size()) return nullptr;
    return &const_cast<BulletWorld*>(this)->C(b->children[static_cast<size_t>(childIndex)]);
}

namespace {

// The compound child a wrapper stands for: the one right below the object's
// own wrapper (a mesh child's triangles sit one further down).
int ChildIndexOf(const btCollisionObjectWrapper* w) {
    if (!w->m_parent) return -1;
    while (w->m_parent->m_parent) w = w->m_parent;
    return w->m_index;
}

// Takes the narrowphase's points at distance <= 0 (touching counts, a gap
// does not) and names the two colliders of each.
template <class Take>
struct TouchResult : btManifoldResult {
    TouchResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, Take t)
        : btManifoldResult(a, b), take(std::move(t)) {}
    Take take;
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth > 0) return;
        take(m_body0Wrap->getCollisionObject(), ChildIndexOf(m_body0Wrap), m_body1Wrap->getCollisionObject(),
             ChildIndexOf(m_body1Wrap));
    }
};

}  // namespace

// Tests one pair with the algorithm kept in the pair (made on first use),
// as a fresh contact test would, and files each touching pair of colliders
// with the listened trigger among them.
void BulletWorld::TestTriggerPair(btBroadphasePair& pair) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm) pair.m_algorithm = dispatcher_->findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    ++triggerPairTests_;
    auto take = [this](const btCollisionObject* oa, int ia, const btCollisionObject* ob, int ib) {
        Collider* ca = ColliderOf(oa, ia);
        Collider* cb = ColliderOf(ob, ib);
        if (ca && cb) File(*ca, *cb);
    };
    TouchResult<decltype(take)> result(&wa, &wb, take);
    pair.m_algorithm->processCollision(&wa, &wb, world_->getDispatchInfo(), &result);
}

void BulletWorld::File(Collider& a, Collider& b) {
    if (a.Hears() && PairAllowed(a, b)) a.found.push_back(b.id);
    if (b.Hears() && PairAllowed(b, a)) b.found.push_back(a.id);
}

// One pair of a listened trigger, found in `cache`. Two spheres, the usual
// pair of triggers, are tested as the sphere algorithm does (touching when
// the centres are at most the sum of the radii apart) without making one;
// the filter let the pair in, and the rule is the same both ways.
void BulletWorld::TestTriggerPair(Collider& t, PairCache& cache, btBroadphaseProxy* self,
                                  const Partner& other) {
    if (other.kind == kColliderObject) {
        auto* c = static_cast<Collider*>(other.record);
        if (t.sphereRadius >= 0 && c->sphereRadius >= 0) {
            ++triggerPairTests_;
            if ((t.centre - c->centre).length() <= t.sphereRadius + c->sphereRadius) {
                if (t.Hears()) t.found.push_back(c->id);
                if (c->Hears()) c->found.push_back(t.id);
            }
            return;
        }
    }
    if (btBroadphasePair* pair = cache.findPair(self, other.proxy)) TestTriggerPair(*pair);
}

// Adds the pairs among the triggers that the filter may now let through
// (its pairs among the solids come when it joins them).
void BulletWorld::FindPairsOf(Collider& c) {
    btBroadphaseProxy* self = c.sensorProxy;
    if (!self) return;
    struct Finder : btBroadphaseAabbCallback {
        btBroadphaseProxy* self;
        btOverlappingPairCache* cache;
        bool process(const btBroadphaseProxy* proxy) override {
            if (proxy != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } finder;
    finder.self = self;
    finder.cache = sensorPairs_.get();
    sensorPhase_->AabbTestLayers(self->m_aabbMin, self->m_aabbMax, finder, static_cast<uint32_t>(self->m_collisionFilterMask));
}

void BulletWorld::SetTouching(Collider& t, std::vector<Id> now) {
    for (Id old : t.touching) std::erase(C(old).touchedBy, t.id);
    for (Id id : now) C(id).touchedBy.push_back(t.id);
    t.touching = std::move(now);
    t.lastFound.clear();
}

void BulletWorld::TakeBaseline(Collider& t) {
    TestTriggerPairs(t, false);
    // Only this trigger's list is wanted; the other sides keep their sets.
    std::vector<Id> now = std::move(t.found);
    t.found.clear();
    for (const Partner& other : sensorPairs_->Partners(t.sensorProxy))
        static_cast<Collider*>(other.record)->found.clear();
    if (t.inMain)
        for (const Partner& p : pairCache_->Partners(t.object->getBroadphaseHandle()))
            if (const Partner other = PairCache::Described(p); other.kind == kColliderObject)
                static_cast<Collider*>(other.record)->found.clear();
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    SetTouching(t, std::move(now));
}

// Every pair of a listened trigger, among the solids and among the triggers.
// With `once`, a pair of two listened triggers is tested only from the one
// with the lower id (the test files both sides).
void BulletWorld::TestTriggerPairs(Collider& t, bool once) {
    if (t.inMain) {
        btBroadphaseProxy* self = t.object->getBroadphaseHandle();
        for (const Partner& p : pairCache_->Partners(self)) TestTriggerPair(t, *pairCache_, self, PairCache::Described(p));
    }
    btBroadphaseProxy* self = t.sensorProxy;
    const bool sphere = t.sphereRadius >= 0;
    const bool hears = t.Hears();
    uint64_t tests = 0;
    for (const Partner& other : sensorPairs_->Partners(self)) {
        // Every partner here is a trigger in the world: hearing is being listened to.
        const SensorSphere& s = spheres_[other.id];
        if (once && s.hears && other.id < t.id) continue;  // tested from its side
        if (sphere && s.radius >= 0) {
            // Two spheres, as in TestTriggerPair, here where it is cheapest.
            ++tests;
            if ((t.centre - btVector3(s.x, s.y, s.z)).length() <= t.sphereRadius + s.radius) {
                if (hears) t.found.push_back(other.id);
                if (s.hears) static_cast<Collider*>(other.record)->found.push_back(t.id);
            }
            continue;
        }
        TestTriggerPair(t, *sensorPairs_, self, other);
    }
    triggerPairTests_ += tests;
}

std::vector<TriggerEvent> BulletWorld::UpdateTriggers() {
    std::vector<TriggerEvent> events;
    ++triggerUpdates_;
    if (listenedTriggers_.empty()) return events;
    // Broadphase bounds of what moved still show the poses before integration;
    // pairs among the triggers that drifted apart are dropped now and then.
    world_->updateAabbs();
    sensorPhase_->calculateOverlappingPairs(dispatcher_.get());
    if (listenedStale_) {
        listened_.clear();
        for (Id id : listenedTriggers_) listened_.push_back(&C(id));
        listenedStale_ = false;
    }
    // The triggers' records lie all over memory: each is fetched a few ahead.
    const size_t n = listened_.size();
    constexpr size_t kAhead = 4;
    auto fetch = [&](size_t i) {
        if (i + kAhead < n) PrefetchLines(listened_[i + kAhead], BytesBefore(*listened_[i + kAhead], listened_[i + kAhead]->convex));
    };
    for (size_t i = 0; i < n; ++i) {
        fetch(i);
        TestTriggerPairs(*listened_[i], true);
    }
    for (size_t i = 0; i < n; ++i) {
        fetch(i);
        Collider& t = *listened_[i];
        const Id id = t.id;
        std::vector<Id>& now = t.found;
        // Found in the order of its pairs, which rarely changes: the same list
        // as last step is the same set.
        if (now == t.lastFound) {
            now.clear();
            continue;
        }
        t.lastFound = now;
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        auto oldIt = t.touching.begin();
        auto newIt = now.begin();
        bool changed = false;
        while (oldIt != t.touching.end() || newIt != now.end()) {
            if (newIt == now.end() || (oldIt != t.touching.end() && *oldIt < *newIt)) {
                events.push_back({id, *oldIt, false});
                std::erase(C(*oldIt++).touchedBy, id);
                changed = true;
            } else if (oldIt == t.touching.end() || *newIt < *oldIt) {
                events.push_back({id, *newIt, true});
                C(*newIt++).touchedBy.push_back(id);
                changed = true;
            } else {
                ++oldIt;
                ++newIt;
            }
        }
        // The old set's storage becomes the next step's list.
        if (changed) t.touching.swap(now);
        now.clear();
    }
    return events;
}

// --- queries ---------------------------------------------------------------

// A query's mask that meets no layer ever used in a broadphase finds nothing
// there: the walk is skipped.
bool BulletWorld::MainMayHold(uint32_t mask, bool triggers) const {
    return (mask & (solidLayers_ | (triggers ? mainSensorLayers_ : 0u))) != 0;
}

bool BulletWorld::SensorsMayHold(uint32_t mask, bool triggers) const { return triggers && (mask & sensorLayers_) != 0; }

bool BulletWorld::PolicyHitsTriggers(TriggerPolicy p) const {
    return p == TriggerPolicy::Collide || (p == TriggerPolicy::UseGlobal && queriesHitTriggers_);
}

namespace {

// The layers of a body's children: a query's mask is tested before its narrowphase.
uint32_t BodyLayers(const btCollisionObject* o) {
    auto* b = static_cast<const BulletWorld::Body*>(o->getUserPointer());
    return b->children.empty() ? 0u : b->childLayers;
}

bool QueryAccepts(const BulletWorld::Collider* c, uint32_t mask, bool triggers) {
    if (!c) return false;
    if (c->state.trigger && !triggers) return false;
    return (mask >> c->state.layer) & 1u;
}

bool ObjectMayHit(const btCollisionObject* o, uint32_t mask, bool triggers) {
    int kind = o->getUserIndex();
    if (kind == kColliderObject) return QueryAccepts(static_cast<const BulletWorld::Collider*>(o->getUserPointer()), mask, triggers);
    if (kind == kBodyObject) return (mask & BodyLayers(o)) != 0;
    return false;
}

// Finds the colliders a probe shape touches (distance <= 0).
struct TouchCallback : btCollisionWorld::ContactResultCallback {
    TouchCallback(const btCollisionObject* self, const BulletWorld& w, uint32_t mask, bool triggers)
        : self(self), world(w), mask(mask), triggers(triggers) {}
    const btCollisionObject* self;
    const BulletWorld& world;
    uint32_t mask;
    bool triggers;
    std::set<Id> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && ObjectMayHit(o, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        const BulletWorld::Collider* c = world.ColliderOf(other->getCollisionObject(), ChildIndexOf(other));
        if (QueryAccepts(c, mask, triggers)) found.insert(c->id);
        return 0;
    }
};

// Walks the triggers' broadphase along a ray (a swept box when the extents
// are not zero), as Bullet's own ray walk does.
template <class Visit>
struct SensorRay : btBroadphaseRayCallback {
    SensorRay(const btVector3& from, const btVector3& to, Visit v) : visit(std::move(v)) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    Visit visit;
    bool process(const btBroadphaseProxy* proxy) override {
        visit(static_cast<btCollisionObject*>(proxy->m_clientObject), proxy);
        return true;
    }
};

template <class Visit>
struct SensorBox : btBroadphaseAabbCallback {
    explicit SensorBox(Visit v) : visit(std::move(v)) {}
    Visit visit;
    bool process(const btBroadphaseProxy* proxy) override {
        visit(static_cast<btCollisionObject*>(proxy->m_clientObject), proxy);
        return true;
    }
};

// A trigger the solids' broadphase does not hold, so a query walks it among
// the triggers.
bool OnlyAmongTriggers(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject && !static_cast<const BulletWorld::Collider*>(o->getUserPointer())->inMain;
}

void SortHits(std::vector<QueryHitId>& hits) {
    std::sort(hits.begin(), hits.end(), [](const QueryHitId& a, const QueryHitId& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider < b.collider;
    });
}

// Keeps the nearest hit of each collider (a mesh reports one per triangle).
void KeepNearest(std::map<Id, QueryHitId>& best, const QueryHitId& hit) {
    auto [it, inserted] = best.emplace(hit.collider, hit);
    if (!inserted && hit.distance < it->second.distance) it->second = hit;
}

}  // namespace

std::vector<QueryHitId> BulletWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                             uint32_t layerMask, TriggerPolicy policy) {
    if (!AllFinite(origin) || !AllFinite(direction) || !std::isfinite(maxDistance) || maxDistance < 0 ||
        glm::length(direction) == 0.0f) {
        log::Error("physics: raycast rejected: origin, direction and distance must be finite, direction non-zero");
        return {};
    }
    Flush();
    glm::vec3 dir = glm::normalize(direction);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    struct Callback : btCollisionWorld::RayResultCallback {
        const BulletWorld* world;
        uint32_t mask;
        bool triggers;
        btVector3 from, to;
        float length;
        std::map<Id, QueryHitId> best;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const Collider* c = world->ColliderOf(r.m_collisionObject, child);
            if (!QueryAccepts(c, mask, triggers)) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            QueryHitId hit;
            hit.collider = c->id;
            hit.point = ToGlm(from.lerp(to, r.m_hitFraction));
            hit.normal = ToGlm(n.length2() > 0 ? n.normalized() : n);
            hit.distance = r.m_hitFraction * length;
            KeepNearest(best, hit);
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;  // keep going: every hit is wanted
        }
    } cb;
    cb.world = this;
    cb.mask = layerMask;
    cb.triggers = PolicyHitsTriggers(policy);
    cb.from = from;
    cb.to = to;
    cb.length = maxDistance;
    if (MainMayHold(layerMask, cb.triggers)) world_->rayTest(from, to, cb);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    auto visit = [&](btCollisionObject* o, const btBroadphaseProxy* proxy) {
        if (!OnlyAmongTriggers(o) || !cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return;
        btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb);
    };
    SensorRay<decltype(visit)> sensors(from, to, visit);
    if (SensorsMayHold(layerMask, cb.triggers))
        sensorPhase_->RayTestLayers(from, to, sensors, btVector3(0, 0, 0), btVector3(0, 0, 0), layerMask);
    std::vector<QueryHitId> hits;
    for (auto& [id, h] : cb.best) hits.push_back(h);
    SortHits(hits);
    return hits;
}

std::vector<QueryHitId> BulletWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                float maxDistance, uint32_t layerMask, TriggerPolicy policy) {
    if (!AllFinite(origin) || !AllFinite(direction) || !std::isfinite(maxDistance) || !std::isfinite(radius) ||
        maxDistance < 0 || radius <= 0 || glm::length(direction) == 0.0f) {
        log::Error("physics: sphere cast rejected: input must be finite, radius positive, direction non-zero");
        return {};
    }
    Flush();
    glm::vec3 dir = glm::normalize(direction);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    struct Callback : btCollisionWorld::ConvexResultCallback {
        const BulletWorld* world;
        uint32_t mask;
        bool triggers;
        float length;
        std::map<Id, QueryHitId> best;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // Starting inside a body reports fraction 0: not a hit along the way.
            if (r.m_hitFraction <= 0) return m_closestHitFraction;
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            const Collider* c = world->ColliderOf(r.m_hitCollisionObject, child);
            if (!QueryAccepts(c, mask, triggers)) return m_closestHitFraction;
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            QueryHitId hit;
            hit.collider = c->id;
            hit.point = ToGlm(r.m_hitPointLocal);
            hit.normal = ToGlm(n.length2() > 0 ? n.normalized() : n);
            hit.distance = r.m_hitFraction * length;
            KeepNearest(best, hit);
            return m_closestHitFraction;
        }
    } cb;
    cb.world = this;
    cb.mask = layerMask;
    cb.triggers = PolicyHitsTriggers(policy);
    cb.length = maxDistance;
    if (MainMayHold(layerMask, cb.triggers)) world_->convexSweepTest(&sphere, from, to, cb);
    const btScalar penetration = world_->getDispatchInfo().m_allowedCcdPenetration;
    auto visit = [&](btCollisionObject* o, const btBroadphaseProxy* proxy) {
        if (!OnlyAmongTriggers(o) || !cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return;
        btCollisionWorld::objectQuerySingle(&sphere, from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb,
                                            penetration);
    };
    SensorRay<decltype(visit)> sensors(from.getOrigin(), to.getOrigin(), visit);
    const btVector3 reach(radius, radius, radius);
    if (SensorsMayHold(layerMask, cb.triggers))
        sensorPhase_->RayTestLayers(from.getOrigin(), to.getOrigin(), sensors, -reach, reach, layerMask);
    std::vector<QueryHitId> hits;
    for (auto& [id, h] : cb.best) hits.push_back(h);
    SortHits(hits);
    return hits;
}

std::optional<QueryHitId> BulletWorld::SweepCapsuleStatic(const glm::vec3& from, const glm::vec3& to, float radius,
                                                          float height, uint32_t layerMask) {
    if (!AllFinite(from) || !AllFinite(to) || !std::isfinite(radius) || !std::isfinite(height) || radius <= 0) return {};
    float length = glm::length(to - from);
    if (length == 0.0f) return {};
    Flush();
    btCapsuleShape capsule(radius, std::max(0.0f, height - 2 * radius));
    struct Callback : btCollisionWorld::ConvexResultCallback {
        const BulletWorld* world;
        uint32_t mask;
        std::optional<QueryHitId> best;
        float length;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() != kColliderObject) return false;
            auto* c = static_cast<const Collider*>(o->getUserPointer());
            return !c->state.trigger && c->state.body == 0 && ((mask >> c->state.layer) & 1u);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            auto* c = static_cast<const Collider*>(r.m_hitCollisionObject->getUserPointer());
            btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            float d = r.m_hitFraction * length;
            if (!best || d < best->distance || (d == best->distance && c->id < best->collider)) {
                QueryHitId hit;
                hit.collider = c->id;
                hit.point = ToGlm(r.m_hitPointLocal);
                hit.normal = ToGlm(n.length2() > 0 ? n.normalized() : n);
                hit.distance = d;
                best = hit;
            }
            return m_closestHitFraction;
        }
    } cb;
    cb.world = this;
    cb.mask = layerMask;
    cb.length = length;
    world_->convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                            btTransform(btQuaternion::getIdentity(), ToBt(to)), cb);
    return cb.best;
}

std::vector<Id> BulletWorld::Overlap(btCollisionShape& shape, const Pose& pose, uint32_t layerMask,
                                     TriggerPolicy policy) {
    Flush();
    btCollisionObject probe;
    probe.setUserIndex(kQueryObject);
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(ToBt(pose));
    TouchCallback cb(&probe, *this, layerMask, PolicyHitsTriggers(policy));
    if (MainMayHold(layerMask, cb.triggers)) world_->contactTest(&probe, cb);
    // Triggers held only among the triggers; two spheres as the sphere test
    // has it (touching when the centres are at most the radii apart).
    btVector3 lo, hi;
    shape.getAabb(probe.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    auto visit = [&](btCollisionObject* o, const btBroadphaseProxy* proxy) {
        if (!OnlyAmongTriggers(o) || !cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return;
        if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE && o->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            const btVector3 diff = probe.getWorldTransform().getOrigin() - o->getWorldTransform().getOrigin();
            const btScalar radii = static_cast<btSphereShape&>(shape).getRadius() +
                                   static_cast<const btSphereShape*>(o->getCollisionShape())->getRadius();
            if (diff.length() <= radii) cb.found.insert(static_cast<Collider*>(o->getUserPointer())->id);
            return;
        }
        world_->contactPairTest(&probe, o, cb);
    };
    SensorBox<decltype(visit)> sensors(visit);
    if (SensorsMayHold(layerMask, cb.triggers))
        sensorPhase_->AabbTestLayers(lo - threshold, hi + threshold, sensors, layerMask);
    return {cb.found.begin(), cb.found.end()};
}

std::vector<Id> BulletWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                           TriggerPolicy policy) {
    if (!AllFinite(center) || !std::isfinite(radius) || radius < 0) {
        log::Error("physics: overlap sphere rejected: centre and radius must be finite, radius not negative");
        return {};
    }
    btSphereShape sphere(radius);
    return Overlap(sphere, Pose{center}, layerMask, policy);
}

std::vector<Id> BulletWorld::OverlapCapsule(const glm::vec3& a, const glm::vec3& b, float radius, uint32_t layerMask,
                                            TriggerPolicy policy) {
    if (!AllFinite(a) || !AllFinite(b) || !std::isfinite(radius) || radius < 0) {
        log::Error("physics: overlap capsule rejected: points and radius must be finite, radius not negative");
        return {};
    }
    glm::vec3 axis = b - a;
    float length = glm::length(axis);
    if (length == 0.0f) return OverlapSphere(a, radius, layerMask, policy);
    btCapsuleShape capsule(radius, length);
    glm::quat rot(glm::vec3(0, 1, 0), axis / length);
    return Overlap(capsule, Pose{(a + b) * 0.5f, rot}, layerMask, policy);
}

}  // namespace eng::physics::detail
