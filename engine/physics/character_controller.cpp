/*
 * Moves the capsule by sweeping it along the wanted motion and turning what is left along each
 * surface it meets. Gravity builds up in a fall speed kept between calls, while ground contact is
 * found afresh by the sweeps. The transform is written once, after the passes.
 */
#include "engine/physics/character_controller.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/physics_world.h"

#include <cmath>

namespace eng::physics {

void CharacterController::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("center", center);
    v.Field("skinWidth", skinWidth);
}

bool CharacterController::SimpleMove(glm::vec3 velocity) {
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z)) {
        log::Error("physics: CharacterController on \"{}\": velocity is not finite; ignored", Object().Name());
        return grounded_;
    }
    velocity_ = velocity;
    float dt = GetWorld().GetTime().Dt();
    if (!IsActiveAndEnabled() || !(dt > 0)) return grounded_;
    PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
    float g = physics.Gravity().y;
    // On ground the fall restarts at one frame's gravity instead of adding up, and that small push
    // down lets the sweep meet the floor again. With g = -10 and dt = 0.02 the speed is -0.2 and
    // the move -0.004.
    fallSpeed_ = grounded_ ? g * dt : fallSpeed_ + g * dt;
    glm::vec3 move(velocity.x * dt, fallSpeed_ * dt, velocity.z * dt);

    Transform& t = GetTransform();
    glm::vec3 pos = t.Position() + center;
    uint32_t mask = ~0u;
    for (int a = 0; a < 32; ++a)
        if (physics.GetIgnoreLayerCollision(Object().Layer(), a)) mask &= ~(1u << a);
    grounded_ = false;
    // Slide along what is hit: a few passes, each removing the blocked part.
    for (int pass = 0; pass < 4; ++pass) {
        float length = glm::length(move);
        if (length < 1e-6f) break;
        glm::vec3 dir = move / length;
        auto hit = physics.Native().SweepCapsuleStatic(pos, pos + dir * (length + skinWidth), radius, height, mask);
        if (!hit || hit->distance > length + skinWidth) {
            pos += move;
            break;
        }
        // Stops skinWidth short of the surface: with length 0.1, a hit at 0.05 and skin 0.01,
        // travel is 0.04 and 0.06 is left to slide.
        float travel = std::max(0.0f, hit->distance - skinWidth);
        pos += dir * travel;
        glm::vec3 n = hit->normal;
        // 0.7 is the cosine of about 45.6 degrees; steeper slopes deflect the move but do not
        // count as ground.
        if (n.y > 0.7f) {
            grounded_ = true;
            fallSpeed_ = 0.0f;
        }
        glm::vec3 rest = dir * (length - travel);
        move = rest - n * glm::dot(rest, n);
    }
    t.SetPosition(pos - center);
    return grounded_;
}

}  // namespace eng::physics
