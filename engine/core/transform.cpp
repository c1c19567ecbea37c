/*
 * Keeps a tree of local poses and derives world poses from it only when someone reads them. A
 * setter stores local values and calls Changed, which takes a stamp from one global clock and
 * tells the listeners here and below. A reader calls Refresh, which compares stamps and recomputes
 * stale ancestors before the transform itself. SetParent ties the parts together: it reads the old
 * world pose, detaches, moves the subtree between scenes if needed, links, and then stamps the
 * result. Const readers write the mutable caches and the clock is a plain integer, so access must
 * not overlap between threads.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace eng {

namespace {

// Scaling the rotation's columns equals multiplying by a scale matrix on the right, so a point is
// scaled, then turned, then moved. With p (5,0,0), no rotation and scale 2, the point (1,0,0)
// lands on (7,0,0).
glm::mat4 Trs(glm::vec3 p, glm::quat q, glm::vec3 s) {
    glm::mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p, 1.0f);
    return m;
}

void MoveSubtreeToScene(Transform& t, Scene* from, Scene* to, std::vector<SceneObject*>& fromList,
                        std::vector<SceneObject*>& toList);

}  // namespace

Transform* Transform::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

namespace {
// Starts level with a new transform's version_ of 1, while its worldVersion_ and checkedAt_ are 0,
// so the first read finds the cache stale and computes it.
uint64_t g_versionClock = 1;
// Moved on by SetParent alone, and only once a request has passed its checks and really changes
// the parent.
uint64_t g_reparents = 0;
// Hierarchies deeper than this are walked with a heap stack instead of the
// call stack.
constexpr int kMaxRecursion = 64;
}  // namespace

// The local values must be written before this call: listeners run inside it and may read the
// world pose, which the new stamp has just made stale. A scale write bumps only version_, so this
// transform's own PositionVersion stays put while that of its children, who look at version_,
// moves.
void Transform::Changed(uint8_t parts) {
    version_ = ++g_versionClock;
    if (parts & kPosition) positionVersion_ = version_;
    if (parts & kRotation) rotationVersion_ = version_;
    if (listener_) listener_->TransformChanged(*this);
    if (!listenerChildren_.empty()) TellListenersBelow(0);
}

// Depth first in children order, as if the whole subtree were walked; by
// index, so a listener that adds one below does not pull the list away.
void Transform::TellListenersBelow(int depth) {
    if (listenerChildrenUnsorted_) SortListenerChildren();
    bool quiet = false;
    for (std::size_t i = 0; i < listenerChildren_.size(); ++i) {
        Transform* c = listenerChildren_[i];
        // Quiet children are only noted here and dropped after the loop, because erasing during it
        // would shift the entries still to come.
        if (c->listenersBelow_ == 0) {
            quiet = true;
            continue;
        }
        if (c->listener_) c->listener_->TransformChanged(*c);
        if (c->listenerChildren_.empty()) continue;
        // Depths 0 to 63 descend by recursion, and a deeper child hands its whole subtree to the
        // explicit stack.
        if (depth < kMaxRecursion) c->TellListenersBelow(depth + 1);
        else c->TellListenersBelowByHand();
    }
    if (quiet) DropQuietListenerChildren();
}

void Transform::TellListenersBelowByHand() {
    if (listenerChildrenUnsorted_) SortListenerChildren();
    // Lists go onto the stack reversed so that the first child is popped first. With children A
    // and B, A is on top, and A's own children are then pushed above B, which gives the same
    // depth-first order as the recursive walk.
    std::vector<Transform*> stack(listenerChildren_.rbegin(), listenerChildren_.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->listenersBelow_ == 0) continue;
        if (t->listener_) t->listener_->TransformChanged(*t);
        if (t->listenerChildrenUnsorted_) t->SortListenerChildren();
        stack.insert(stack.end(), t->listenerChildren_.rbegin(), t->listenerChildren_.rend());
    }
}

uint64_t Transform::LatestVersion() { return g_versionClock; }
uint64_t Transform::Reparents() { return g_reparents; }

// Any change above moves a child's world position; only a turn turns it.
uint64_t Transform::Version() const {
    // The newest stamp on the chain wins: own 5, parent 9 and grandparent 7 give 9. Moving under
    // older ancestors cannot lower the result, because SetParent stamps the moved transform with a
    // fresh clock value.
    uint64_t v = version_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
    return v;
}
uint64_t Transform::PositionVersion() const {
    // Ancestors count with version_ rather than positionVersion_, since turning or scaling a
    // parent also moves its children.
    uint64_t v = positionVersion_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->version_);
    return v;
}
uint64_t Transform::RotationVersion() const {
    uint64_t v = rotationVersion_;
    for (const Transform* t = parent_; t; t = t->parent_) v = std::max(v, t->rotationVersion_);
    return v;
}

void Transform::SetListener(Listener* listener) {
    // Gives +1 when a listener is installed, -1 when one is cleared and 0 when one replaces
    // another, in which case the counts above stay right as they are.
    const int delta = (listener ? 1 : 0) - (listener_ ? 1 : 0);
    listener_ = listener;
    if (delta) AddListenersAbove(delta);
}

void Transform::AddListenersAbove(int delta) {
    // Where a count does not cross zero, none above it does (they count a
    // superset): only the lower part of the chain changes the lists. One that
    // falls to zero stays listed until the parent's next walk drops it, so
    // that a level's thousands of children leaving do not each search it.
    bool crossing = true;
    // Example: a leaf gets its first listener under a parent that already counts 1. The leaf goes
    // from 0 to 1 and is listed by the parent; the parent goes from 1 to 2, which is no crossing,
    // so further up only the counts change. The inParentList_ test stops a child that fell to zero
    // and rose again before the sweep from being listed twice.
    for (Transform* t = this; t; t = t->parent_) {
        const bool had = t->listenersBelow_ > 0;
        t->listenersBelow_ += delta;
        if (!crossing) continue;
        const bool has = t->listenersBelow_ > 0;
        crossing = had != has;
        if (crossing && has && t->parent_ && !t->inParentList_) t->parent_->AddListenerChild(t);
    }
}

void Transform::AddListenerChild(Transform* child) {
    child->inParentList_ = true;
    // The child must already be in children_. Appending keeps the order only when it is the last
    // sibling or the list is empty; otherwise sorting is left to the next walk.
    if (!listenerChildren_.empty() && children_.back() != child) listenerChildrenUnsorted_ = true;
    listenerChildren_.push_back(child);
}

// In children order again; those with no listener left are dropped.
void Transform::SortListenerChildren() {
    // Filtering children_ restores the order without comparing positions, at the price of one pass
    // over all the children.
    listenerChildren_.clear();
    for (Transform* c : children_) {
        if (!c->inParentList_) continue;
        if (c->listenersBelow_ > 0) listenerChildren_.push_back(c);
        else c->inParentList_ = false;
    }
    listenerChildrenUnsorted_ = false;
}

void Transform::DropQuietListenerChildren() {
    // The flag is cleared together with the removal, so inParentList_ stays true for exactly the
    // children that are listed.
    std::erase_if(listenerChildren_, [](Transform* c) {
        if (c->listenersBelow_ > 0) return false;
        c->inParentList_ = false;
        return true;
    });
}

// While nothing anywhere has been written since the last check, a read costs this one comparison.
void Transform::Refresh() const {
    if (checkedAt_ != g_versionClock) RefreshChain(0);
}

void Transform::RefreshChain(int depth) const {
    // The climb stops at the first ancestor already checked at this clock value, because
    // everything above that one was checked before it.
    if (parent_ && parent_->checkedAt_ != g_versionClock) {
        if (depth < kMaxRecursion) parent_->RefreshChain(depth + 1);
        else parent_->RefreshChainByHand();
    }
    RefreshOne();
}

void Transform::RefreshChainByHand() const {
    std::vector<const Transform*> chain;
    // Collected from the child upwards and refreshed in reverse, since RefreshOne needs its parent
    // to be done first.
    for (const Transform* t = this; t && t->checkedAt_ != g_versionClock; t = t->parent_) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->RefreshOne();
}

// The parent is fresh. The cache is stale when this transform or an ancestor
// was written after it was computed, which shows as a newer own version or a
// parent's cache computed at a newer version. Stamps only grow, so a
// reparent (which bumps the version) is seen, and a parent that is older
// than the cache, as a destroyed root's missing one, leaves it alone.
void Transform::RefreshOne() const {
    uint64_t chain = version_;
    // The parent's worldVersion_ already covers everything above it. With own version 4, cache at
    // 4 and parent at 9, the chain is 9, so the pose is recomputed and stored as of 9.
    if (parent_) chain = std::max(chain, parent_->worldVersion_);
    if (worldVersion_ < chain) {
        const glm::mat4 local = Trs(localPosition_, localRotation_, localScale_);
        if (parent_) {
            world_ = parent_->world_ * local;
            // Normalized again so that rounding does not build up over a deep chain.
            worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
            // A product per axis that ignores rotation, so it is exact only while no turned child
            // sits under an unevenly scaled parent.
            lossyScale_ = parent_->lossyScale_ * localScale_;
        } else {
            world_ = local;
            worldRotation_ = localRotation_;
            lossyScale_ = localScale_;
        }
        worldVersion_ = chain;
    }
    // Set even when the cache was still good, so that the next read takes the short way out in
    // Refresh.
    checkedAt_ = g_versionClock;
}

void Transform::SetLocalPosition(glm::vec3 p) {
    localPosition_ = p;
    Changed(kPosition);
}
void Transform::SetLocalRotation(glm::quat q) {
    // Trs needs a unit quaternion, as any other length would bring a scale into the matrix.
    localRotation_ = glm::normalize(q);
    Changed(kRotation);
}
void Transform::SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    Changed(kScale);
}
void Transform::SetLocalPose(glm::vec3 p, glm::quat q, glm::vec3 s) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    localScale_ = s;
    // One stamp and one pass over the listeners, where three separate setters would make three.
    Changed(kAllParts);
}

glm::vec3 Transform::Position() const {
    Refresh();
    return glm::vec3(world_[3]);
}
glm::quat Transform::Rotation() const {
    Refresh();
    return worldRotation_;
}
glm::vec3 Transform::LossyScale() const {
    Refresh();
    return lossyScale_;
}
// The reference points at the cache, whose contents a later read rewrites after a change; copy it
// to keep an old pose.
const glm::mat4& Transform::LocalToWorld() const {
    Refresh();
    return world_;
}
// Inverted anew at each call, so a loop over many points should keep the result. No scale on the
// chain may be zero, or there is no inverse.
glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void Transform::SetPosition(glm::vec3 p) {
    // Takes the world point into the parent's space: under a parent at (10,0,0) with scale 2, the
    // world position (14,0,0) is stored as (2,0,0).
    localPosition_ = parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1.0f)) : p;
    Changed(kPosition);
}
void Transform::SetRotation(glm::quat q) {
    q = glm::normalize(q);
    // World rotation is parent times local, so the inverse of the parent goes on the left to leave
    // the local part.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : q;
    Changed(kRotation);
}
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
    q = glm::normalize(q);
    if (parent_) {
        localPosition_ = glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1.0f));
        localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = q;
    }
    Changed(kPosition | kRotation);
}

// The turn is multiplied on the left, which makes it act about the world axis rather than the
// object's own tilted one.
void Transform::RotateYaw(float degrees) { SetRotation(AngleAxis(degrees, kUp) * Rotation()); }

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    // The 1 in w brings in the translation; TransformVector passes 0 to leave it out.
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(glm::vec3 localDir) const { return Rotation() * localDir; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 worldDir) const {
    return glm::inverse(Rotation()) * worldDir;
}
glm::vec3 Transform::TransformVector(glm::vec3 localVec) const {
    return glm::vec3(LocalToWorld() * glm::vec4(localVec, 0.0f));
}

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 up) {
    SetRotation(LookRotation(worldTarget - Position(), up));
}

// Used by SetParent and by the world's DestroyTree. It takes no new stamp: SetParent does that
// later, and a destroyed root relies on its cache not being seen as stale.
void Transform::DetachFromParent() {
    if (parent_) {
        // A destroyed subtree keeps the world pose it had: bring it up to
        // date while the ancestors are still there.
        Refresh();
        if (inParentList_) {
            std::erase(parent_->listenerChildren_, this);
            inParentList_ = false;
        }
        // The ancestors lose the whole subtree's count, while listenersBelow_ here stays so that
        // SetParent can add the same number to the new chain.
        if (listenersBelow_) parent_->AddListenersAbove(-listenersBelow_);
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else if (Scene* scene = owner_->GetScene()) {
        scene->RemoveRoot(owner_);
    }
}

int Transform::SiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* scene = owner_->GetScene()) {
        const int index = scene->RootIndex(owner_);
        if (index >= 0) return index;
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    // The index counts places after the item has been taken out: in A, B, C, moving A to 2 gives
    // B, C, A, and an index of 9 is clamped to the same 2.
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    if (parent_) {
        move(parent_->children_, this);
        // Only the listener order depends on the sibling order, so no version is bumped.
        if (inParentList_) parent_->listenerChildrenUnsorted_ = true;
    } else if (Scene* scene = owner_->GetScene()) scene->MoveRoot(owner_, index);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        // Each step settles on the first child with that name and never goes back: with two
        // children 'a' of which only the second holds 'b', the path 'a/b' finds nothing.
        for (Transform* c : current->children_)
            if (c->owner_->Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path leaves current at the start and gives null, not the transform itself.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

namespace {
void MoveSubtreeToScene(Transform& t, Scene* from, Scene* to, std::vector<SceneObject*>& fromList,
                        std::vector<SceneObject*>& toList) {
    SceneObject& o = t.Object();
    if (o.GetScene() == from) {
        std::erase(fromList, &o);
        // Scene lists are kept in id order, which the world's binary search relies on, so the
        // object is inserted by id and not appended.
        auto pos = std::lower_bound(toList.begin(), toList.end(), &o,
                                    [](SceneObject* a, SceneObject* b) { return a->Id() < b->Id(); });
        toList.insert(pos, &o);
    }
    for (Transform* c : t.Children()) MoveSubtreeToScene(*c, from, to, fromList, toList);
}
}  // namespace

// Every refusal comes before the first change, so a false result leaves the hierarchy as it was.
// Asking for the present parent succeeds without a stamp or a listener call.
bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    if (parent && parent->IsChildOf(*this)) {
        log::Error("Cannot parent '{}' under '{}': it is the object itself or one of its descendants",
                   owner_->Name(), parent->owner_->Name());
        return false;
    }
    if (owner_->IsDestroyed() || (parent && parent->owner_->IsDestroyed())) {
        log::Error("Cannot parent '{}': a destroyed object takes no part in the hierarchy", owner_->Name());
        return false;
    }
    if (parent && &parent->owner_->GetWorld() != &owner_->GetWorld()) {
        log::Error("Cannot parent '{}' under '{}': they belong to different worlds", owner_->Name(),
                   parent->owner_->Name());
        return false;
    }
    // The world pose has to be read while the old parent is still linked, as it is derived through
    // that link.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();

    DetachFromParent();
    ++g_reparents;
    Scene* oldScene = owner_->GetScene();
    Scene* newScene = parent ? parent->owner_->GetScene() : oldScene;
    if (oldScene != newScene && oldScene && newScene) {
        MoveSubtreeToScene(*this, oldScene, newScene, oldScene->objects_, newScene->objects_);
        // Set the scene last: the walk above compares against the old one.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->owner_->scene_ = newScene;
            for (Transform* c : t->children_) stack.push_back(c);
        }
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        if (listenersBelow_) {
            // The last child, so in order; the parent's count first, so
            // that it does not list this child a second time.
            parent->AddListenersAbove(listenersBelow_);
            parent->AddListenerChild(this);
        }
    }
    else if (newScene) newScene->AddRoot(owner_);

    if (keepWorldPose) {
        if (parent) {
            localPosition_ = glm::vec3(parent->WorldToLocal() * glm::vec4(worldPos, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * worldRot);
            const glm::vec3 ps = parent->LossyScale();
            // World scale 6 under a parent scale of 2 becomes local 3. An axis where the parent's
            // scale is zero cannot be divided and keeps its old local value.
            for (int i = 0; i < 3; ++i)
                if (ps[i] != 0.0f) localScale_[i] = worldScale[i] / ps[i];
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // Needed even when the world pose was kept, since the cache has to be tied to the stamps of
    // the new chain.
    Changed(kAllParts);
    // The new parent may be active where the old one was not. This runs component hooks, so it
    // waits until links, scene and pose are all in place.
    owner_->GetWorld().ActivationChanged(*owner_);
    return true;
}

}  // namespace eng
