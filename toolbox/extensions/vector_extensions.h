#pragma once
// Component-wise vector helpers; each returns a new vector.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace toolbox::VectorExtensions {

inline glm::vec2 xy(glm::vec3 v) {
    return {v.x, v.y};
}
inline glm::vec3 WithX(glm::vec3 v, float x) {
    return {x, v.y, v.z};
}
inline glm::vec3 WithY(glm::vec3 v, float y) {
    return {v.x, y, v.z};
}
inline glm::vec3 WithZ(glm::vec3 v, float z) {
    return {v.x, v.y, z};
}
inline glm::vec2 WithX(glm::vec2 v, float x) {
    return {x, v.y};
}
inline glm::vec2 WithY(glm::vec2 v, float y) {
    return {v.x, y};
}
inline glm::vec3 WithZ(glm::vec2 v, float z) {
    return {v.x, v.y, z};
}
// The plane vector laid on the ground: (x, 0, y).
inline glm::vec3 ToV3_XZ(glm::vec2 v) {
    return {v.x, 0.0f, v.y};
}

}  // namespace toolbox::VectorExtensions
