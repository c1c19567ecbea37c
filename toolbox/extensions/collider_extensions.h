#pragma once
// A random point in a box collider's world bounds.

#include <glm/vec3.hpp>

namespace eng::physics {
class BoxCollider;
}

namespace toolbox::ColliderExtensions {

// x, then y, then z, each drawn uniformly with both ends included. For a
// rotated box the point lies within its axis-aligned bounds, not necessarily
// within the box.
glm::vec3 RandomPoint(const eng::physics::BoxCollider& collider);

}  // namespace toolbox::ColliderExtensions
