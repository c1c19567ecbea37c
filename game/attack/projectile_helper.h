#pragma once
// Ballistic formulas for shots under constant gravity. Gravity is always the
// vertical component of world gravity, so it is negative. Every value is a
// single-precision float computed in a fixed order, so results reproduce
// exactly from run to run.

#include <glm/glm.hpp>

namespace game {

class ProjectileHelper {
  public:
    ProjectileHelper() = delete;

    /// Launch speed whose 45-degree throw lands `range` away on flat ground;
    /// `timeToLand` is that throw's flight time in seconds.
    static float ComputeSpeedToReachMaxFlatRange(float range, float gravity_negative, float& timeToLand);

    /// The high (`direction1`) and low (`direction2`) launch directions towards
    /// the target at `speed`. When the target is out of reach both take the
    /// elevation of the best try and the result is false. Both are zero when
    /// the target lies straight above or below the start.
    static bool ComputeDirectionToHitTargetWithSpeed(const glm::vec3& startPosition,
                                                     const glm::vec3& targetPosition, float gravity_negative,
                                                     float speed, glm::vec3& direction1,
                                                     glm::vec3& direction2);

    static bool CanReachTargetWithSpeed(const glm::vec3& startPosition, const glm::vec3& targetPosition,
                                        float gravity_negative, float speed);

    /// Time until a projectile falls through `groundLevel`; false and -1 when
    /// it never does.
    static bool ComputeTimeToHitGround(const glm::vec3& startPosition, const glm::vec3& velocity,
                                       float groundLevel, float gravity_negative, float& timeToHit);

    static glm::vec3 ComputePositionAtTimeAhead(const glm::vec3& currentPosition, const glm::vec3& velocity,
                                                float gravity_negative, float timeAhead);

    static glm::vec3 ComputeVelocityAtTimeAhead(const glm::vec3& currentPosition,
                                                const glm::vec3& currentVelocity, float gravity_negative,
                                                float timeAhead);

    /// Launch velocity that reaches the target after exactly that time. A time
    /// that is not above 0 is logged as an error and computed on.
    static glm::vec3 ComputeVelocityToHitTargetAtTime(const glm::vec3& startPosition,
                                                      const glm::vec3& targetPosition, float gravity_negative,
                                                      float timeToTargetPosition);

    /// One explicit Euler step: the position moves with the velocity before gravity acts.
    static void UpdateProjectile(glm::vec3& currentPosition, glm::vec3& currentVelocity,
                                 float gravity_negative, float deltaTime);

    static float ComputeGravityToReachTargetWithSpeedAndElevation(float distanceOffset, float heightOffset,
                                                                  float elevationRadians, float speed);

    static bool ComputeSpeedToReachTargetWithElevation(const glm::vec3& startPosition,
                                                       const glm::vec3& targetPosition,
                                                       float elevationRadians, float gravity_negative,
                                                       float& outSpeed);

    static bool ComputeSpeedToReachFlatRangeWithElevation(float elevationRadians, float range,
                                                          float gravityNegative, float& speed);

    /// The smaller or larger elevation (radians) that reaches the offset at `speed`.
    static bool ComputeElevationToHitTargetWithSpeed(float heightOffset, float distanceOffset,
                                                     float gravityNegative, float speed, bool useSmallerAngle,
                                                     float& angleRadians);
};

}  // namespace game
