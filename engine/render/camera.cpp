/*
 * Chooses which camera steers the view and writes the result to the main camera once per frame.
 * Cameras register with the world's CameraRig when created, and the rig holds them by handle,
 * dropping dead ones when it next picks. Its Update picks the live virtual camera, asks it for a
 * pose, blends if the winner changed, adds shake and writes the main camera's transform and field
 * of view. Stamps from one counter in the rig settle equal priorities. The screen and matrix
 * methods pass the camera's pose, lens or viewport to free functions.
 */
#include "engine/render/camera.h"

#include "engine/assets/fields.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace eng::render {

void Viewport::SetSize(float width, float height) {
    // A refused size leaves the previous one in force.
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0f || height <= 0.0f) {
        log::Error("viewport size {} x {} refused: both sides must be positive numbers", width, height);
        return;
    }
    size_ = {width, height};
}

// ---------------------------------------------------------------------------
// Camera

Camera* Camera::Main(World& world) {
    return world.GetModule<CameraRig>().MainCamera();
}

void Camera::OnCreated() {
    GetWorld().GetModule<CameraRig>().Register(*this);
}

Pose Camera::GetPose() const {
    return {GetTransform().Position(), GetTransform().Rotation()};
}

ViewportSize Camera::Viewport() const {
    // The render:: prefix is needed because this method's own name hides the Viewport type inside
    // the class; the same holds for the free functions called below.
    return GetWorld().GetModule<render::Viewport>().Size();
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    return render::ScreenPointToRay(GetPose(), GetLens(), Viewport(), screenPoint);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return render::WorldToScreen(GetPose(), GetLens(), Viewport(), world);
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return render::ScreenToWorld(GetPose(), GetLens(), Viewport(), screen);
}

glm::mat4 Camera::ViewMatrix() const {
    return render::ViewMatrix(GetPose());
}

glm::mat4 Camera::ProjectionMatrix() const {
    return render::ProjectionMatrix(GetLens(), Viewport().Aspect());
}

void Camera::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClip", nearClip);
    v.Field("farClip", farClip);
    v.Field("blendTime", blendTime);
}

// ---------------------------------------------------------------------------
// Virtual cameras

void VirtualCamera::SetPriority(int value) {
    priority = value;
    stamp_ = GetWorld().GetModule<CameraRig>().NextStamp();
}

bool VirtualCamera::IsLive() const {
    return GetWorld().GetModule<CameraRig>().Live() == this;
}

Pose VirtualCamera::ComputePose() {
    return {GetTransform().Position(), GetTransform().Rotation()};
}

void VirtualCamera::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("priority", priority);
    v.Field("fieldOfView", fieldOfView);
}

void VirtualCamera::OnCreated() {
    auto& rig = GetWorld().GetModule<CameraRig>();
    rig.Register(*this);
    stamp_ = rig.NextStamp();
}

void VirtualCamera::OnEnabledChanged() {
    // Only becoming active takes a new stamp, so a re-enabled camera wins ties against equals;
    // disabling leaves the stamp alone.
    if (IsActiveAndEnabled()) stamp_ = GetWorld().GetModule<CameraRig>().NextStamp();
}

// Moves its own transform first, then lets the base report it. With the target at (5, 0, 0) and
// the default offset the camera sits at (5, 10, -10). If the target is gone, the last transform
// stands. The rig calls this just for the live camera, so a waiting one does not follow.
Pose FollowCamera::ComputePose() {
    if (SceneObject* t = target.Get()) {
        const glm::vec3 at = t->GetTransform().Position();
        const glm::vec3 position = at + offset;
        const glm::quat rotation = lookAtTarget ? LookRotation(at - position) : GetTransform().Rotation();
        GetTransform().SetPositionAndRotation(position, rotation);
    }
    return VirtualCamera::ComputePose();
}

void FollowCamera::Describe(FieldVisitor& v) {
    VirtualCamera::Describe(v);
    v.Field("target", target);
    v.Field("offset", offset);
    v.Field("lookAtTarget", lookAtTarget);
}

// ---------------------------------------------------------------------------
// The rig

CameraRig::CameraRig(World& world) : world_(&world) {
    // The callback captures this, so the rig must stay at one address; its move constructor is
    // deleted for that reason.
    system_ = world.AddSystem(FrameStage::LateUpdate, 300, [this](float dt) { Update(dt); });
}

void CameraRig::Register(VirtualCamera& camera) {
    for (const auto& c : cameras_)
        if (c.Get() == &camera) return;
    cameras_.emplace_back(&camera);
}

void CameraRig::Register(Camera& camera) {
    for (const auto& c : mains_)
        if (c.Get() == &camera) return;
    // Objects authored inactive are created late: keep creation order.
    auto at = std::find_if(mains_.begin(), mains_.end(),
                           [&](const Handle<Camera>& c) { return c.Get() && c->Id() > camera.Id(); });
    // Goes before the first living camera with a higher id: with ids 3 and 7 present, 5 lands
    // between them. MainCamera relies on this order.
    mains_.insert(at, Handle<Camera>(&camera));
}

// Dead handles are erased first, so the loop can dereference without a check. A tagged camera
// returns at once, even after an untagged one; the first usable camera is the fallback.
Camera* CameraRig::MainCamera() {
    std::erase_if(mains_, [](const Handle<Camera>& c) { return !c; });
    Camera* first = nullptr;
    for (const auto& handle : mains_) {
        Camera* c = handle.Get();
        if (!c->IsActiveAndEnabled()) continue;
        if (c->Object().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

// With priorities 10 and 10 and stamps 4 and 9, the second wins; a camera of priority 20 beats
// both whatever its stamp.
VirtualCamera* CameraRig::PickLive() {
    std::erase_if(cameras_, [](const Handle<VirtualCamera>& c) { return !c; });
    VirtualCamera* best = nullptr;
    for (const auto& handle : cameras_) {
        VirtualCamera* c = handle.Get();
        if (!c->IsActiveAndEnabled()) continue;
        if (!best || c->Priority() > best->Priority() ||
            (c->Priority() == best->Priority() && c->PriorityStamp() > best->PriorityStamp()))
            best = c;
    }
    return best;
}

VirtualCamera* CameraRig::Live() {
    return PickLive();
}

// Shakes add up rather than replace each other. The duration must be above zero because Update
// divides by it.
void CameraRig::Shake(float amplitude, float duration, float frequency) {
    if (!std::isfinite(amplitude) || !std::isfinite(duration) || !std::isfinite(frequency) ||
        duration <= 0.0f) {
        log::Error("camera shake refused: amplitude {}, duration {}, frequency {}", amplitude, duration,
                   frequency);
        return;
    }
    shakes_.push_back({amplitude, duration, frequency, 0.0f});
}

// Removes last frame's shake so it does not build up in the transform. The exact comparison works
// because written_ was read back from that same transform.
Pose CameraRig::UnshakenPose(const Camera& main) const {
    Pose pose = main.GetPose();
    // Exactly where it was before the shake, unless someone moved it since.
    if (shakenCamera_.Get() == &main && pose.position == written_) pose.position = unshaken_;
    return pose;
}

void CameraRig::Update(float dt) {
    Camera* main = Camera::Main(*world_);
    VirtualCamera* live = PickLive();
    // A destroyed live camera makes its handle null, which would equal a null winner; hadLive_
    // catches that case.
    const bool changed = live != live_.Get() || (!live && hadLive_);
    if (changed) {
        // The old name comes from the saved string, as the old camera may no longer exist.
        changes_.Add({world_->GetTime().FrameCount(), world_->GetTime().Time(), liveName_,
                      live ? live->Object().Name() : std::string()});
        blending_ = false;
        // Blending needs a previous live camera, so the first one cuts straight in. A blend time
        // of zero also cuts, which keeps the division by blendDuration_ valid.
        if (main && live && hadLive_ && main->blendTime > 0.0f) {
            blending_ = true;
            blendElapsed_ = 0.0f;
            blendDuration_ = main->blendTime;
            // Starts from where the main camera is now, so a change in mid-blend continues without
            // a jump.
            blendFrom_ = UnshakenPose(*main);
            blendFromFov_ = main->fieldOfView;
        }
        live_ = Handle<VirtualCamera>(live);
        liveName_ = live ? live->Object().Name() : std::string();
        hadLive_ = live != nullptr;
        // Emitted after the rig's state has switched, so listeners see the new blend state.
        liveChanged_.Emit(live);
    }
    if (!main) {
        // Shakes still run out.
        for (auto& sh : shakes_) sh.elapsed += dt;
        std::erase_if(shakes_, [](const ShakeState& sh) { return sh.elapsed >= sh.duration; });
        return;
    }

    Pose pose = UnshakenPose(*main);
    float fov = main->fieldOfView;
    if (live) {
        const Pose target = live->ComputePose();
        if (blending_) {
            blendElapsed_ += dt;
            const float t = std::min(1.0f, blendElapsed_ / blendDuration_);
            // Eases in and out: 0.125 s into a 0.5 s blend, t is 0.25 and eased about 0.156, so a
            // field of view going from 60 to 40 stands at about 56.9.
            const float eased = t * t * (3.0f - 2.0f * t);
            pose = Blend(blendFrom_, target, eased);
            fov = blendFromFov_ + (live->FieldOfView() - blendFromFov_) * eased;
            if (t >= 1.0f) blending_ = false;
        } else {
            pose = target;
            fov = live->FieldOfView();
        }
    }

    glm::vec3 shake(0.0f);
    const glm::vec3 right = pose.rotation * kRight;
    const glm::vec3 up = pose.rotation * kUp;
    for (auto& s : shakes_) {
        s.elapsed += dt;
        // An expired shake adds nothing, so fade stays above zero; it is erased after the loop.
        if (s.elapsed >= s.duration) continue;
        const float fade = 1.0f - s.elapsed / s.duration;
        const float phase = glm::two_pi<float>() * s.frequency * s.elapsed;
        // The vertical wave has its own rate and offset, so the motion is not one straight
        // diagonal. At a quarter of its duration a shake of amplitude 2 is scaled by 1.5.
        shake += (right * std::sin(phase) + up * std::sin(phase * 0.7f + 1.3f)) * (s.amplitude * fade);
    }
    std::erase_if(shakes_, [](const ShakeState& s) { return s.elapsed >= s.duration; });

    // Unchanged poses are not written, so the transform's version stays put.
    const Pose now = main->GetPose();
    if (now.position != pose.position + shake || now.rotation != pose.rotation)
        main->GetTransform().SetPositionAndRotation(pose.position + shake, pose.rotation);
    main->fieldOfView = fov;
    unshaken_ = pose.position;
    // Read back rather than computed, so next frame's equality test holds even if the transform
    // rounds what it stores.
    written_ = main->GetTransform().Position();
    shakenCamera_ = Handle<Camera>(main);
}

}  // namespace eng::render
