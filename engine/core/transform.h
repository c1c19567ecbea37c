#pragma once
// Position, rotation and scale of a scene object within its parent, and the
// hierarchy. World values are cached and recomputed when something above
// changed; Version() moves on every world-pose change, also through an
// ancestor, so physics and rendering can flush only what moved. A write
// touches the transform itself and the listeners below it, never the rest of
// its subtree: a read finds out from versions whether its cache is stale.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *owner_; }

    // Hierarchy. Children are ordered; destroyed children leave at once.
    Transform* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* Child(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // Reparents (nullptr: a root of its scene). keepWorldPose keeps the world
    // position, rotation and (approximately) scale; otherwise the local values
    // stay. A parent that is this or a descendant is refused with an error.
    // Moving under a parent in another scene moves the subtree to that scene.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    // Child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;

    // Local pose.
    glm::vec3 LocalPosition() const { return localPosition_; }
    glm::quat LocalRotation() const { return localRotation_; }
    glm::vec3 LocalScale() const { return localScale_; }
    glm::vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat q);
    void SetLocalScale(glm::vec3 s);
    // All three at once, as one change.
    void SetLocalPose(glm::vec3 p, glm::quat q, glm::vec3 s);
    void SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }

    // World pose.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat q);
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);
    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;

    // Moves by a world-space offset.
    void Translate(glm::vec3 worldOffset) { SetPosition(Position() + worldOffset); }
    // Rotates about the world up by `degrees` (turning right for positive values).
    void RotateYaw(float degrees);

    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 localDir) const;  // rotation only
    glm::vec3 InverseTransformDirection(glm::vec3 worldDir) const;
    glm::vec3 TransformVector(glm::vec3 localVec) const;  // rotation and scale

    glm::vec3 Forward() const { return Rotation() * kForward; }
    glm::vec3 Right() const { return Rotation() * kRight; }
    glm::vec3 Up() const { return Rotation() * kUp; }
    void SetForward(glm::vec3 forward) { SetRotation(LookRotation(forward)); }
    void LookAt(glm::vec3 worldTarget, glm::vec3 up = kUp);

    // Changes whenever the world pose changes. Versions of all transforms
    // come from one clock, so a change above shows as the ancestor's newer
    // version: a write does not have to visit the subtree to bump them.
    uint64_t Version() const;
    // The Version() at which the world position, or the world rotation, last
    // changed (written here or through an ancestor), so that a reader can tell
    // which part was written after a given version.
    uint64_t PositionVersion() const;
    uint64_t RotationVersion() const;
    // The newest version of any transform: unchanged means no transform
    // anywhere moved since it was read.
    static uint64_t LatestVersion();
    // Counts every reparent anywhere: what was found by walking a
    // transform's ancestors (the body a collider belongs to) is walked for
    // again only when this moved on.
    static uint64_t Reparents();

    // Hears of every world-pose change of one transform as it happens (a
    // write here or above, a reparent), so a module can keep its own list of
    // what moved instead of comparing versions of everything. One per
    // transform; the module that sets it clears it.
    class Listener {
    public:
        virtual void TransformChanged(Transform& transform) = 0;

    protected:
        ~Listener() = default;
    };
    void SetListener(Listener* listener);
    Listener* GetListener() const { return listener_; }
    // For a loop writing many transforms: asks for what a write here reaches
    // below it, one link further at each stage, each stage a few writes after
    // the one before (0: the list of children with listeners below, 1: those
    // children, 2: their listeners).
    void PrefetchBelow(int stage) const {
        if (stage == 0) {
            if (!listenerChildren_.empty()) __builtin_prefetch(listenerChildren_.data());
            return;
        }
        for (const Transform* c : listenerChildren_) {
            if (stage == 1) {
                // What the walk reads of it: from its listener to the end of
                // its own list, which may reach into the next line.
                __builtin_prefetch(&c->listener_);
                __builtin_prefetch(reinterpret_cast<const char*>(&c->listenerChildren_ + 1) - 1);
            } else {
                __builtin_prefetch(c->listener_);
            }
        }
    }

private:
    friend class SceneObject;
    friend class World;

    enum Part : uint8_t { kPosition = 1, kRotation = 2, kScale = 4, kAllParts = 7 };
    // Bumps this transform's versions and tells the listeners here and below;
    // `parts` are the parts of this transform's own world pose that were written.
    void Changed(uint8_t parts);
    void TellListenersBelow(int depth);
    void TellListenersBelowByHand();
    // Brings the cached world pose up to date, ancestors first.
    void Refresh() const;
    void RefreshChain(int depth) const;
    void RefreshChainByHand() const;
    void RefreshOne() const;
    void DetachFromParent();
    void AddListenersAbove(int delta);
    void AddListenerChild(Transform* child);
    void SortListenerChildren();
    void DropQuietListenerChildren();

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    // What a read looks at first, together: the clock value at this
    // transform's own last write, the newest version of it and its ancestors
    // that the cached world pose was computed at (0: never), and the clock
    // value when the cache was last found fresh (nothing anywhere has moved
    // since while the clock still shows it).
    uint64_t version_ = 1;
    mutable uint64_t worldVersion_ = 0;
    mutable uint64_t checkedAt_ = 0;
    uint64_t positionVersion_ = 1;
    uint64_t rotationVersion_ = 1;
    Listener* listener_ = nullptr;
    int listenersBelow_ = 0;  // listeners on this transform and its descendants
    bool inParentList_ = false;  // in the parent's listenerChildren_
    bool listenerChildrenUnsorted_ = false;
    // The children with a listener in their subtree, in children order, and
    // maybe some whose last one went (dropped at the next walk): a write walks
    // only these. One added out of order or a sibling move marks it unsorted,
    // sorted at the next walk, so a level's thousands of children cost once.
    std::vector<Transform*> listenerChildren_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::vector<Transform*> children_;

    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 lossyScale_{1.0f};
};

}  // namespace eng
