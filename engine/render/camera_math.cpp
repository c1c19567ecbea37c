/*
 * Converts between screen pixels, world points and clip space for a camera given as plain values.
 * Picking and projection share the same half extents, so ScreenToWorld undoes WorldToScreen for a
 * non-empty viewport and a non-zero depth. The functions hold no state and expect unit rotations.
 */
#include "engine/render/camera_math.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace eng::render {

namespace {
// Half extents of the image plane at distance 1.
glm::vec2 HalfPlane(const Lens& lens, ViewportSize viewport) {
    // At 60 degrees ty is tan(30), about 0.577; a 1080 by 1920 viewport then gives x about 0.325.
    const float ty = std::tan(glm::radians(lens.fieldOfView) * 0.5f);
    return {ty * viewport.Aspect(), ty};
}

glm::vec2 ToNdc(ViewportSize viewport, glm::vec2 p) {
    const float w = viewport.width > 0.0f ? viewport.width : 1.0f;
    const float h = viewport.height > 0.0f ? viewport.height : 1.0f;
    // Pixel 270 of 1080 gives 0.25 * 2 - 1 = -0.5.
    return {p.x / w * 2.0f - 1.0f, p.y / h * 2.0f - 1.0f};
}
}  // namespace

Ray ScreenPointToRay(const Pose& pose, const Lens& lens, ViewportSize viewport, glm::vec2 screenPoint) {
    const glm::vec2 ndc = ToNdc(viewport, screenPoint);
    const glm::vec2 half = HalfPlane(lens, viewport);
    const glm::vec3 local(ndc.x * half.x, ndc.y * half.y, 1.0f);
    Ray ray;
    // Since local.z is 1, scaling by nearClip lands on the near plane itself, off-centre points
    // included.
    ray.origin = pose.position + pose.rotation * (local * lens.nearClip);
    ray.direction = glm::normalize(pose.rotation * local);
    return ray;
}

glm::vec3 WorldToScreen(const Pose& pose, const Lens& lens, ViewportSize viewport, glm::vec3 world) {
    const glm::vec3 local = glm::inverse(pose.rotation) * (world - pose.position);
    const glm::vec2 half = HalfPlane(lens, viewport);
    // Avoids dividing by zero for points level with the camera. Points behind it pass through,
    // with x and y mirrored by the negative depth.
    if (local.z == 0.0f) return {0.0f, 0.0f, 0.0f};
    const glm::vec2 ndc(local.x / (local.z * half.x), local.y / (local.z * half.y));
    return {(ndc.x + 1.0f) * 0.5f * viewport.width, (ndc.y + 1.0f) * 0.5f * viewport.height, local.z};
}

glm::vec3 ScreenToWorld(const Pose& pose, const Lens& lens, ViewportSize viewport, glm::vec3 screen) {
    const glm::vec2 ndc = ToNdc(viewport, {screen.x, screen.y});
    const glm::vec2 half = HalfPlane(lens, viewport);
    const glm::vec3 local(ndc.x * half.x * screen.z, ndc.y * half.y * screen.z, screen.z);
    return pose.position + pose.rotation * local;
}

glm::mat4 ViewMatrix(const Pose& pose) {
    // Camera space keeps +z forward (left-handed), like the world.
    const glm::mat4 rotation = glm::mat4_cast(glm::inverse(pose.rotation));
    // Translation applies first, then the inverse rotation, as in WorldToScreen.
    return rotation * glm::translate(glm::mat4(1.0f), -pose.position);
}

glm::mat4 ProjectionMatrix(const Lens& lens, float aspect) {
    return glm::perspectiveLH_NO(glm::radians(lens.fieldOfView), aspect, lens.nearClip, lens.farClip);
}

Pose Blend(const Pose& from, const Pose& to, float t) {
    Pose out;
    out.position = from.position + (to.position - from.position) * t;
    // t isn't clamped here, so values outside 0 to 1 extrapolate.
    out.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, t));
    return out;
}

}  // namespace eng::render
