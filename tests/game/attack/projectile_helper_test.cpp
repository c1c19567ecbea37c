/*
 * Checks the ballistic formulas of ProjectileHelper, with y as up and gravity as a signed
 * acceleration, so that downward is negative. The tests hold small tables of worked values, and
 * several also feed a result back into the motion equations to see that the shot arrives where it
 * should. Outputs passed by reference mostly start at an out-of-place 7 or 99, so a helper that
 * leaves them unwritten is noticed. Helper calls use elevations in radians; the direction test
 * converts to degrees for its own comparison.
 */
#include "game/attack/projectile_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace game {
namespace {

constexpr float kG = -9.81f;
constexpr float kPi = 3.14159265f;
// Ordered comparisons with NaN are false, so passing it shows which way round a helper's check is
// written.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Compared with the whole error text, so a reworded message in the helper needs the same change
// here.
const std::string kInvalidTime = "ComputeStartVelocity called with invalid timeToTargetPosition";

// The horizontal length makes the heading drop out, and atan2 instead of a quotient gives 90 or
// -90 degrees for a vertical direction rather than a division by zero.
float ElevationDegrees(const glm::vec3& direction) {
    return std::atan2(direction.y, glm::length(glm::vec2(direction.x, direction.z))) * 57.2957795f;
}

// Height reached by a shot along `direction` at `speed` once it has covered the
// horizontal distance `d`.
float HeightAtDistance(const glm::vec3& direction, float speed, float d, float g) {
    // With a unit direction this is speed times the cosine of the elevation. It must not be zero,
    // because the next step divides by it; the caller passes arcs to targets 10 units away
    // horizontally.
    const float horizontal = speed * glm::length(glm::vec2(direction.x, direction.z));
    const float t = d / horizontal;
    return speed * direction.y * t + 0.5f * g * t * t;
}

// The tolerance is absolute and applies to each component. The round trip through two helpers
// passes a wider one, since rounding adds up.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A range R needs the speed sqrt(R * |g|) at 45 degrees. Range 20 with g -10 gives sqrt(200) =
// 14.142136, and the flight takes 20 / (14.142136 * 0.70710677) = 2.
TEST(GameProjectileHelper, SpeedForMaxFlatRangeIsThe45DegreeThrow) {
    struct Case {
        float range, g, speed, timeToLand;
    };
    const std::vector<Case> cases = {
        {10.0f, kG, 9.9045444f, 1.4278431f},
        {20.0f, -10.0f, 14.142136f, 2.0f},
        {1.0f, -1.0f, 1.0f, 1.4142135f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        float timeToLand = 0.0f;
        const float speed = ProjectileHelper::ComputeSpeedToReachMaxFlatRange(c.range, c.g, timeToLand);
        // The tolerance scales with the expected value, so large and small cases are held to the
        // same relative precision.
        EXPECT_NEAR(speed, c.speed, 1e-5f * c.speed);
        EXPECT_NEAR(timeToLand, c.timeToLand, 1e-5f * c.timeToLand);
        // The 45-degree throw at that speed lands `range` away after `timeToLand`.
        EXPECT_NEAR(speed * 0.70710677f * timeToLand, c.range, 1e-4f * c.range);
    }
}

TEST(GameProjectileHelper, SpeedForMaxFlatRangeDividesByTheSinglePrecisionCosine) {
    // Exact single-precision results; multiplying by root 2 instead is one ulp off here.
    struct Case {
        float range, speed, timeToLand;
    };
    const std::vector<Case> cases = {
        {10.0f, 9.904544830322266f, 1.4278430938720703f},
        {7.3f, 8.462447166442871f, 1.219949722290039f},
    };
    for (const Case& c : cases) {
        float timeToLand = 0.0f;
        // EXPECT_EQ allows no rounding difference, so an algebraically equal rearrangement of the
        // formula can fail here while the test above still passes.
        EXPECT_EQ(ProjectileHelper::ComputeSpeedToReachMaxFlatRange(c.range, kG, timeToLand), c.speed);
        EXPECT_EQ(timeToLand, c.timeToLand);
    }
}

// The offsets all lie 10 away horizontally and 2 up or down, so one pair of elevations serves each
// group whatever the heading. With v² = 100.04 and a drop of 2, the discriminant v⁴ - g²d² -
// 2|g|hv² is about 4311, its root 65.66, and the tangents (100.04 ± 65.66) / 98.1 give 59.37 and
// 19.32 degrees. With a rise of 2 it is negative; taking the root as zero leaves 100.04 / 98.1, or
// 45.56 degrees.
TEST(GameProjectileHelper, DirectionsGiveTheHighAndLowArcTowardsTheTarget) {
    struct Case {
        glm::vec3 start, target;
        bool reachable;
        float high, low;  // elevations in degrees
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {10, -2, 0}, true, 59.3727f, 19.3173f},
        {{0, 0, 0}, {0, -2, -10}, true, 59.3727f, 19.3173f},
        {{0, 0, 0}, {6, -2, 8}, true, 59.3727f, 19.3173f},
        {{1, 3, -2}, {7, 1, 6}, true, 59.3727f, 19.3173f},
        // Out of reach: both take the elevation of the farthest throw.
        {{0, 0, 0}, {10, 2, 0}, false, 45.5618f, 45.5618f},
        {{-5, 0, 4}, {-5, 2, -6}, false, 45.5618f, 45.5618f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target.x << "," << c.target.y << "," << c.target.z);
        float unused = 0.0f;
        // The ranged attack's speed: the max flat range over the straight distance.
        const float speed =
            ProjectileHelper::ComputeSpeedToReachMaxFlatRange(glm::length(c.target - c.start), kG, unused);
        EXPECT_NEAR(speed, 10.0021f, 1e-4f);

        // Neither zero nor of unit length, so an output left untouched fails the checks below.
        glm::vec3 high(7.0f), low(7.0f);
        EXPECT_EQ(
            ProjectileHelper::ComputeDirectionToHitTargetWithSpeed(c.start, c.target, kG, speed, high, low),
            c.reachable);
        // The yes-or-no query has to agree with the direction solver, also for targets out of
        // reach.
        EXPECT_EQ(ProjectileHelper::CanReachTargetWithSpeed(c.start, c.target, kG, speed), c.reachable);
        EXPECT_NEAR(ElevationDegrees(high), c.high, 0.01f);
        EXPECT_NEAR(ElevationDegrees(low), c.low, 0.01f);

        const glm::vec3 offset = c.target - c.start;
        // The height is dropped before normalizing, because the solver may change the elevation
        // but must keep the compass heading.
        const glm::vec3 heading = glm::normalize(glm::vec3(offset.x, 0.0f, offset.z));
        for (const glm::vec3& direction : {high, low}) {
            EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
            const glm::vec3 flat = glm::normalize(glm::vec3(direction.x, 0.0f, direction.z));
            ExpectVec(flat, heading);
            // The fallback direction for an unreachable target misses it, so only its length,
            // heading and elevation can be checked.
            if (c.reachable) {
                EXPECT_NEAR(
                    HeightAtDistance(direction, speed, glm::length(glm::vec2(offset.x, offset.z)), kG),
                    offset.y, 1e-3f);
            }
        }
    }
}

// Without a horizontal offset there is no heading, so both outputs become zero while the result
// still tells whether the height is reached. At speed 10 the comparison is 100 against 2 * 9.81 *
// 5 = 98.1, which suffices; at speed 5 it is 25, which does not. Offsets of 1e-6 and 9e-6 count as
// being on the line.
TEST(GameProjectileHelper, TargetOnTheVerticalLineGivesZeroDirections) {
    struct Case {
        glm::vec3 target;
        float speed;
        bool reachable;
    };
    const std::vector<Case> cases = {
        {{0, 5, 0}, 10.0f, true},     {{0, 5, 0}, 5.0f, false},     {{0, -5, 0}, 10.0f, true},
        {{1e-6f, 3, 0}, 10.0f, true}, {{0, 3, 9e-6f}, 10.0f, true}, {{0, 0, 0}, 10.0f, true},
        {{0, 0, 0}, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.target.x << "," << c.target.y << "," << c.target.z << " @ " << c.speed);
        glm::vec3 high(7.0f), low(7.0f);
        EXPECT_EQ(ProjectileHelper::ComputeDirectionToHitTargetWithSpeed({0, 0, 0}, c.target, kG, c.speed,
                                                                         high, low),
                  c.reachable);
        EXPECT_EQ(high, glm::vec3(0.0f));
        EXPECT_EQ(low, glm::vec3(0.0f));
    }
}

// A NaN speed makes the discriminant NaN. A check for "below zero means out of reach" lets it
// through, whereas "at least zero means in reach" would refuse it, so swapping the two forms
// changes the answer.
TEST(GameProjectileHelper, ReachTestCountsAnUnknownDiscriminantAsReachable) {
    EXPECT_TRUE(ProjectileHelper::CanReachTargetWithSpeed({0, 0, 0}, {10, 0, 0}, kG, kNaN));
    glm::vec3 high, low;
    EXPECT_TRUE(
        ProjectileHelper::ComputeDirectionToHitTargetWithSpeed({0, 0, 0}, {10, 0, 0}, kG, kNaN, high, low));
}

// Solves the height equation for the later crossing. From 0 at speed 10 with ground at 3.2, 10t -
// 5t² = 3.2 gives 0.4 and 1.6, and 1.6 is expected. Without a crossing ahead, the output is set to
// -1 instead of keeping its old value.
TEST(GameProjectileHelper, TimeToHitGround) {
    struct Case {
        float startY, vy, ground, g;
        bool hits;
        float time;
    };
    const std::vector<Case> cases = {
        {0, 10, 0, -10, true, 2.0f},      // thrown up from the ground
        {5, 0, 0, -10, true, 1.0f},       // dropped
        {0, 10, 5, -10, true, 1.0f},      // the ground at the apex
        {0, 10, 3.2f, -10, true, 1.6f},   // the later of two crossings
        {0, 10, 10, -10, false, -1.0f},   // the ground above the apex
        {-5, -20, 0, -10, false, -1.0f},  // both crossings lie in the past
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.startY << " " << c.vy << " " << c.ground);
        float time = 99.0f;
        // The x and z parts are nonzero on purpose: they must not influence the time.
        EXPECT_EQ(
            ProjectileHelper::ComputeTimeToHitGround({3, c.startY, -4}, {2, c.vy, 1}, c.ground, c.g, time),
            c.hits);
        EXPECT_NEAR(time, c.time, 1e-5f);
    }
}

TEST(GameProjectileHelper, PositionAndVelocityAhead) {
    // Height is 2 + 10 * 2 - 0.5 * 10 * 2² = 2, so the shot is back at its starting height while x
    // and z have moved in a straight line.
    ExpectVec(ProjectileHelper::ComputePositionAtTimeAhead({1, 2, 3}, {2, 10, -1}, -10.0f, 2.0f), {5, 2, 1});
    ExpectVec(ProjectileHelper::ComputePositionAtTimeAhead({1, 2, 3}, {0, 0, 0}, -10.0f, 0.5f),
              {1, 0.75f, 3});
    // The position plays no part in the velocity.
    ExpectVec(ProjectileHelper::ComputeVelocityAtTimeAhead({1, 2, 3}, {2, 10, -1}, -10.0f, 2.0f),
              {2, -10, -1});
    ExpectVec(ProjectileHelper::ComputeVelocityAtTimeAhead({-50, 9, 0}, {2, 10, -1}, -10.0f, 2.0f),
              {2, -10, -1});
}

// The velocity is offset / t, with -g * t / 2 added to y to make up for the fall. For offset (6,
// 0, 8) in 2 seconds that is (3, 0 + 10, 4).
TEST(GameProjectileHelper, VelocityToHitTargetAtTimeArrivesOnTime) {
    struct Case {
        glm::vec3 start, target;
        float t;
        glm::vec3 velocity;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {6, 0, 8}, 2.0f, {3, 10, 4}},
        {{1, 1, 1}, {1, 6, 1}, 1.0f, {0, 10, 0}},  // straight up: no horizontal part
        {{0, 2, 0}, {-4, 0, 0}, 0.5f, {-8, -1.5f, 0}},
    };
    for (const Case& c : cases) {
        eng::log::Capture log;
        const glm::vec3 v =
            ProjectileHelper::ComputeVelocityToHitTargetAtTime(c.start, c.target, -10.0f, c.t);
        ExpectVec(v, c.velocity);
        // Feeding the velocity back through the position helper must end at the target, which ties
        // the two formulas together.
        ExpectVec(ProjectileHelper::ComputePositionAtTimeAhead(c.start, v, -10.0f, c.t), c.target, 1e-4f);
        EXPECT_TRUE(log.Lines().empty());
    }
}

// A bad time is reported but does not stop the calculation: with t = -1 the y part is 0 / -1 -
// (-10 * -1) / 2 = -5.
TEST(GameProjectileHelper, NonPositiveTimeIsLoggedAndComputedOn) {
    {
        eng::log::Capture log;
        const glm::vec3 v =
            ProjectileHelper::ComputeVelocityToHitTargetAtTime({0, 0, 0}, {6, 0, 8}, -10.0f, -1.0f);
        ExpectVec(v, {-6, -5, -8});
        EXPECT_EQ(log.Texts(eng::log::Level::Error), std::vector<std::string>{kInvalidTime});
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    // Zero makes the division yield infinities or NaN, so only the log is checked. NaN must be
    // reported too, which a plain "t <= 0" check would miss because that comparison is false.
    for (const float t : {0.0f, -0.0f, kNaN}) {
        eng::log::Capture log;
        ProjectileHelper::ComputeVelocityToHitTargetAtTime({0, 0, 0}, {6, 0, 8}, -10.0f, t);
        EXPECT_EQ(log.Texts(eng::log::Level::Error), std::vector<std::string>{kInvalidTime});
    }
}

// The position advances first, then gravity changes the velocity. In the second case y is 2 + 5 *
// 0.5 = 4.5; updating the velocity first would make it 0 and leave y at 2.
TEST(GameProjectileHelper, UpdateProjectileIsOneEulerStep) {
    struct Case {
        glm::vec3 position, velocity;
        float g, dt;
        glm::vec3 nextPosition, nextVelocity;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {1, 0, 0}, -10.0f, 0.1f, {0.1f, 0, 0}, {1, -1, 0}},
        // The step moves with the velocity from before gravity acted.
        {{1, 2, 3}, {0, 5, -2}, -10.0f, 0.5f, {1, 4.5f, 2}, {0, 0, -2}},
    };
    for (const Case& c : cases) {
        glm::vec3 position = c.position, velocity = c.velocity;
        ProjectileHelper::UpdateProjectile(position, velocity, c.g, c.dt);
        ExpectVec(position, c.nextPosition);
        ExpectVec(velocity, c.nextVelocity);
    }
}

// Solves the trajectory for g: 2 * (height - distance * tan) * speed² * cos² / distance². The
// second case gives 2 * (0 - 5) * 100 * 0.8 / 100 = -8.
TEST(GameProjectileHelper, GravityForSpeedAndElevation) {
    struct Case {
        float distance, height, elevation, speed, gravity;
    };
    const std::vector<Case> cases = {
        {10, 0, kPi / 4, 9.9045444f, -9.81f},
        {10, 0, std::atan(0.5f), 10, -8.0f},  // cos² 0.8, rise 5
        {10, -5, kPi / 4, 10, -15.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ProjectileHelper::ComputeGravityToReachTargetWithSpeedAndElevation(c.distance, c.height,
                                                                                       c.elevation, c.speed),
                    c.gravity, 1e-4f);
    }
}

// The launch line must pass above the target, as gravity can only bend the path down from it. For
// 10 across and 5 up at 45 degrees, speed² is 9.81 * 100 / (2 * 0.5 * (10 - 5)) = 196.2, hence
// 14.007. An unreachable target sets the speed to 0.
TEST(GameProjectileHelper, SpeedToReachTargetWithElevation) {
    // This float lies slightly above the true right angle, so its cosine is tiny and negative
    // rather than zero, and an exact comparison with zero would not recognize it.
    const float up = kPi / 2;  // rounds to the single-precision right angle
    struct Case {
        glm::vec3 target;
        float elevation, g;
        bool reachable;
        float speed;
    };
    const std::vector<Case> cases = {
        {{10, 0, 0}, kPi / 4, kG, true, 9.9045444f},
        {{6, 5, 8}, kPi / 4, kG, true, 14.007141f},
        {{10, 11, 0}, kPi / 4, kG, false, 0.0f},  // above the launch line
        {{10, 0, 0}, -0.2f, kG, false, 0.0f},     // a downward shot never climbs back
        {{10, -5, 0}, -0.2f, kG, true, 13.10611f},
        // Straight up: only targets on the vertical line, at the speed that peaks there.
        {{0, 5, 0}, up, -10.0f, true, 10.0f},
        {{0, -5, 0}, up, -10.0f, true, 0.0f},
        {{0, 0, 0}, up, -10.0f, true, 0.0f},
        {{1, 5, 0}, up, -10.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.target.x << "," << c.target.y << "," << c.target.z << " e " << c.elevation);
        // A start away from the origin shows that only the offset to the target counts.
        const glm::vec3 start(2, 1, -3);
        float speed = 99.0f;
        EXPECT_EQ(ProjectileHelper::ComputeSpeedToReachTargetWithElevation(start, start + c.target,
                                                                           c.elevation, c.g, speed),
                  c.reachable);
        // Adding 1 keeps a usable tolerance where the expected speed is 0.
        EXPECT_NEAR(speed, c.speed, 1e-4f * (1 + c.speed));
    }
}

// On level ground speed² is range * |g| / sin(2 * elevation): 100 / 0.8660 = 115.47 for 30
// degrees, hence 10.7457. A zero elevation would divide by zero, and a negative elevation or range
// has no forward landing point, so these return false with speed 0.
TEST(GameProjectileHelper, SpeedToReachFlatRangeWithElevation) {
    struct Case {
        float elevation, range, g;
        bool reachable;
        float speed;
    };
    const std::vector<Case> cases = {
        {kPi / 4, 10, kG, true, 9.9045444f}, {kPi / 6, 10, -10.0f, true, 10.745699f},
        {0.0f, 10, kG, false, 0.0f},         {-0.3f, 10, kG, false, 0.0f},
        {kPi / 4, -10, kG, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elevation << " " << c.range);
        float speed = 99.0f;
        EXPECT_EQ(
            ProjectileHelper::ComputeSpeedToReachFlatRangeWithElevation(c.elevation, c.range, c.g, speed),
            c.reachable);
        EXPECT_NEAR(speed, c.speed, 1e-5f * (1 + c.speed));
    }
}

// These are the two arcs of the direction test in radians: 0.33715 is 19.32 degrees and 1.03625 is
// 59.37. Out of reach the angle becomes 0 here, not the elevation of the farthest throw.
TEST(GameProjectileHelper, ElevationToHitTargetWithSpeed) {
    struct Case {
        float height;
        bool smaller, reachable;
        float angle;
    };
    const std::vector<Case> cases = {
        {-2, true, true, 0.33715089f},
        {-2, false, true, 1.0362499f},
        {2, true, false, 0.0f},
        {2, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " smaller " << c.smaller);
        float angle = 99.0f;
        EXPECT_EQ(ProjectileHelper::ComputeElevationToHitTargetWithSpeed(c.height, 10, kG, 10.002138f,
                                                                         c.smaller, angle),
                  c.reachable);
        EXPECT_NEAR(angle, c.angle, 1e-5f);
    }
}

}  // namespace
}  // namespace game
