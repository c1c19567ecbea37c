#pragma once
// Pulls every body with a collider inside a vertical capsule above the hole
// towards a point straight under (or over) the hole at a fixed world height,
// every physics step until the drawing phase begins.

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"

namespace game {

class GamePhaseManager;

class GravitySource : public eng::Component {
  public:
    float power = 1.0f;
    float gravityDirection = -1.0f;  // world height of the pull point
    float capsuleRadius = 0.0f;
    float capsuleHeight = 0.0f;
    eng::physics::ForceMode forceMode = eng::physics::ForceMode::Force;
    std::uint32_t layerMask = 0;

    bool IsPulling() const { return pulling_; }

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void OnPhysicsStep(float dt) override;

    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    bool pulling_ = false;
};

}  // namespace game
