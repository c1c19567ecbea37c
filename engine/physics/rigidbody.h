#pragma once
// A simulated body. Its colliders are the solid colliders on its object and
// on descendants without a nearer body; triggers stay separate sensors.

#include "engine/core/component.h"
#include "engine/physics/detail/bullet_world.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/text/enum_name.h"

#include <array>

namespace eng::physics {

class PhysicsWorld;

enum class ForceMode {
    Force,           // continuous, mass-scaled, over the step
    Impulse,         // instant, mass-scaled
    VelocityChange,  // instant, ignores mass
    Acceleration,    // continuous, ignores mass
};

constexpr std::array<text::EnumEntry<ForceMode>, 4> EnumEntries(ForceMode) {
    return {{{ForceMode::Force, "Force"},
             {ForceMode::Impulse, "Impulse"},
             {ForceMode::VelocityChange, "VelocityChange"},
             {ForceMode::Acceleration, "Acceleration"}}};
}

class Rigidbody : public Component {
public:
    float Mass() const { return mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool use);
    float Drag() const { return drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float angularDrag);
    // Rotation about the world x, y, z axes that the solver may not change.
    std::array<bool, 3> FreezeRotation() const { return {freezeRotationX, freezeRotationY, freezeRotationZ}; }
    void SetFreezeRotation(bool x, bool y, bool z);

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 v);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 w);

    // Wake the body; dropped while its object is inactive, ignored when kinematic.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Reached during the next step (a kinematic body sweeps there, pushing
    // what is in the way). Dropped while inactive. A move and a write of the
    // transform compose part by part: for the position, and for the
    // rotation, whichever of the two came last holds.
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // The simulated pose (equal to the transform after each step).
    glm::vec3 Position() const;
    glm::quat Rotation() const;

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabledChanged() override;
    void OnDestroyed() override;

    // --- the physics world's side ---
    detail::Id BodyId() const { return body_; }
    void Attach(PhysicsWorld* world, detail::Id body);
    detail::BulletWorld::BodyState State() const;
    uint64_t seenVersion = 0;     // transform version last flushed or written
    uint64_t writtenVersion = 0;  // transform version right after our last write-back
    // Transform version when each part of a move was last queued: a transform
    // write of that part after it (a newer part version) wins over the move.
    uint64_t positionMoveVersion = 0, rotationMoveVersion = 0;
    bool movedKinematic = false;  // in the physics world's list of moved kinematic bodies
    size_t registryIndex = 0;  // place in the physics world's list
    bool pendingFlush = false;
    // Velocity set before the body existed, handed over when it is made.
    glm::vec3 storedVelocity{0.0f}, storedAngularVelocity{0.0f};

private:
    bool Live() const { return world_ != nullptr && body_ != 0; }
    bool Check(const char* what, float value) const;
    bool Check(const char* what, glm::vec3 value) const;

    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    PhysicsWorld* world_ = nullptr;
    detail::Id body_ = 0;
};

}  // namespace eng::physics
