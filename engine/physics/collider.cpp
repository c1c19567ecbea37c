/*
 * Connects authored collider components to the physics world. On creation a collider replaces
 * negative sizes and then registers; after that a setter stores its value and calls ShapeChanged,
 * which asks the world to refresh the collider. Subclasses give their geometry through Shape(), a
 * description built from the fields at each call. Without a world the setters still store, and the
 * refresh is skipped.
 */
#include "engine/physics/collider.h"

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/render_mesh_source.h"
#include "engine/physics/rigidbody.h"

#include <cmath>

namespace eng::physics {

bool Collider::CheckFinite(const char* what, float value) const {
    if (std::isfinite(value)) return true;
    log::Error("physics: collider on \"{}\": {} is not finite; ignored", Object().Name(), what);
    return false;
}

bool Collider::CheckFinite(const char* what, glm::vec3 value) const {
    if (AllFinite(value)) return true;
    log::Error("physics: collider on \"{}\": {} is not finite; ignored", Object().Name(), what);
    return false;
}

bool Collider::CheckSize(const char* what, float value) const {
    if (std::isfinite(value) && value >= 0.0f) return true;
    log::Error("physics: collider on \"{}\": {} {} must be finite and not negative; ignored", Object().Name(), what,
               value);
    return false;
}

bool Collider::CheckSize(const char* what, glm::vec3 value) const {
    if (AllFinite(value) && value.x >= 0.0f && value.y >= 0.0f && value.z >= 0.0f) return true;
    log::Error("physics: collider on \"{}\": {} ({}, {}, {}) must be finite and not negative; ignored",
               Object().Name(), what, value.x, value.y, value.z);
    return false;
}

void Collider::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("isTrigger", isTrigger);
    v.Field("center", center);
}

void Collider::OnCreated() {
    // Runs before Add, so the collider is registered with corrected fields. The call is virtual
    // and reaches the subclass's own size check.
    CheckAuthoredSize();
    if (!AllFinite(center)) {
        log::Error("physics: collider on \"{}\": center is not finite; using (0, 0, 0)", Object().Name());
        center = glm::vec3(0.0f);
    }
    PhysicsWorld::Of(GetWorld()).Add(*this);
    layerSubscription_ = Object().LayerChanged().Connect([this] {
        if (world_) world_->LayerChanged(*this);
    });
    // The callback captures this, so the subscription is handed to the component's lifetime and
    // must not outlast it.
    GetLifetime().Add(layerSubscription_);
}

void Collider::OnEnabledChanged() {
    if (world_) world_->ActiveChanged(*this);
}

void Collider::OnDestroyed() {
    if (world_) world_->Remove(*this);
}

void Collider::ShapeChanged() {
    if (world_) world_->Refresh(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    // An unchanged flag costs no refresh; the other setters here refresh even for an equal value.
    if (isTrigger == trigger) return;
    isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(glm::vec3 c) {
    if (!CheckFinite("center", c)) return;
    center = c;
    ShapeChanged();
}

void Collider::Listen() {
    // Each request for a trigger's signals passes through here, so only the first one tells the
    // world.
    if (listened_) return;
    listened_ = true;
    if (world_) world_->Listen(*this);
}

bool Collider::InWorld() const {
    return world_ && id_ && !IsDestroyed() && IsActiveAndEnabled() && world_->Native().ColliderInWorld(id_);
}

Rigidbody* Collider::AttachedRigidbody() const { return owner; }

Bounds Collider::WorldBounds() const {
    if (!world_ || !id_) return {};
    // Flushes before reading, so changes still waiting for a flush are in the box. A const getter
    // thus does work in the physics world.
    world_->Flush();
    auto box = world_->Native().ColliderBounds(id_);
    if (!box) return {};
    return {box->first, box->second, false};
}

// --- box, sphere, capsule ---------------------------------------------------------

void BoxCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("size", size);
}

void BoxCollider::CheckAuthoredSize() {
    // NaN fails >= and so is replaced here, while +infinity passes and is left to Shape(). One bad
    // side replaces all three: (2, -1, 3) becomes (1, 1, 1).
    if (size.x >= 0.0f && size.y >= 0.0f && size.z >= 0.0f) return;
    log::Error("physics: BoxCollider on \"{}\": size ({}, {}, {}) must not be negative; using (1, 1, 1)",
               Object().Name(), size.x, size.y, size.z);
    size = glm::vec3(1.0f);
}

void BoxCollider::SetSize(glm::vec3 s) {
    if (!CheckSize("size", s)) return;
    size = s;
    ShapeChanged();
}

detail::ShapeDef BoxCollider::Shape() const {
    detail::ShapeDef s;
    s.type = detail::ShapeType::Box;
    s.center = center;
    // Covers values that no setter checked: one non-finite side gives the unit box. The field
    // itself is not rewritten.
    s.size = AllFinite(size) ? glm::abs(size) : glm::vec3(1.0f);
    return s;
}

void SphereCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("radius", radius);
}

void SphereCollider::CheckAuthoredSize() {
    if (radius >= 0.0f) return;
    log::Error("physics: SphereCollider on \"{}\": radius {} must not be negative; using 0.5", Object().Name(), radius);
    radius = 0.5f;
}

void SphereCollider::SetRadius(float r) {
    if (!CheckSize("radius", r)) return;
    radius = r;
    ShapeChanged();
}

detail::ShapeDef SphereCollider::Shape() const {
    detail::ShapeDef s;
    s.type = detail::ShapeType::Sphere;
    s.center = center;
    s.radius = std::isfinite(radius) ? std::fabs(radius) : 0.5f;
    return s;
}

void CapsuleCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("direction", direction);
}

void CapsuleCollider::CheckAuthoredSize() {
    // NaN is not less than 0, so unlike in the box and sphere checks it passes, and Shape()
    // supplies the default. Radius and height are tested apart, so one can be replaced and the
    // other kept.
    if (radius < 0.0f) {
        log::Error("physics: CapsuleCollider on \"{}\": radius {} must not be negative; using 0.5", Object().Name(),
                   radius);
        radius = 0.5f;
    }
    if (height < 0.0f) {
        log::Error("physics: CapsuleCollider on \"{}\": height {} must not be negative; using 2", Object().Name(),
                   height);
        height = 2.0f;
    }
}

void CapsuleCollider::SetRadius(float r) {
    if (!CheckSize("radius", r)) return;
    radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!CheckSize("height", h)) return;
    height = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int d) {
    if (d < 0 || d > 2) {
        log::Error("physics: CapsuleCollider on \"{}\": direction {} must be 0, 1 or 2; ignored", Object().Name(), d);
        return;
    }
    direction = d;
    ShapeChanged();
}

detail::ShapeDef CapsuleCollider::Shape() const {
    detail::ShapeDef s;
    s.type = detail::ShapeType::Capsule;
    s.center = center;
    s.radius = std::isfinite(radius) ? std::fabs(radius) : 0.5f;
    s.height = std::isfinite(height) ? std::fabs(height) : 2.0f;
    // Authored directions are not checked at creation, so one outside 0..2 becomes 1, the y axis,
    // here and without a log line.
    s.direction = direction >= 0 && direction <= 2 ? direction : 1;
    return s;
}

// --- mesh ----------------------------------------------------------------------

void MeshCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("mesh", mesh);
}

void MeshCollider::OnCreated() {
    // A source set before creation wins over the authored name. The lookup comes before the base
    // OnCreated because that registers the collider, and the source has to be in place by then. An
    // unknown name is logged and the collider is still registered, with a null source.
    if (!source_ && !mesh.empty()) {
        if (auto builtin = render::BuiltinMesh(mesh)) {
            owned_ = std::make_shared<RenderMeshSource>(std::move(builtin));
            source_ = owned_.get();
        } else {
            log::Error("physics: MeshCollider on \"{}\": mesh: no built-in mesh named \"{}\"", Object().Name(), mesh);
        }
    }
    Collider::OnCreated();
}

void MeshCollider::SetMesh(std::shared_ptr<render::Mesh> m) {
    if (m) {
        owned_ = std::make_shared<RenderMeshSource>(std::move(m));
        // Shape() reads source_, while owned_ only keeps the wrapper alive, so both change
        // together and before the refresh.
        source_ = owned_.get();
    } else {
        owned_.reset();
        source_ = nullptr;
    }
    ShapeChanged();
}

void MeshCollider::SetSource(const MeshSource* source) {
    // The caller's source is not owned, so a wrapper left from SetMesh or the authored name is let
    // go.
    owned_.reset();
    source_ = source;
    ShapeChanged();
}

detail::MeshRefitStats MeshCollider::Stats() const {
    if (!world_ || !id_) return {};
    return world_->Native().MeshStats(id_);
}

detail::ShapeDef MeshCollider::Shape() const {
    detail::ShapeDef s;
    s.type = detail::ShapeType::Mesh;
    // Null when no mesh was set or found.
    s.mesh = source_;
    return s;
}

}  // namespace eng::physics
