#pragma once
// Perspective camera maths on plain values, shared by the Camera component,
// input's finger rays and the window's matrices. World: y up, x right, +z
// forward; the camera looks along its +z. Screen points are pixels with the
// origin at the bottom left and y up.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng::render {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Lens {
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

struct ViewportSize {
    float width = 1080.0f;
    float height = 1920.0f;
    float Aspect() const { return height > 0.0f && width > 0.0f ? width / height : 1.0f; }
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 At(float distance) const { return origin + direction * distance; }
};

// The ray through a screen point; it starts on the near plane.
Ray ScreenPointToRay(const Pose& pose, const Lens& lens, ViewportSize viewport, glm::vec2 screenPoint);
// Pixels (x, y) and the depth along the camera's forward axis (z, world
// units; negative behind the camera).
glm::vec3 WorldToScreen(const Pose& pose, const Lens& lens, ViewportSize viewport, glm::vec3 world);
// The inverse of WorldToScreen: z is the depth along forward.
glm::vec3 ScreenToWorld(const Pose& pose, const Lens& lens, ViewportSize viewport, glm::vec3 screen);

// For drawing: world to view, and view to clip space (x right, y up, depth
// -1..1 between near and far), consistent with WorldToScreen.
glm::mat4 ViewMatrix(const Pose& pose);
glm::mat4 ProjectionMatrix(const Lens& lens, float aspect);

// Position lerp and rotation slerp (shortest way).
Pose Blend(const Pose& from, const Pose& to, float t);

}  // namespace eng::render
