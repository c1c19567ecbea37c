#include "engine/core/math.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
}  // namespace

glm::quat AngleAxis(float degrees, glm::vec3 axis) {
    const float len = glm::length(axis);
    if (!(len > 0.0f)) return kIdentityRotation;
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

glm::quat FromEuler(glm::vec3 degrees) {
    const glm::quat yaw = glm::angleAxis(degrees.y * kDegToRad, kUp);
    const glm::quat pitch = glm::angleAxis(degrees.x * kDegToRad, kRight);
    const glm::quat roll = glm::angleAxis(degrees.z * kDegToRad, kForward);
    return yaw * pitch * roll;
}

float WrapDegrees(float degrees) {
    if (!std::isfinite(degrees)) return degrees;
    float d = std::fmod(degrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

glm::vec3 ToEuler(const glm::quat& q) {
    // With R = Ry(yaw) Rx(pitch) Rz(roll), forward = (cp sy, -sp, cp cy).
    const glm::vec3 f = q * kForward;
    const float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
    // atan2 keeps precision near straight up or down, where asin loses it.
    const float pitch = std::atan2(-f.y, horizontal) * kRadToDeg;
    float yaw;
    if (horizontal > 1e-6f) {
        yaw = std::atan2(f.x, f.z) * kRadToDeg;
    } else {
        // Straight up or down: yaw and roll turn about the same axis; take the
        // yaw that leaves no roll (right = (cos yaw, 0, -sin yaw) then).
        const glm::vec3 r = q * kRight;
        yaw = std::atan2(-r.z, r.x) * kRadToDeg;
    }
    // The roll is what is left once yaw and pitch are undone, so the three
    // always rebuild the rotation, also close to straight up or down.
    const glm::quat rest = glm::inverse(FromEuler({pitch, yaw, 0.0f})) * q;
    const float roll = 2.0f * std::atan2(rest.z, rest.w) * kRadToDeg;
    return {pitch, WrapDegrees(yaw), WrapDegrees(roll)};
}

float YawDegrees(const glm::quat& q) { return ToEuler(q).y; }

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const float len = glm::length(forward);
    if (!(len > 1e-12f)) return kIdentityRotation;
    const glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    if (!(glm::length(x) > 1e-6f)) {
        // Forward along up (or up is zero): use a horizontal axis as up instead,
        // which makes the result a pure pitch.
        const glm::vec3 other = std::abs(z.y) > 0.5f ? glm::vec3(0.0f, 0.0f, z.y > 0.0f ? -1.0f : 1.0f) : kUp;
        x = glm::cross(other, z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float SignedYawBetween(glm::vec3 from, glm::vec3 to) {
    const float a = std::atan2(from.x, from.z);
    const float b = std::atan2(to.x, to.z);
    return WrapDegrees((b - a) * kRadToDeg);
}

}  // namespace eng
