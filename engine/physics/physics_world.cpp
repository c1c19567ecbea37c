#include "engine/physics/physics_world.h"

#include "engine/core/block_pool.h"
#include "engine/core/math.h"
#include "engine/core/prefetch.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace eng::physics {

namespace {

detail::Pose WorldPose(const Transform& t) { return {t.Position(), t.Rotation()}; }

}  // namespace

class PhysicsWorld::WatchPool {
public:
    Watch* Make() {
#ifdef HA_POOL_OFF
        return new Watch();  // the ordinary heap, so that a use after free is caught
#else
        if (free_.empty()) Grow();
        void* slot = free_.back();
        free_.pop_back();
        return new (slot) Watch();
#endif
    }
    void Free(Watch* w) {
#ifdef HA_POOL_OFF
        delete w;
#else
        w->~Watch();
        free_.push_back(w);
#endif
    }

private:
    struct Slot {
        alignas(Watch) std::byte bytes[sizeof(Watch)];
    };
    static constexpr size_t kBlock = 256;
    void Grow() {
        blocks_.push_back(std::make_unique<Slot[]>(kBlock));
        for (size_t i = kBlock; i-- > 0;) free_.push_back(&blocks_.back()[i]);
    }
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    std::vector<void*> free_;
};

void PhysicsWorld::WatchDelete::operator()(Watch* w) const { pool->Free(w); }

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), bullet_(std::make_unique<detail::BulletWorld>()), watchPool_(std::make_unique<WatchPool>()) {
    subscriptions_.Add(world_.Scenes().SceneReplacing().Connect([this] { replacing_ = true; }));
    subscriptions_.Add(world_.Scenes().SceneReplaced().Connect([this](Scene&) { FreshWorld(); }));
    subscriptions_.Add(world_.AddSystem(FrameStage::PhysicsSimulate, 0, [this](float dt) { Simulate(dt); }));
}

PhysicsWorld::~PhysicsWorld() {
    subscriptions_.Dispose();
    // Components may outlive the module during world teardown.
    for (Rigidbody* b : movedKinematic_) b->movedKinematic = false;
    for (Collider* c : colliders_) c->Attach(nullptr, 0);
    for (Rigidbody* b : bodies_) b->Attach(nullptr, 0);
    for (auto& [t, w] : watches_)
        if (t->GetListener() == w.get()) t->SetListener(nullptr);
}

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.GetModule<PhysicsWorld>(); }

bool PhysicsWorld::GoesWithWorld(const Component& c) const {
    return replacing_ && c.Object().IsDestroyed();
}

void PhysicsWorld::FreshWorld() {
    replacing_ = false;
    std::vector<Collider*> colliders = colliders_;
    std::vector<Rigidbody*> bodies = bodies_;
    for (Collider* c : colliders) c->Attach(nullptr, 0);
    for (Rigidbody* b : bodies) b->Attach(nullptr, 0);
    colliders_.clear();
    bodies_.clear();
    for (Rigidbody* b : movedKinematic_) b->movedKinematic = false;
    movedKinematic_.clear();
    byBulletId_.clear();
    for (auto& [t, w] : watches_)
        if (t->GetListener() == w.get()) t->SetListener(nullptr);
    watches_.clear();
    dirty_.clear();
    retired_.clear();
    quietTriggers_.clear();
    bullet_ = std::make_unique<detail::BulletWorld>();
    bullet_->SetGravity(gravity_);
    bullet_->SetQueriesHitTriggers(queriesHitTriggers_);
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b)
            if ((ignored_[static_cast<size_t>(a)] >> b) & 1u) bullet_->SetLayersCollide(a, b, false);
    // Survivors (none after an ordinary replacing load) join the new world,
    // in creation order.
    auto byId = [](auto* x, auto* y) { return x->Id() < y->Id(); };
    std::sort(bodies.begin(), bodies.end(), byId);
    std::sort(colliders.begin(), colliders.end(), byId);
    for (Rigidbody* b : bodies)
        if (!b->IsDestroyed()) Add(*b);
    for (Collider* c : colliders)
        if (!c->IsDestroyed()) Add(*c);
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    if (!AllFinite(gravity)) {
        log::Error("physics: gravity ({}, {}, {}) is not finite; kept the previous one", gravity.x, gravity.y,
                   gravity.z);
        return;
    }
    gravity_ = gravity;
    bullet_->SetGravity(gravity);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::Error("physics: IgnoreLayerCollision({}, {}): layers are 0..31", a, b);
        return;
    }
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << y;
        auto& row = ignored_[static_cast<size_t>(x)];
        row = ignore ? (row | bit) : (row & ~bit);
    };
    set(a, b);
    set(b, a);
    bullet_->SetLayersCollide(a, b, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignored_[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) {
    queriesHitTriggers_ = hit;
    bullet_->SetQueriesHitTriggers(hit);
}

int PhysicsWorld::StepCount() const { return bullet_->StepCount(); }

// --- registration ------------------------------------------------------------

namespace {
// Unordered lists where each item knows its place: adding and removing cost
// the same however many there are.
template <class T>
void Enlist(std::vector<T*>& list, T* item) {
    item->registryIndex = list.size();
    list.push_back(item);
}
template <class T>
void Unlist(std::vector<T*>& list, T* item) {
    const size_t at = item->registryIndex;
    if (at >= list.size() || list[at] != item) return;
    list[at] = list.back();
    list[at]->registryIndex = at;
    list.pop_back();
}
// The nearest registered body on the object or an ancestor, skipping one.
Rigidbody* OwnerOf(const Collider& c, const Rigidbody* skip) {
    for (const Transform* t = &c.Object().GetTransform(); t; t = t->Parent())
        for (const auto& component : t->Object().AllComponents())
            if (auto* b = dynamic_cast<Rigidbody*>(component.get()))
                if (b != skip && !b->IsDestroyed() && b->IsCreated()) return b;
    return nullptr;
}
}  // namespace

void PhysicsWorld::Watch::TransformChanged(Transform& t) {
    // Heard only with a body or a collider in the world (Hook).
    if (queued) return;
    // The write-back of the one body on this object, with no trigger here:
    // nothing of it has to be brought in again.
    if (&t == owner->writingBack_ && triggers == 0 && bodies.size() == 1) return;
    queued = true;
    owner->dirty_.push_back(this);
}

PhysicsWorld::Watch& PhysicsWorld::WatchOf(Transform& t) {
    WatchPtr& slot = watches_.try_emplace(&t, nullptr, WatchDelete{watchPool_.get()}).first->second;
    if (!slot) {
        slot.reset(watchPool_->Make());
        slot->transform = &t;
        slot->owner = this;
    }
    return *slot;
}

// A watch with nothing in the world is not heard at all: a move above it
// (a soldier's switched-off draw sphere, the colliders of the dead) then
// does not visit it. Whatever comes back into the world is posed as it does.
void PhysicsWorld::Hook(Watch& w) {
    Transform& t = *w.transform;
    const bool wanted = !w.bodies.empty() || w.inWorld > 0;
    if (wanted && t.GetListener() != &w) t.SetListener(&w);
    else if (!wanted && t.GetListener() == &w) t.SetListener(nullptr);
}

void PhysicsWorld::Unwatch(Transform& t, Rigidbody* body, Collider* collider) {
    auto it = watches_.find(&t);
    if (it == watches_.end()) return;
    Watch& w = *it->second;
    if (body) std::erase(w.bodies, body);
    if (collider) {
        std::erase(w.colliders, collider);
        w.triggers -= collider->countedTrigger ? 1 : 0;
    }
    if (!w.bodies.empty() || !w.colliders.empty()) {
        Hook(w);
        return;
    }
    if (t.GetListener() == &w) t.SetListener(nullptr);
    // Still in the dirty list: kept until that list is taken.
    if (w.queued) retired_.push_back(std::move(it->second));
    watches_.erase(it);
}

bool PhysicsWorld::HasTriggerHooks(const Collider& c) const {
    for (const auto& component : c.Object().AllComponents())
        if (!component->IsDestroyed() && (component->OverriddenHooks() & kHookTrigger)) return true;
    return false;
}

void PhysicsWorld::Listen(Collider& c) {
    c.Listen();
    const size_t at = c.quietIndex;
    if (at < quietTriggers_.size() && quietTriggers_[at] == &c) {
        quietTriggers_[at] = quietTriggers_.back();
        quietTriggers_[at]->quietIndex = at;
        quietTriggers_.pop_back();
    }
    // The set it takes silently is the one the last step left (what moved
    // since is found at the next step, as for any trigger); one that joined
    // the world since the last step had none, and enters what it touches.
    if (c.ColliderId()) bullet_->SetTriggerListened(c.ColliderId(), true);
}

// A component with trigger hooks may join a trigger's object at any time;
// only objects whose component count changed are looked at again, and only
// after such a component joined somewhere (a quiet trigger added or turned
// has had its hooks looked at already).
void PhysicsWorld::HearQuietTriggers() {
    const uint64_t attached = world_.TriggerHookAttachments();
    if (attached == hookAttachmentsSeen_) return;
    hookAttachmentsSeen_ = attached;
    for (size_t i = 0; i < quietTriggers_.size();) {
        Collider* c = quietTriggers_[i];
        const int count = c->Object().ComponentCount();
        if (count != c->componentsSeen) {
            c->componentsSeen = count;
            if (HasTriggerHooks(*c)) {
                Listen(*c);  // takes it off the list
                continue;
            }
        }
        ++i;
    }
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.BodyId() != 0) return;
    Transform& t = b.Object().GetTransform();
    detail::Pose pose = WorldPose(t);
    if (!AllFinite(pose.position) || !AllFinite(pose.rotation)) pose = {};
    detail::Id id = bullet_->CreateBody(b.State(), pose);
    b.Attach(this, id);
    b.seenVersion = t.Version();
    b.pendingFlush = false;
    bullet_->SetVelocity(id, b.storedVelocity);
    bullet_->SetAngularVelocity(id, b.storedAngularVelocity);
    Enlist(bodies_, &b);
    bullet_->SetBodyUser(id, &b);
    Watch& watch = WatchOf(t);
    watch.bodies.push_back(&b);
    Hook(watch);
    bullet_->SetBodyInWorld(id, b.Object().ActiveInHierarchy());
    RehomeColliders(&b, false);
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b.BodyId() == 0) return;
    if (b.movedKinematic) {
        std::erase(movedKinematic_, &b);
        b.movedKinematic = false;
    }
    if (GoesWithWorld(b)) {
        // Every collider below goes with the object too, each on its own;
        // the Bullet body stays until the fresh world, passed over meanwhile.
        bullet_->SetBodyUser(b.BodyId(), nullptr);
        Unlist(bodies_, &b);
        Unwatch(b.Object().GetTransform(), &b, nullptr);
        b.Attach(nullptr, 0);
        return;
    }
    if (b.Object().IsDestroyed()) {
        // Going with its object: out of the world first, so that its
        // colliders leaving with it do not rebuild it one by one.
        bullet_->SetBodyInWorld(b.BodyId(), false);
    }
    RehomeColliders(&b, true);
    bullet_->DestroyBody(b.BodyId());
    Unlist(bodies_, &b);
    Unwatch(b.Object().GetTransform(), &b, nullptr);
    b.Attach(nullptr, 0);
}

void PhysicsWorld::RehomeColliders(Rigidbody* body, bool leaving) {
    // The registered colliders in the body's subtree, in creation order.
    std::vector<Collider*> below;
    std::vector<Transform*> stack{&body->Object().GetTransform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto it = watches_.find(t); it != watches_.end())
            below.insert(below.end(), it->second->colliders.begin(), it->second->colliders.end());
        for (Transform* child : t->Children()) stack.push_back(child);
    }
    std::sort(below.begin(), below.end(), [](Collider* a, Collider* b) { return a->Id() < b->Id(); });
    for (Collider* c : below) {
        if (c->ColliderId() == 0) continue;
        if (leaving && c->IsDestroyed()) {
            Remove(*c);  // going too: nothing to re-home
            continue;
        }
        Rigidbody* owner = OwnerOf(*c, leaving ? body : nullptr);
        if (owner && owner->BodyId() == 0) owner = nullptr;
        if (owner == c->owner) continue;
        c->owner = owner;
        bullet_->SetColliderBody(c->ColliderId(), owner ? owner->BodyId() : 0);
        // Its stored pose was in the old owner's frame: re-posed at once.
        c->seenVersion = 0;
        PoseCollider(*c);
    }
}

void PhysicsWorld::Add(Collider& c) {
    if (c.ColliderId() != 0) return;
    Rigidbody* owner = OwnerOf(c, nullptr);
    if (owner && owner->BodyId() == 0) Add(*owner);
    if (owner && owner->BodyId() == 0) owner = nullptr;
    c.componentsSeen = c.Object().ComponentCount();
    if (c.IsTrigger() && !c.Listened() && HasTriggerHooks(c)) c.Listen();
    detail::BulletWorld::ColliderState state;
    state.shape = c.Shape();
    state.shape.scale = c.Object().GetTransform().LossyScale();
    state.trigger = c.IsTrigger();
    state.layer = c.Object().Layer();
    state.body = owner ? owner->BodyId() : 0;
    state.listened = c.Listened();
    detail::Id id = bullet_->CreateCollider(state);
    c.Attach(this, id);
    c.owner = owner;
    c.seenReparents = Transform::Reparents();
    c.seenScale = state.shape.scale;
    c.seenVersion = 0;
    c.pendingFlush = false;
    c.inBulletWorld = false;
    Enlist(colliders_, &c);
    Watch& watch = WatchOf(c.Object().GetTransform());
    watch.colliders.push_back(&c);
    watch.triggers += c.IsTrigger() ? 1 : 0;
    c.countedTrigger = c.IsTrigger();
    c.watch = &watch;
    if (byBulletId_.size() <= id) byBulletId_.resize(id + 1, nullptr);
    byBulletId_[id] = &c;
    if (c.IsTrigger() && !c.Listened()) {
        c.quietIndex = quietTriggers_.size();
        quietTriggers_.push_back(&c);
    }
    PoseCollider(c);
    SetInWorld(c, c.IsActiveAndEnabled());
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.ColliderId() == 0) return;
    // A mesh collider reads its source at every flush: taken out at once.
    if (!GoesWithWorld(c) || c.Shape().type == detail::ShapeType::Mesh) bullet_->DestroyCollider(c.ColliderId());
    byBulletId_[c.ColliderId()] = nullptr;
    Unlist(colliders_, &c);
    if (c.quietIndex < quietTriggers_.size() && quietTriggers_[c.quietIndex] == &c) {
        quietTriggers_[c.quietIndex] = quietTriggers_.back();
        quietTriggers_[c.quietIndex]->quietIndex = c.quietIndex;
        quietTriggers_.pop_back();
    }
    if (c.inBulletWorld && c.watch) --static_cast<Watch*>(c.watch)->inWorld;
    c.inBulletWorld = false;
    Unwatch(c.Object().GetTransform(), nullptr, &c);
    c.watch = nullptr;
    c.Attach(nullptr, 0);
    c.owner = nullptr;
}

void PhysicsWorld::SetInWorld(Collider& c, bool in) {
    if (c.inBulletWorld != in && c.watch) {
        auto& watch = *static_cast<Watch*>(c.watch);
        watch.inWorld += in ? 1 : -1;
        Hook(watch);
    }
    c.inBulletWorld = in;
    bullet_->SetColliderInWorld(c.ColliderId(), in);
}

Collider* PhysicsWorld::FindCollider(uint64_t id) const {
    return id < byBulletId_.size() ? byBulletId_[id] : nullptr;
}

// --- the step --------------------------------------------------------------------

// The bodies and colliders of every object moved since the last look, each
// once, in the order the moves were heard (the same in every run).
void PhysicsWorld::TakeDirty() {
    // Each watch, its lists and their components lie apart in memory: they
    // are fetched a few watches ahead.
    const size_t n = dirty_.size();
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(dirty_[i + kAhead]);
        if (i + kAhead / 2 < n) {
            const Watch* later = dirty_[i + kAhead / 2];
            __builtin_prefetch(later->colliders.data());
            __builtin_prefetch(later->bodies.data());
        }
        if (i + kAhead / 4 < n) {
            const Watch* later = dirty_[i + kAhead / 4];
            for (const Collider* c : later->colliders) __builtin_prefetch(&c->pendingFlush, 1);
            for (const Rigidbody* b : later->bodies) __builtin_prefetch(&b->pendingFlush, 1);
        }
        Watch* w = dirty_[i];
        w->queued = false;
        for (Rigidbody* b : w->bodies)
            if (!b->pendingFlush) {
                b->pendingFlush = true;
                dirtyBodies_.push_back(b);
            }
        for (Collider* c : w->colliders)
            if (!c->pendingFlush) {
                c->pendingFlush = true;
                dirtyColliders_.push_back(c);
            }
    }
    dirty_.clear();
    retired_.clear();
}

void PhysicsWorld::FlushBodies() {
    TakeDirty();
    std::vector<Rigidbody*> bodies;
    bodies.swap(dirtyBodies_);
    for (Rigidbody* b : bodies) {
        b->pendingFlush = false;
        if (b->BodyId() == 0 || !bullet_->BodyInWorld(b->BodyId())) continue;
        const Transform& t = b->Object().GetTransform();
        uint64_t version = t.Version();
        if (version == b->seenVersion) continue;
        // Only the parts written since the last flush, and each only if it
        // was written after the body's own move of that part was queued.
        const bool position = t.PositionVersion() > b->seenVersion && t.PositionVersion() > b->positionMoveVersion;
        const bool rotation = t.RotationVersion() > b->seenVersion && t.RotationVersion() > b->rotationMoveVersion;
        b->seenVersion = version;
        if (!position && !rotation) continue;
        detail::Pose pose = WorldPose(t);
        if (!AllFinite(pose.position) || !AllFinite(pose.rotation)) {
            log::Error("physics: \"{}\" has a non-finite pose; its body keeps the last one", b->Object().Name());
            continue;
        }
        ++counters_.bodiesFlushed;
        // A kinematic body moved by its transform sweeps there (pushing
        // bodies); a dynamic one is placed there. Either way it replaces
        // the same part of a move queued before the write.
        bullet_->MovePart(b->BodyId(), position ? std::optional(pose.position) : std::nullopt,
                          rotation ? std::optional(pose.rotation) : std::nullopt);
    }
    bodies.clear();
    if (dirtyBodies_.empty()) dirtyBodies_.swap(bodies);  // keep the capacity
}

void PhysicsWorld::FlushColliders(bool solidsOnly) {
    TakeDirty();
    std::vector<Collider*> colliders;
    colliders.swap(dirtyColliders_);
    std::vector<Collider*> kept;
    if (solidsOnly) kept.swap(deferredTriggers_);
    // Each pose reads the component, its transform, Bullet's record and its
    // object, all scattered in memory: they are fetched a few colliders ahead.
    const size_t n = colliders.size();
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const Collider* later = colliders[i + kAhead];
            __builtin_prefetch(later);
            __builtin_prefetch(&later->seenVersion);
        }
        if (i + kAhead / 2 < n) {
            const Collider* later = colliders[i + kAhead / 2];
            const Transform& t = later->Object().GetTransform();
            PrefetchLines(&t, 3 * 64);  // version, listeners, local pose
            bullet_->PrefetchCollider(later->ColliderId(), 0);
        }
        if (i + kAhead / 4 < n) bullet_->PrefetchCollider(colliders[i + kAhead / 4]->ColliderId(), 1);
        Collider* c = colliders[i];
        // One out of the world (a soldier's switched-off draw sphere, the
        // colliders of the dead) is posed as it comes back (ActiveChanged).
        if (c->ColliderId() == 0 || !c->inBulletWorld) {
            c->pendingFlush = false;
            continue;
        }
        if (solidsOnly && c->IsTrigger()) {
            // Left for the flush after the step, first of that flush's list
            // as it would be heard again: the step itself never looks at
            // triggers, and their objects move again in the write-back.
            kept.push_back(c);
            continue;
        }
        c->pendingFlush = false;
        if (c->Object().GetTransform().Version() != c->seenVersion) PoseCollider(*c);
    }
    colliders.clear();
    if (solidsOnly) {
        // Nothing was heard during the loop: the kept ones lead the next list.
        colliders.swap(kept);
        colliders.insert(colliders.end(), dirtyColliders_.begin(), dirtyColliders_.end());
        dirtyColliders_.swap(colliders);
        colliders.clear();
        deferredTriggers_.swap(colliders);  // keep the capacity
        return;
    }
    if (dirtyColliders_.empty()) dirtyColliders_.swap(colliders);  // keep the capacity
}

PhysicsWorld::Counters PhysicsWorld::GetCounters() const {
    Counters c = counters_;
    c.triggerPairTests = bullet_->TriggerPairTests();
    return c;
}

void PhysicsWorld::PoseCollider(Collider& c) {
    ++counters_.collidersPosed;
    const Transform& t = c.Object().GetTransform();
    bool forced = c.seenVersion == 0;
    c.seenVersion = t.Version();
    // Only our own write-back moved it: a solid on the body's own object is
    // part of the body and did not change. A trigger there follows the body.
    if (!forced && !c.IsTrigger() && c.owner && &c.owner->Object() == &c.Object() &&
        c.owner->writtenVersion == c.seenVersion)
        return;
    if (Transform::Reparents() != c.seenReparents) {
        // Something was reparented, maybe this or an ancestor: it may belong
        // to another body now.
        c.seenReparents = Transform::Reparents();
        Rigidbody* owner = OwnerOf(c, nullptr);
        if (owner && owner->BodyId() == 0) owner = nullptr;
        if (owner != c.owner) {
            c.owner = owner;
            bullet_->SetColliderBody(c.ColliderId(), owner ? owner->BodyId() : 0);
        }
    }
    glm::vec3 scale = t.LossyScale();
    detail::Pose pose = WorldPose(t);
    if (!AllFinite(pose.position) || !AllFinite(pose.rotation) || !AllFinite(scale)) {
        log::Error("physics: \"{}\" has a non-finite pose; its collider keeps the last one", c.Object().Name());
        return;
    }
    if (scale != c.seenScale) {
        c.seenScale = scale;
        detail::ShapeDef shape = c.Shape();
        shape.scale = scale;
        bullet_->SetColliderShape(c.ColliderId(), shape);
    }
    if (c.owner && !c.IsTrigger()) {
        if (&c.owner->Object() == &c.Object()) {
            bullet_->SetColliderPose(c.ColliderId(), {});
            return;
        }
        const Transform& bt = c.owner->Object().GetTransform();
        glm::quat inv = glm::inverse(bt.Rotation());
        detail::Pose rel{inv * (pose.position - bt.Position()), glm::normalize(inv * pose.rotation)};
        bullet_->SetColliderPose(c.ColliderId(), rel);
    } else {
        bullet_->SetColliderPose(c.ColliderId(), pose);
    }
}

void PhysicsWorld::Flush() {
    FlushBodies();
    FlushColliders(false);
    bullet_->Flush();
}

void PhysicsWorld::KinematicMoved(Rigidbody& b) {
    if (b.movedKinematic) return;
    b.movedKinematic = true;
    movedKinematic_.push_back(&b);
}

void PhysicsWorld::WriteBack(Rigidbody& b, glm::vec3 position, glm::quat rotation) {
    Transform& t = b.Object().GetTransform();
    writingBack_ = &t;
    t.SetPositionAndRotation(position, rotation);
    writingBack_ = nullptr;
    b.seenVersion = t.Version();
    b.writtenVersion = b.seenVersion;
}

// The awake dynamic bodies, as Bullet lists them, and the kinematic ones
// moved since the last step: sleeping and resting bodies cost nothing here.
void PhysicsWorld::WriteBack() {
    for (Rigidbody* b : movedKinematic_) {
        b->movedKinematic = false;
        // One made dynamic since is among the awake bodies.
        if (!b->IsKinematic() || !bullet_->BodyInWorld(b->BodyId())) continue;
        const detail::Pose pose = bullet_->BodyPose(b->BodyId());
        WriteBack(*b, pose.position, pose.rotation);
    }
    movedKinematic_.clear();
    // Each write reaches the component, its transform and the transform's
    // listener, scattered in memory: they are fetched a few bodies ahead.
    const std::vector<detail::BulletWorld::AwakePose>& awake = bullet_->AwakeBodies();
    const size_t n = awake.size();
    // A soldier's write also tells the triggers on its children, reached
    // through two more links: those are fetched in stages further ahead.
    auto transformAt = [&](size_t i) -> const Transform& {
        return static_cast<Rigidbody*>(awake[i].user)->Object().GetTransform();
    };
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n) {
            auto* later = static_cast<Rigidbody*>(awake[i + 16].user);
            __builtin_prefetch(later);
            __builtin_prefetch(&later->seenVersion, 1);
        }
        if (i + 12 < n) PrefetchLines<true>(&transformAt(i + 12), 2 * 64);
        if (i + 8 < n) {
            const Transform& t = transformAt(i + 8);
            __builtin_prefetch(t.GetListener());
            t.PrefetchBelow(0);
        }
        if (i + 4 < n) transformAt(i + 4).PrefetchBelow(1);
        if (i + 2 < n) transformAt(i + 2).PrefetchBelow(2);
        WriteBack(*static_cast<Rigidbody*>(awake[i].user), awake[i].pose.position, awake[i].pose.rotation);
    }
}

void PhysicsWorld::DispatchTriggers() {
    std::vector<detail::TriggerEvent> events = bullet_->UpdateTriggers();
    for (const detail::TriggerEvent& e : events) {
        // Looked up again for each entry: an earlier handler may have
        // destroyed, disabled or deactivated either side.
        Collider* trigger = FindCollider(e.trigger);
        Collider* other = FindCollider(e.other);
        if (!trigger || !other || !trigger->InWorld() || !other->InWorld()) continue;
        SceneObject& object = trigger->Object();
        world_.Guarded(e.entered ? "TriggerEntered" : "TriggerLeft", [&] {
            (e.entered ? trigger->TriggerEntered() : trigger->TriggerLeft()).Emit(*other);
        });
        for (size_t i = 0; i < object.AllComponents().size(); ++i) {
            Component* c = object.AllComponents()[i].get();
            if (c->IsDestroyed() || !c->IsCreated() || !c->Enabled()) continue;
            if (!FindCollider(e.other)) break;
            world_.Guarded(e.entered ? "OnTriggerEntered" : "OnTriggerLeft", [&] {
                if (e.entered) c->OnTriggerEntered(*other);
                else c->OnTriggerLeft(*other);
            });
        }
    }
}

void PhysicsWorld::Simulate(float dt) {
    if (!std::isfinite(dt) || dt <= 0) {
        log::Error("physics: step of {} s refused", dt);
        return;
    }
    HearQuietTriggers();
    FlushBodies();
    FlushColliders(true);
    bullet_->Step(dt);
    WriteBack();
    // Triggers follow what moved (and solids on moved bodies are looked at
    // now rather than at the next flush).
    FlushBodies();
    FlushColliders(false);
    DispatchTriggers();
}

// --- queries --------------------------------------------------------------------

std::vector<RaycastHit> PhysicsWorld::Hits(const std::vector<detail::QueryHitId>& ids) const {
    std::vector<RaycastHit> hits;
    hits.reserve(ids.size());
    for (const detail::QueryHitId& h : ids)
        if (Collider* c = FindCollider(h.collider)) hits.push_back({c, h.point, h.normal, h.distance});
    return hits;
}

std::vector<Collider*> PhysicsWorld::Colliders(const std::vector<uint64_t>& ids) const {
    std::vector<Collider*> out;
    out.reserve(ids.size());
    for (uint64_t id : ids)
        if (Collider* c = FindCollider(id)) out.push_back(c);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                uint32_t layerMask, TriggerPolicy policy) {
    auto all = RaycastAll(origin, direction, maxDistance, layerMask, policy);
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 uint32_t layerMask, TriggerPolicy policy) {
    Flush();
    return Hits(bullet_->Raycast(origin, direction, maxDistance, layerMask, policy));
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, uint32_t layerMask, TriggerPolicy policy) {
    auto all = SphereCastAll(origin, radius, direction, maxDistance, layerMask, policy);
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float maxDistance, uint32_t layerMask, TriggerPolicy policy) {
    Flush();
    return Hits(bullet_->SphereCast(origin, radius, direction, maxDistance, layerMask, policy));
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                                   TriggerPolicy policy) {
    Flush();
    return Colliders(bullet_->OverlapSphere(center, radius, layerMask, policy));
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(glm::vec3 point0, glm::vec3 point1, float radius,
                                                    uint32_t layerMask, TriggerPolicy policy) {
    Flush();
    return Colliders(bullet_->OverlapCapsule(point0, point1, radius, layerMask, policy));
}

}  // namespace eng::physics

namespace eng::physics {

void PhysicsWorld::Refresh(Collider& c) {
    if (c.ColliderId() == 0) return;
    detail::ShapeDef shape = c.Shape();
    shape.scale = c.seenScale;
    bullet_->SetColliderShape(c.ColliderId(), shape);
    // A collider that became a trigger: listened if someone is already.
    if (c.IsTrigger() && !c.Listened() && HasTriggerHooks(c)) c.Listen();
    bullet_->SetTriggerListened(c.ColliderId(), !c.IsTrigger() || c.Listened());
    bullet_->SetColliderTrigger(c.ColliderId(), c.IsTrigger());
    const bool quiet = c.quietIndex < quietTriggers_.size() && quietTriggers_[c.quietIndex] == &c;
    if (c.IsTrigger() && !c.Listened() && !quiet) {
        c.quietIndex = quietTriggers_.size();
        quietTriggers_.push_back(&c);
    }
    if (c.countedTrigger != c.IsTrigger()) {
        static_cast<Watch*>(c.watch)->triggers += c.IsTrigger() ? 1 : -1;
        c.countedTrigger = c.IsTrigger();
    }
    // A solid's stored pose is relative to its body, a trigger's is its
    // object's: posed again at once in its new role.
    c.seenVersion = 0;
    PoseCollider(c);
}

void PhysicsWorld::LayerChanged(Collider& c) {
    if (c.ColliderId()) bullet_->SetColliderLayer(c.ColliderId(), c.Object().Layer());
}

void PhysicsWorld::LayerChanged(Rigidbody& b) {
    if (b.BodyId()) bullet_->SetBodyLayer(b.BodyId(), b.Object().Layer());
}

void PhysicsWorld::ActiveChanged(Collider& c) {
    if (c.ColliderId() == 0) return;
    bool in = c.IsActiveAndEnabled();
    if (in) PoseCollider(c);
    SetInWorld(c, in);
}

void PhysicsWorld::ActiveChanged(Rigidbody& b) {
    if (b.BodyId() == 0) return;
    bool in = b.Object().ActiveInHierarchy();
    if (in) {
        // Back where its object is now, with the velocities it kept.
        const Transform& t = b.Object().GetTransform();
        detail::Pose pose = WorldPose(t);
        if (AllFinite(pose.position) && AllFinite(pose.rotation)) bullet_->SetBodyPose(b.BodyId(), pose);
        b.seenVersion = t.Version();
    }
    bullet_->SetBodyInWorld(b.BodyId(), in);
}

}  // namespace eng::physics
