#pragma once
// Query options shared by the world and its callers.

#include <glm/vec3.hpp>

#include <cstdint>

namespace eng::physics {

// Whether a query reports trigger colliders.
enum class TriggerPolicy { UseGlobal, Collide, Ignore };

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

namespace detail {
struct QueryHitId {
    uint64_t collider = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};
}  // namespace detail

}  // namespace eng::physics
