/*
 * Holds a body's settings as plain fields and mirrors changes into the native simulation.
 * OnCreated corrects the authored fields and registers with the physics world; Attach records the
 * world and body id. From then on Live() decides where calls go: setters write the field and also
 * the native body, while getters of motion and pose read the native body. Without a body, settings
 * and velocities are kept in the component, but forces, moves and sleep calls are dropped.
 */
#include "engine/physics/rigidbody.h"

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

#include <cmath>

namespace eng::physics {

namespace {
// A value outside the four named modes falls through the switch and counts as Force.
detail::ForceKind KindOf(ForceMode m) {
    switch (m) {
    case ForceMode::Force: return detail::ForceKind::Force;
    case ForceMode::Impulse: return detail::ForceKind::Impulse;
    case ForceMode::VelocityChange: return detail::ForceKind::VelocityChange;
    case ForceMode::Acceleration: return detail::ForceKind::Acceleration;
    }
    return detail::ForceKind::Force;
}
}  // namespace

// Callers return early on false, so a NaN or infinity reaches neither the field nor the solver.
// The message names the object to make the bad caller findable.
bool Rigidbody::Check(const char* what, float value) const {
    if (std::isfinite(value)) return true;
    log::Error("physics: Rigidbody on \"{}\": {} is not finite; ignored", Object().Name(), what);
    return false;
}

bool Rigidbody::Check(const char* what, glm::vec3 value) const {
    if (AllFinite(value)) return true;
    log::Error("physics: Rigidbody on \"{}\": {} is not finite; ignored", Object().Name(), what);
    return false;
}

void Rigidbody::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("mass", mass);
    v.Field("isKinematic", isKinematic);
    v.Field("useGravity", useGravity);
    v.Field("drag", drag);
    v.Field("angularDrag", angularDrag);
    v.Field("freezeRotationX", freezeRotationX);
    v.Field("freezeRotationY", freezeRotationY);
    v.Field("freezeRotationZ", freezeRotationZ);
}

// Gathers the settings in one snapshot. The layer is read from the object at the time of the call,
// since the component keeps no copy.
detail::BulletWorld::BodyState Rigidbody::State() const {
    detail::BulletWorld::BodyState s;
    s.mass = mass;
    s.kinematic = isKinematic;
    s.useGravity = useGravity;
    s.drag = drag;
    s.angularDrag = angularDrag;
    s.freezeRotation = FreezeRotation();
    s.layer = Object().Layer();
    return s;
}

// World and id are separate conditions: with a world but id 0 the component can still notify the
// world, yet Live() is false and nothing goes to the native side.
void Rigidbody::Attach(PhysicsWorld* world, detail::Id body) {
    world_ = world;
    body_ = body;
}

void Rigidbody::OnCreated() {
    // Authored values are checked once, here, with the object named.
    if (!std::isfinite(mass) || mass <= 0) {
        log::Error("physics: Rigidbody on \"{}\": mass {} must be positive and finite; using 1", Object().Name(), mass);
        mass = 1.0f;
    }
    if (!std::isfinite(drag) || drag < 0) {
        log::Error("physics: Rigidbody on \"{}\": drag {} must be >= 0; using 0", Object().Name(), drag);
        drag = 0.0f;
    }
    if (!std::isfinite(angularDrag) || angularDrag < 0) {
        log::Error("physics: Rigidbody on \"{}\": angularDrag {} must be >= 0; using 0.05", Object().Name(),
                   angularDrag);
        angularDrag = 0.05f;
    }
    // Register only after the corrections above, so whatever the world reads from these fields is
    // finite and in range.
    PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
    physics.Add(*this);
    // The callback captures this, so the connection is tied to the component's lifetime.
    GetLifetime().Add(Object().LayerChanged().Connect([this] {
        if (world_) world_->LayerChanged(*this);
    }));
}

void Rigidbody::OnEnabledChanged() {
    // Tests world_ rather than Live(), so the world hears of the change even when there is no
    // native body at that moment.
    if (world_) world_->ActiveChanged(*this);
}

void Rigidbody::OnDestroyed() {
    if (world_) world_->Remove(*this);
}

// Unlike OnCreated, which replaces a bad mass with 1, a refused value here leaves the current mass
// in place.
void Rigidbody::SetMass(float m) {
    if (!Check("mass", m)) return;
    if (m <= 0) {
        log::Error("physics: Rigidbody on \"{}\": mass {} must be positive; ignored", Object().Name(), m);
        return;
    }
    mass = m;
    if (Live()) world_->Native().SetMass(body_, m);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (Live()) world_->Native().SetKinematic(body_, kinematic);
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity = use;
    if (Live()) world_->Native().SetUseGravity(body_, use);
}

void Rigidbody::SetDrag(float d) {
    if (!Check("drag", d) || d < 0) return;
    drag = d;
    // The native call takes both drag values at once, so the unchanged angular drag is passed
    // along with the new one.
    if (Live()) world_->Native().SetDrag(body_, drag, angularDrag);
}

void Rigidbody::SetAngularDrag(float d) {
    if (!Check("angularDrag", d) || d < 0) return;
    angularDrag = d;
    if (Live()) world_->Native().SetDrag(body_, drag, angularDrag);
}

void Rigidbody::SetFreezeRotation(bool x, bool y, bool z) {
    freezeRotationX = x;
    freezeRotationY = y;
    freezeRotationZ = z;
    if (Live()) world_->Native().SetFreezeRotation(body_, FreezeRotation());
}

// The solver changes the velocity as it runs, so a live body is asked directly; storedVelocity is
// just the last value set through SetVelocity or written from outside.
glm::vec3 Rigidbody::Velocity() const { return Live() ? world_->Native().Velocity(body_) : storedVelocity; }

void Rigidbody::SetVelocity(glm::vec3 v) {
    if (!Check("velocity", v)) return;
    storedVelocity = v;
    if (Live()) world_->Native().SetVelocity(body_, v);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return Live() ? world_->Native().AngularVelocity(body_) : storedAngularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
    if (!Check("angularVelocity", w)) return;
    storedAngularVelocity = w;
    if (Live()) world_->Native().SetAngularVelocity(body_, w);
}

// The value is checked before Live(), so a non-finite force is logged even when there is no body.
// A valid force without a body is not queued for later.
void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (!Check("force", force) || !Live()) return;
    world_->Native().AddForce(body_, force, KindOf(mode));
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    if (!Check("force", force) || !Check("position", worldPoint) || !Live()) return;
    world_->Native().AddForceAtPosition(body_, force, worldPoint, KindOf(mode));
}

void Rigidbody::MovePosition(glm::vec3 position) {
    if (!Check("position", position) || !Live()) return;
    // The nullopt leaves the rotation part of the move alone. If the native world does not take
    // the move, the version below stays as it was, so no move is recorded that was not queued.
    if (!world_->Native().MovePart(body_, position, std::nullopt)) return;
    positionMoveVersion = GetTransform().Version();
    if (isKinematic) world_->KinematicMoved(*this);
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    // A zero quaternion has no direction and could not be normalized below. Other lengths are
    // fine: (x 0, y 0, z 0, w 2) becomes w 1, the identity.
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w) || glm::length(rotation) == 0.0f) {
        log::Error("physics: Rigidbody on \"{}\": rotation is not a finite non-zero quaternion; ignored",
                   Object().Name());
        return;
    }
    if (!Live()) return;
    if (!world_->Native().MovePart(body_, std::nullopt, glm::normalize(rotation))) return;
    rotationMoveVersion = GetTransform().Version();
    // Kinematic bodies are also reported to the physics world, for a rotation just as for a
    // position.
    if (isKinematic) world_->KinematicMoved(*this);
}

void Rigidbody::Sleep() {
    if (Live()) world_->Native().Sleep(body_);
}

void Rigidbody::WakeUp() {
    if (Live()) world_->Native().WakeUp(body_);
}

bool Rigidbody::IsSleeping() const { return Live() && world_->Native().IsSleeping(body_); }

// Without a body the transform is the only pose there is, so it stands in for the simulated one.
glm::vec3 Rigidbody::Position() const {
    return Live() ? world_->Native().BodyPose(body_).position : GetTransform().Position();
}

glm::quat Rigidbody::Rotation() const {
    return Live() ? world_->Native().BodyPose(body_).rotation : GetTransform().Rotation();
}

}  // namespace eng::physics
