#pragma once
// Tweens: a float driven from its start value to an end value over game
// time, eased, with an optional start delay, loops and a completion
// callback. All tweens of a world advance in its late stage (order 100). A
// tween tied to a target (an object or a component) ends, without its
// callback, once that target is destroyed.

#include "engine/core/disposable.h"
#include "engine/core/handle.h"
#include "engine/tween/easing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
class SceneObject;
class Component;
class Transform;
}  // namespace eng

namespace eng::render {
class Renderer;
}

namespace eng::tween {

enum class LoopMode { Restart, Yoyo };

class Tween {
  public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;

    Tween(Getter getter, Setter setter, float end, float duration);

    // Builders; return the tween for chaining.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Starts from this value instead of the one read when the delay ends.
    Tween& SetFrom(float value);
    // count: further runs after the first (-1: for ever).
    Tween& SetLoops(int count, LoopMode mode = LoopMode::Restart);
    Tween& OnComplete(std::function<void()> callback);
    // Ends with the target's destruction.
    Tween& SetTarget(HandleTarget& target);

    // Ends it now: left where it is, or (complete) set to the end value with
    // the callback run. Killing twice does nothing.
    void Kill(bool complete = false);
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }
    bool IsPaused() const { return paused_; }

    // Neither finished, killed, nor left without its target.
    bool IsActive() const;
    bool IsComplete() const { return complete_; }
    // Seconds advanced so far, delay included.
    double Elapsed() const { return elapsed_; }
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    const std::shared_ptr<const LiveToken>& TargetToken() const { return target_; }

    // One step of game time; false once it has ended.
    bool Advance(float dt);

    // The frame it was made in: it first advances the frame after, so that
    // its clock is the game time since it was made.
    int64_t CreatedFrame() const { return createdFrame_; }
    void SetCreatedFrame(int64_t frame) { createdFrame_ = frame; }

  private:
    void Apply(double active);
    void Finish();

    Getter getter_;
    Setter setter_;
    float end_;
    float duration_;
    float delay_ = 0.0f;
    Ease ease_ = Ease::OutQuad;
    std::optional<float> fixedFrom_;
    float from_ = 0.0f;
    int loops_ = 0;
    LoopMode loopMode_ = LoopMode::Restart;
    std::function<void()> onComplete_;
    std::shared_ptr<const LiveToken> target_;
    double elapsed_ = 0.0;
    int64_t createdFrame_ = -1;
    bool started_ = false;
    bool paused_ = false;
    bool killed_ = false;
    bool complete_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

// Per world: runs every live tween, in creation order, at LateUpdate 100.
class Tweens {
  public:
    explicit Tweens(World& world);
    Tweens(Tweens&&) = delete;

    // Starts a tween on any float. Its clock is game time since this call: it
    // reads its start value in this frame's tween pass (when it has no delay)
    // and first moves on in the next frame.
    TweenPtr To(Tween::Getter getter, Tween::Setter setter, float end, float duration);
    // Kills every live tween whose target is `target`.
    int KillTweensOf(const HandleTarget& target, bool complete = false);
    int ActiveCount() const;

    void Update(float dt);

  private:
    World* world_;
    DisposablePtr system_;
    std::vector<TweenPtr> tweens_;
};

// Shorthands; each is tied to the object or component it drives.
TweenPtr TweenFloat(World& world, HandleTarget& target, Tween::Getter getter, Tween::Setter setter, float end,
                    float duration);
// A float property of the renderer's own material ("_Progress", ...).
TweenPtr TweenMaterialFloat(render::Renderer& renderer, std::string property, float end, float duration);
// The colour's alpha of a material colour property ("_Color" by default).
TweenPtr TweenMaterialAlpha(render::Renderer& renderer, float end, float duration,
                            std::string property = "_Color");
// World height (y) of an object.
TweenPtr TweenPositionY(SceneObject& object, float endY, float duration);
TweenPtr TweenLocalPositionY(SceneObject& object, float endY, float duration);
// Uniform local scale.
TweenPtr TweenScale(SceneObject& object, float endScale, float duration);

}  // namespace eng::tween
