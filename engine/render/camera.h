#pragma once
// The main camera and the virtual cameras that steer it.
//
// Virtual cameras compete by priority: the highest live one wins; on a tie
// the one that got its priority most recently (set, enabled or created) wins.
// Each frame the camera rig (a late system, order 300) moves the main camera
// to the winner's pose, blending over the main camera's blend time whenever
// the winner changes.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/render/camera_math.h"
#include "engine/render/recorder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace eng::render {

// The drawable area in pixels, per world. The screen module (or the host)
// sets it; cameras read their aspect from it.
class Viewport {
  public:
    ViewportSize Size() const { return size_; }
    // Non-finite or non-positive sizes are refused with an error.
    void SetSize(float width, float height);

  private:
    ViewportSize size_;
};

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float blendTime = 0.5f;  // seconds to blend to a newly live virtual camera

    // The main camera: the first (in creation order) active, enabled camera
    // tagged "MainCamera", else the first active, enabled camera; null when
    // there is none.
    static Camera* Main(World& world);

    Pose GetPose() const;
    Lens GetLens() const { return {fieldOfView, nearClip, farClip}; }
    ViewportSize Viewport() const;

    Ray ScreenPointToRay(glm::vec2 screenPoint) const;
    // Pixels and depth along the camera's forward axis.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
};

class VirtualCamera : public Component {
  public:
    int Priority() const { return priority; }
    // Setting a priority (even the same one) makes this camera the most
    // recent holder of it.
    void SetPriority(int value);
    uint64_t PriorityStamp() const { return stamp_; }
    bool IsLive() const;

    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float degrees) { fieldOfView = degrees; }

    // Where the main camera should be; a fixed camera is its own transform.
    virtual Pose ComputePose();

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabledChanged() override;

  protected:
    int priority = 10;
    float fieldOfView = 60.0f;

  private:
    uint64_t stamp_ = 0;
};

// A camera that stays where it is authored (the base's behaviour, named for
// scenes).
class FixedCamera : public VirtualCamera {};

// Sits at the target's position plus a world offset and, unless told
// otherwise, looks at the target. With no target it stays where it is.
class FollowCamera : public VirtualCamera {
  public:
    Handle<SceneObject> target;
    glm::vec3 offset{0.0f, 10.0f, -10.0f};
    bool lookAtTarget = true;

    Pose ComputePose() override;
    void Describe(FieldVisitor& v) override;
};

struct LiveChange {
    int64_t frame = 0;
    double time = 0.0;
    std::string from;  // object names; empty for none
    std::string to;
};

// Per world; runs as the late system at order 300.
class CameraRig {
  public:
    explicit CameraRig(World& world);
    CameraRig(CameraRig&&) = delete;

    // The virtual camera that steers the main camera now (null for none).
    VirtualCamera* Live();
    bool IsBlending() const { return blending_; }
    // Every change of the live camera, in order.
    const Recorder<LiveChange>& LiveChanges() const { return changes_; }
    Recorder<LiveChange>& LiveChanges() { return changes_; }
    Signal<VirtualCamera*>& LiveChanged() { return liveChanged_; }

    // Shakes the main camera in its view plane, fading out over the duration.
    void Shake(float amplitude, float duration, float frequency = 25.0f);
    bool IsShaking() const { return !shakes_.empty(); }

    void Update(float dt);

    // For virtual cameras.
    uint64_t NextStamp() { return ++lastStamp_; }
    void Register(VirtualCamera& camera);
    void Register(Camera& camera);
    Camera* MainCamera();

  private:
    struct ShakeState {
        float amplitude, duration, frequency, elapsed;
    };
    VirtualCamera* PickLive();
    Pose UnshakenPose(const Camera& main) const;

    World* world_;
    DisposablePtr system_;
    std::vector<Handle<VirtualCamera>> cameras_;
    std::vector<Handle<Camera>> mains_;  // by creation order
    Handle<VirtualCamera> live_;
    bool hadLive_ = false;
    std::string liveName_;
    Recorder<LiveChange> changes_;
    Signal<VirtualCamera*> liveChanged_;
    uint64_t lastStamp_ = 0;
    bool blending_ = false;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    Pose blendFrom_;
    float blendFromFov_ = 60.0f;
    std::vector<ShakeState> shakes_;
    glm::vec3 unshaken_{0.0f};
    glm::vec3 written_{0.0f};
    Handle<Camera> shakenCamera_;
};

}  // namespace eng::render
