/*
 * Solves constant-gravity flight for whichever quantity the caller lacks: speed, direction,
 * elevation, time, position or gravity. The functions share no state and mostly evaluate closed
 * formulas, splitting the offset to the target into a horizontal distance and a height. Gravity
 * has to be passed as a negative number, as the signs of the roots and denominators rely on it.
 * Functions returning bool report through it whether a solution exists, so check it before using
 * the output. Regrouping the arithmetic can change the last bits of a result.
 */
#include "game/attack/projectile_helper.h"

#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"

namespace game {

namespace {

constexpr float kCos45 = 0.70710677f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kHalfPi = 1.5707964f;
// Horizontal offsets this short count as no heading at all, which avoids dividing by a length near
// zero.
constexpr float kNormaliseMin = 1e-5f;
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// The smallest positive float told apart from 0.
constexpr float kFloatEpsilon = std::numeric_limits<float>::denorm_min();

glm::vec3 Normalised(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > kNormaliseMin ? v / length : glm::vec3(0.0f);
}

// The horizontal part of target - start.
glm::vec3 Flat(const glm::vec3& offset) {
    return {offset.x, 0.0f, offset.z};
}

// The term under the root when solving for the tangent of the launch angle; negative means the
// speed is too low. With gravity -10, distance 10, height 0 and speed 10 it is 10000 - 10 * 1000 =
// 0, so 10 is just enough.
float Discriminant(float dy, float d, float g, float speed) {
    const float speed2 = speed * speed;
    return std::pow(speed, 4.0f) + g * (2.0f * dy * speed2 - g * (d * d));
}

// NaN counts as reachable: only a discriminant known to be negative is refused.
bool Reachable(float discriminant) {
    return !(discriminant < 0.0f);
}

// Callers pass cross(n, up) as the axis, which makes a positive angle tilt the heading upwards:
// for n = +x the axis is +z, and turning +x about +z leads towards +y.
glm::vec3 Raised(const glm::vec3& n, const glm::vec3& axis, float degrees) {
    // A zero heading stays zero, whatever the angle (NaN for a target at the start).
    if (n == glm::vec3(0.0f)) return n;
    return glm::angleAxis(glm::radians(degrees), axis) * n;
}

}  // namespace

// The time comes first and the speed follows from it: range 20 under gravity -10 gives sqrt(20 /
// 5) = 2 seconds, hence 10 horizontally and 10 / cos 45 = 14.14 along the throw. A range of 0 ends
// in 0 / 0, so the caller must handle NaN.
float ProjectileHelper::ComputeSpeedToReachMaxFlatRange(float range, float gravity_negative,
                                                        float& timeToLand) {
    timeToLand = std::sqrt(range / (-0.5f * gravity_negative));
    return (range / timeToLand) / kCos45;
}

bool ProjectileHelper::ComputeDirectionToHitTargetWithSpeed(const glm::vec3& startPosition,
                                                            const glm::vec3& targetPosition,
                                                            float gravity_negative, float speed,
                                                            glm::vec3& direction1, glm::vec3& direction2) {
    const float g = gravity_negative;
    const glm::vec3 offset = targetPosition - startPosition;
    const glm::vec3 flat = Flat(offset);
    const float d = glm::length(flat);
    const float discriminant = Discriminant(offset.y, d, g, speed);
    const bool reachable = Reachable(discriminant);
    // Clamping keeps the root real for a target out of reach. Both angles then become atan(speed²
    // / (distance * -gravity)): speed 10 at distance 20 under gravity -10 gives atan(0.5), about
    // 26.6 degrees.
    const float root = std::sqrt(discriminant < 0.0f ? 0.0f : discriminant);

    const glm::vec3 n = Normalised(flat);
    const glm::vec3 axis = glm::cross(n, kUp);
    const float speed2 = speed * speed;
    const float denominator = -(d * g);
    // The denominator is positive because gravity is negative, so adding the root gives the
    // steeper angle. Speed² 200, distance 10, height 0 and gravity -10 give a root of 173.2 and a
    // denominator of 100: about 75 degrees here and 15 for the second.
    const float angle1 = std::atan((speed2 + root) / denominator) * kDegreesPerRadian;
    const float angle2 = std::atan((speed2 - root) / denominator) * kDegreesPerRadian;
    direction1 = Raised(n, axis, angle1);
    direction2 = Raised(n, axis, angle2);
    return reachable;
}

bool ProjectileHelper::CanReachTargetWithSpeed(const glm::vec3& startPosition,
                                               const glm::vec3& targetPosition, float gravity_negative,
                                               float speed) {
    const glm::vec3 offset = targetPosition - startPosition;
    return Reachable(Discriminant(offset.y, glm::length(Flat(offset)), gravity_negative, speed));
}

bool ProjectileHelper::ComputeTimeToHitGround(const glm::vec3& startPosition, const glm::vec3& velocity,
                                              float groundLevel, float gravity_negative, float& timeToHit) {
    const float g = gravity_negative;
    const float vy = velocity.y;
    // Negative when the ground level lies above the highest point of the flight.
    const float q = vy * vy + (groundLevel - startPosition.y) * 2.0f * g;
    if (q < 0.0f) {
        timeToHit = -1.0f;
        return false;
    }
    const float root = std::sqrt(q);
    const float a = (root - vy) / g;
    const float b = (-vy - root) / g;
    // The later crossing is the one on the way down. From height 5 at rest to ground 0 under
    // gravity -10 the roots are -1 and 1, so the answer is 1 second. If even the later one is
    // negative, the crossing lies in the past.
    const float t = a > b ? a : b;
    if (t < 0.0f) {
        timeToHit = -1.0f;
        return false;
    }
    timeToHit = t;
    return true;
}

// Exact for any time step, unlike repeated calls of UpdateProjectile: one second from rest under
// gravity -10 drops 5 here, while a single Euler step of that length leaves the height unchanged.
glm::vec3 ProjectileHelper::ComputePositionAtTimeAhead(const glm::vec3& currentPosition,
                                                       const glm::vec3& velocity, float gravity_negative,
                                                       float timeAhead) {
    const float t = timeAhead;
    return currentPosition + velocity * t + glm::vec3(0.0f, 0.5f * gravity_negative * (t * t), 0.0f);
}

glm::vec3 ProjectileHelper::ComputeVelocityAtTimeAhead(const glm::vec3& /*currentPosition*/,
                                                       const glm::vec3& currentVelocity,
                                                       float gravity_negative, float timeAhead) {
    return {currentVelocity.x, currentVelocity.y + gravity_negative * timeAhead, currentVelocity.z};
}

glm::vec3 ProjectileHelper::ComputeVelocityToHitTargetAtTime(const glm::vec3& startPosition,
                                                             const glm::vec3& targetPosition,
                                                             float gravity_negative,
                                                             float timeToTargetPosition) {
    const float t = timeToTargetPosition;
    if (!(t > 0.0f)) eng::log::Error("ComputeStartVelocity called with invalid timeToTargetPosition");
    const glm::vec3 offset = targetPosition - startPosition;
    const glm::vec3 flat = Flat(offset);
    const float d = glm::length(flat);
    const glm::vec3 n = Normalised(flat);
    // Makes up for the fall during the flight: a level target 10 away in 2 seconds under gravity
    // -10 needs (0 + 20) / 2 = 10 upwards and 5 along the ground. A target straight above or below
    // gets the vertical part alone.
    const float vy = (offset.y - 0.5f * gravity_negative * (t * t)) / t;
    return n * (d / t) + glm::vec3(0.0f, vy, 0.0f);
}

void ProjectileHelper::UpdateProjectile(glm::vec3& currentPosition, glm::vec3& currentVelocity,
                                        float gravity_negative, float deltaTime) {
    currentPosition += currentVelocity * deltaTime;
    currentVelocity.y += gravity_negative * deltaTime;
}

// The flight equation solved for gravity; distanceOffset must not be 0, as its square is the
// divisor. The result is negative only while the target lies below the aiming line: 45 degrees,
// distance 20, height 0 and speed² 200 give -10.
float ProjectileHelper::ComputeGravityToReachTargetWithSpeedAndElevation(float distanceOffset,
                                                                         float heightOffset,
                                                                         float elevationRadians,
                                                                         float speed) {
    const float c = std::cos(elevationRadians);
    return 2.0f * (speed * speed) * (c * c) * (heightOffset - distanceOffset * std::tan(elevationRadians)) /
           (distanceOffset * distanceOffset);
}

bool ProjectileHelper::ComputeSpeedToReachTargetWithElevation(const glm::vec3& startPosition,
                                                              const glm::vec3& targetPosition,
                                                              float elevationRadians, float gravity_negative,
                                                              float& outSpeed) {
    outSpeed = 0.0f;
    const float g = gravity_negative;
    const glm::vec3 offset = targetPosition - startPosition;
    const float dy = offset.y;
    const float d = glm::length(Flat(offset));
    // The tolerance is the smallest float step, so in effect this branch needs an elevation equal
    // to kHalfPi. A target at or below the start then succeeds with speed 0.
    if (std::fabs(elevationRadians - kHalfPi) < kFloatEpsilon) {
        // Straight up: only a target on the vertical line is reachable.
        if (d > kFloatEpsilon) return false;
        if (dy > 0.0f) outSpeed = std::sqrt(dy * (-2.0f * g));
        return true;
    }
    const float rise = d * std::tan(elevationRadians);
    // Gravity bends the path below the aiming line, so a target on or above that line cannot be
    // hit at any speed. Past this check dy - rise is negative, like gravity, which keeps the root
    // below real.
    if (dy >= rise) return false;
    const float c = std::cos(elevationRadians);
    outSpeed = std::sqrt(g * (d * d) / (2.0f * (c * c) * (dy - rise)));
    return true;
}

bool ProjectileHelper::ComputeSpeedToReachFlatRangeWithElevation(float elevationRadians, float range,
                                                                 float gravityNegative, float& speed) {
    speed = 0.0f;
    if (elevationRadians <= 0.0f) return false;
    const float c = std::cos(elevationRadians);
    // This is the squared horizontal speed: 45 degrees, range 20 and gravity -10 give 100, so the
    // launch speed is 10 / cos 45 = 14.14. Elevations beyond vertical make it negative and are
    // refused.
    const float q = (range * gravityNegative) / (-2.0f * std::sin(elevationRadians) / c);
    if (q < 0.0f) return false;
    speed = std::sqrt(q) / c;
    return true;
}

bool ProjectileHelper::ComputeElevationToHitTargetWithSpeed(float heightOffset, float distanceOffset,
                                                            float gravityNegative, float speed,
                                                            bool useSmallerAngle, float& angleRadians) {
    const float g = gravityNegative;
    const float speed2 = speed * speed;
    const float discriminant =
        speed2 * speed2 + g * (2.0f * heightOffset * speed2 - g * (distanceOffset * distanceOffset));
    // Unlike the direction search, this gives no best try: the angle is set to 0, which only the
    // false result tells apart from a real level shot.
    if (discriminant < 0.0f) {
        angleRadians = 0.0f;
        return false;
    }
    const float root = std::sqrt(discriminant);
    const float denominator = -(distanceOffset * g);
    const float high = (speed2 + root) / denominator;
    const float low = (speed2 - root) / denominator;
    // Compared by value instead of relying on the sign of the denominator; atan is increasing, so
    // ordering the tangents also orders the angles.
    const float smaller = low < high ? low : high;
    const float larger = low < high ? high : low;
    angleRadians = std::atan(useSmallerAngle ? smaller : larger);
    return true;
}

}  // namespace game
