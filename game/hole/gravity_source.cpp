/*
 * Applies a force to bodies near the hole at each physics step while a flag is up. OnStarted
 * raises the flag and watches the phase, and the drawing phase lowers it for good. Other code can
 * change the capsule's radius between steps, as it is read anew each time.
 */
#include "game/hole/gravity_source.h"

#include <glm/geometric.hpp>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/rx/frame_sources.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"

namespace game {

void GravitySource::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("power", power);
    v.Field("gravityDirection", gravityDirection);
    v.Field("capsuleRadius", capsuleRadius);
    v.Field("capsuleHeight", capsuleHeight);
    v.Field("forceMode", forceMode);
    v.Field("layerMask", layerMask);
}

void GravitySource::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    pulling_ = true;
    // Once the drawing phase has come the pull is over for this scene.
    auto end = std::make_shared<eng::SerialDisposable>();
    // The callback shares ownership of the disposable that holds its own subscription, so it can
    // end that subscription from within.
    end->Set(gamePhaseManager->ObservePhase().Subscribe([this, end](const Phase& phase) {
        if (phase != Phase::Drawing) return;
        pulling_ = false;
        end->Dispose();
    }));
    eng::AddTo(end, *this);
}

void GravitySource::OnPhysicsStep(float) {
    if (!pulling_) return;
    const glm::vec3 p = GetTransform().Position();
    const glm::vec3 top = p + capsuleHeight * eng::kUp;
    // For a hole at (2, 0, 3) and a gravityDirection of -1 the pull point is (2, -1, 3).
    const glm::vec3 pullPoint(p.x, gravityDirection, p.z);
    auto& physics = eng::physics::PhysicsWorld::Of(GetWorld());
    // The force is applied per collider, so a body with several colliders in the capsule is pushed
    // once for each.
    for (eng::physics::Collider* collider : physics.OverlapCapsule(p, top, capsuleRadius, layerMask)) {
        // A collider without a body anywhere above it is not pulled.
        auto* body = collider->Object().GetComponentInParent<eng::physics::Rigidbody>();
        if (!body) continue;
        const glm::vec3 d = pullPoint - collider->GetTransform().Position();
        const float length = glm::length(d);
        // The direction has unit length, so the pull is equally strong at any distance; a collider
        // practically on the pull point gets no force instead of a division by zero.
        const glm::vec3 direction = length > 1e-5f ? d / length : glm::vec3(0.0f);
        // The force acts at the hole's position rather than at the body's centre, so it can turn
        // the body as well as move it.
        body->AddForceAtPosition(power * direction, p, forceMode);
    }
}

}  // namespace game
