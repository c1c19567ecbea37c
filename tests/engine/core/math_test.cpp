#include <gtest/gtest.h>

#include "engine/core/math.h"

namespace eng {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(CoreMath, YawPitchRollCompose) {
    // Yaw turns forward to the right, positive pitch looks down.
    ExpectNear(FromEuler({0, 90, 0}) * kForward, kRight);
    ExpectNear(FromEuler({90, 0, 0}) * kForward, {0, -1, 0});
    // Roll is applied first, then pitch, then yaw.
    const glm::quat q = FromEuler({30, 40, 50});
    const glm::quat expected = AngleAxis(40, kUp) * AngleAxis(30, kRight) * AngleAxis(50, kForward);
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-6f);
}

struct YawCase {
    glm::vec3 euler;
    float yaw;
};

TEST(CoreMath, YawIsExtractedInYawPitchRollOrder) {
    for (const YawCase& c : {YawCase{{0, 0, 0}, 0},
                             YawCase{{0, 90, 0}, 90},
                             YawCase{{0, -135, 0}, -135},
                             YawCase{{0, 180, 0}, 180},
                             YawCase{{0, 270, 0}, -90},
                             // glm's own extraction would mix these up with pitch and roll.
                             YawCase{{60, 120, 0}, 120},
                             YawCase{{-80, 30, 170}, 30},
                             YawCase{{45, -100, -30}, -100}}) {
        EXPECT_NEAR(YawDegrees(FromEuler(c.euler)), c.yaw, 1e-3f)
            << "euler " << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }
}

TEST(CoreMath, EulerRoundTrips) {
    for (glm::vec3 e : {glm::vec3{10, 20, 30}, glm::vec3{-45, 170, -90}, glm::vec3{89, -10, 5}}) {
        ExpectNear(ToEuler(FromEuler(e)), e, 2e-2f);
    }
    // Straight down and close to it: the angles may differ but always rebuild
    // the same rotation (straight down, the roll is folded into the yaw).
    for (glm::vec3 e : {glm::vec3{90, 30, 20}, glm::vec3{-90, 10, 0}, glm::vec3{89.99f, 30, 20},
                        glm::vec3{-89.9f, -60, 120}}) {
        const glm::quat q = FromEuler(e);
        const glm::quat back = FromEuler(ToEuler(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-6f) << e.x << " " << e.y << " " << e.z;
    }
    ExpectNear(ToEuler(FromEuler({90, 30, 20})), {90, 10, 0}, 1e-3f);
}

TEST(CoreMath, LookRotation) {
    const glm::quat id = LookRotation({0, 0, 0});
    EXPECT_EQ(id, kIdentityRotation);
    ExpectNear(LookRotation({3, 0, 0}) * kForward, kRight);
    ExpectNear(LookRotation({3, 0, 0}) * kUp, kUp);
    EXPECT_NEAR(YawDegrees(LookRotation({-1, 0, -1})), -135.0f, 1e-3f);
    // Along up: another up is picked, giving a pure pitch.
    for (glm::vec3 f : {glm::vec3{0, 1, 0}, glm::vec3{0, -2, 0}}) {
        const glm::quat q = LookRotation(f);
        ExpectNear(q * kForward, glm::normalize(f));
        ExpectNear(q * kRight, kRight);
        EXPECT_FALSE(std::isnan(q.w));
    }
    ExpectNear(LookRotation({1, 0, 0}, {1, 0, 0}) * kForward, kRight);
}

TEST(CoreMath, WrapDegrees) {
    EXPECT_EQ(WrapDegrees(190.0f), -170.0f);
    EXPECT_EQ(WrapDegrees(-180.0f), 180.0f);
    EXPECT_EQ(WrapDegrees(720.0f), 0.0f);
    EXPECT_NEAR(SignedYawBetween(kForward, kRight), 90.0f, 1e-4f);
}

}  // namespace
}  // namespace eng
