#pragma once
// A character that walks on static geometry as an upright capsule: no
// simulated body, moved by SimpleMove each frame.

#include "engine/core/component.h"

#include <glm/vec3.hpp>

namespace eng::physics {

class CharacterController : public Component {
public:
    // Moves by velocity (units per second; the vertical part is ignored) over
    // the frame's dt, plus gravity while airborne, sliding along static
    // solids. Returns whether it stands on ground afterwards.
    bool SimpleMove(glm::vec3 velocity);
    // The velocity last asked of SimpleMove.
    glm::vec3 Velocity() const { return velocity_; }
    bool IsGrounded() const { return grounded_; }

    float Radius() const { return radius; }
    float Height() const { return height; }
    glm::vec3 Center() const { return center; }

    void Describe(FieldVisitor& v) override;

private:
    float radius = 0.5f;
    float height = 2.0f;
    glm::vec3 center{0.0f, 1.0f, 0.0f};
    float skinWidth = 0.01f;

    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f;
    bool grounded_ = false;
};

}  // namespace eng::physics
