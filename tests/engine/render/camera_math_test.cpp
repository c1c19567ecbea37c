#include "engine/render/camera_math.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

namespace {

using namespace eng::render;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// 90 degrees vertical, 2:1 screen: the image plane at distance 1 spans x in
// [-2, 2] and y in [-1, 1].
const Lens kLens{90.0f, 0.5f, 100.0f};
const ViewportSize kScreen{200.0f, 100.0f};

TEST(RenderCameraMath, RaysThroughCentreAndCorners) {
    struct Case {
        glm::vec2 screen;
        glm::vec3 local;  // unnormalised direction in camera space
    };
    const Case cases[] = {
        {{100, 50}, {0, 0, 1}}, {{0, 0}, {-2, -1, 1}},  {{200, 100}, {2, 1, 1}},
        {{0, 100}, {-2, 1, 1}}, {{200, 0}, {2, -1, 1}}, {{150, 50}, {1, 0, 1}},
    };
    const Pose poses[] = {
        {{0, 0, 0}, glm::quat(1, 0, 0, 0)},
        // Standing at (1, 2, 3), turned to look along +x.
        {{1, 2, 3}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))},
    };
    for (const Pose& pose : poses)
        for (const Case& c : cases) {
            const Ray ray = ScreenPointToRay(pose, kLens, kScreen, c.screen);
            ExpectNear(ray.direction, pose.rotation * glm::normalize(c.local));
            ExpectNear(ray.origin, pose.position + pose.rotation * (c.local * kLens.nearClip));
        }
    // Turned to +x, the centre ray runs along +x.
    ExpectNear(ScreenPointToRay(poses[1], kLens, kScreen, {100, 50}).direction, {1, 0, 0});
}

TEST(RenderCameraMath, WorldToScreenRoundTripsAndMatchesTheMatrices) {
    const Pose pose{{0, 10, -10}, glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0))};
    // Looking down at 45 degrees, the origin sits on the screen centre.
    ExpectNear(WorldToScreen(pose, kLens, kScreen, {0, 0, 0}), {100, 50, std::sqrt(200.0f)});

    const glm::mat4 viewProjection = ProjectionMatrix(kLens, kScreen.Aspect()) * ViewMatrix(pose);
    const glm::vec3 points[] = {{0, 0, 0}, {3, 1, 2}, {-4, 0, 5}, {0.5f, 8, -3}};
    for (const glm::vec3& p : points) {
        const glm::vec3 screen = WorldToScreen(pose, kLens, kScreen, p);
        ASSERT_GT(screen.z, 0.0f);
        ExpectNear(ScreenToWorld(pose, kLens, kScreen, screen), p);
        // The ray through the pixel passes through the point.
        const Ray ray = ScreenPointToRay(pose, kLens, kScreen, {screen.x, screen.y});
        const float along = glm::dot(p - ray.origin, ray.direction);
        ExpectNear(ray.At(along), p);
        // The drawing matrices put the point on the same pixel.
        const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
        EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * kScreen.width, screen.x, 1e-2f);
        EXPECT_NEAR((clip.y / clip.w + 1.0f) * 0.5f * kScreen.height, screen.y, 1e-2f);
    }
    // Depth maps near to -1 and far to +1.
    for (auto [distance, depth] : {std::pair{kLens.nearClip, -1.0f}, std::pair{kLens.farClip, 1.0f}}) {
        const glm::vec4 clip =
            viewProjection * glm::vec4(pose.position + pose.rotation * glm::vec3(0, 0, distance), 1);
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f);
    }
    EXPECT_LT(WorldToScreen(pose, kLens, kScreen, {0, 20, -20}).z, 0.0f);  // behind
}

TEST(RenderCameraMath, BlendTakesTheShortWay) {
    const Pose a{{0, 0, 0}, glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 1, 0))};
    const Pose b{{10, 0, 0}, glm::angleAxis(glm::radians(-170.0f), glm::vec3(0, 1, 0))};
    const Pose mid = Blend(a, b, 0.5f);
    ExpectNear(mid.position, {5, 0, 0});
    ExpectNear(mid.rotation * glm::vec3(0, 0, 1), {0, 0, -1});
    ExpectNear(Blend(a, b, 1.0f).rotation * glm::vec3(0, 0, 1), b.rotation * glm::vec3(0, 0, 1));
}

}  // namespace
