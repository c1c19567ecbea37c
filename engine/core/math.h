#pragma once
// World conventions: y up, x right, +z forward (left-handed). Rotations are
// unit quaternions. Euler angles are degrees, stored as (pitch about x, yaw
// about y, roll about z) and composed as yaw * pitch * roll.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace eng {

inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline const glm::quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

inline bool AllFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool AllFinite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
glm::quat AngleAxis(float degrees, glm::vec3 axis);

// From Euler degrees (x pitch, y yaw, z roll): yaw * pitch * roll.
glm::quat FromEuler(glm::vec3 degrees);
inline glm::quat FromEuler(float pitch, float yaw, float roll) { return FromEuler({pitch, yaw, roll}); }

// Back to Euler degrees in the same order. Pitch lies in [-90, 90], yaw and
// roll in (-180, 180]; straight up or down the roll is folded into the yaw.
glm::vec3 ToEuler(const glm::quat& q);

// Yaw of a rotation in the yaw * pitch * roll order, (-180, 180].
float YawDegrees(const glm::quat& q);

// Rotation whose +z is `forward` and whose +y leans to `up`. A zero forward
// gives the identity; a forward parallel to up picks another up so that the
// result is a pure pitch from the nearest horizontal heading.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = kUp);

// Wraps to (-180, 180].
float WrapDegrees(float degrees);

// Signed angle in degrees about +y from a to b, both projected on the ground plane.
float SignedYawBetween(glm::vec3 from, glm::vec3 to);

}  // namespace eng
