/*
 * Drives floats over game time through getter and setter pairs. Tweens::To checks the numbers and
 * lists the tween, and the system added in the constructor steps that list. Advance adds the time,
 * waits out the delay, fixes the start value once, then writes an eased value through Apply or
 * ends in Finish. IsActive is the shared test: a killed, completed or orphaned tween is neither
 * stepped nor kept by the sweep.
 */
#include "engine/tween/tween.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace eng::tween {

namespace {
// Rounding slack in seconds: ten steps of 0.7f add up to about 6.9999999, which still ends a tween
// of 7 seconds in that step.
constexpr double kTolerance = 1e-6;
}

Tween::Tween(Getter getter, Setter setter, float end, float duration)
    : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), duration_(duration) {}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::SetFrom(float value) {
    fixedFrom_ = value;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopMode mode) {
    loops_ = count < 0 ? -1 : count;
    loopMode_ = mode;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(HandleTarget& target) {
    target_ = target.AliveToken();
    return *this;
}

bool Tween::IsActive() const {
    return !killed_ && !complete_ && (!target_ || target_->alive);
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) {
        // Killed during its delay, a tween has no start value yet, and a yoyo with an odd loop
        // count ends on it.
        if (!started_) {
            from_ = fixedFrom_ ? *fixedFrom_ : getter_();
            started_ = true;
        }
        Finish();
    } else {
        killed_ = true;
    }
}

// Needs a positive duration_ and an active of at least 0; Advance sees to both. With duration 2,
// active 2.5 falls in run 1 at local 0.25; a yoyo mirrors that to 0.75 before easing, so the way
// back retraces the same curve.
void Tween::Apply(double active) {
    const int64_t run = static_cast<int64_t>(std::floor(active / duration_));
    double local = (active - static_cast<double>(run) * duration_) / duration_;
    if (loopMode_ == LoopMode::Yoyo && run % 2 == 1) local = 1.0 - local;
    setter_(from_ + (end_ - from_) * Evaluate(ease_, static_cast<float>(local)));
}

void Tween::Finish() {
    // A yoyo with an odd number of further runs ends back at its start.
    const bool backAtStart = loopMode_ == LoopMode::Yoyo && loops_ > 0 && loops_ % 2 == 1;
    setter_(backAtStart ? from_ : end_);
    // Set before the callback, which then sees a completed tween and cannot end it again through
    // Kill.
    complete_ = true;
    if (onComplete_) {
        // Moved out first, so the callback may set a new one without destroying the function that
        // is running.
        auto callback = std::move(onComplete_);
        onComplete_ = nullptr;
        callback();
    }
}

bool Tween::Advance(float dt) {
    if (!IsActive()) return false;
    if (paused_) return true;
    // A zero or unusable dt adds no time, yet the step goes on; Update relies on this for a new
    // tween's first pass.
    if (std::isfinite(dt) && dt > 0.0f) elapsed_ += dt;
    const double active = elapsed_ - delay_;
    if (active < -kTolerance) return true;
    if (!started_) {
        from_ = fixedFrom_ ? *fixedFrom_ : getter_();
        started_ = true;
    }
    // Also catches a zero duration before Apply would divide by it. Duration 2 with 1 loop ends at
    // active 4; endless loops skip the time test.
    if (!(duration_ > 0.0f) ||
        (loops_ >= 0 && active >= static_cast<double>(duration_) * (loops_ + 1) - kTolerance)) {
        Finish();
        return false;
    }
    // The tolerance lets active be slightly below 0, which floor would turn into run -1.
    Apply(std::max(0.0, active));
    return IsActive();
}

// ---------------------------------------------------------------------------

Tweens::Tweens(World& world) : world_(&world) {
    system_ = world.AddSystem(FrameStage::LateUpdate, 100, [this](float dt) { Update(dt); });
}

TweenPtr Tweens::To(Tween::Getter getter, Tween::Setter setter, float end, float duration) {
    if (!std::isfinite(end) || !std::isfinite(duration) || duration < 0.0f) {
        log::Error("tween refused: end {}, duration {} (both must be finite, the duration not negative)", end,
                   duration);
        // Callers get a killed tween, not null, so chained builder calls still work; it is not
        // listed.
        auto dead = std::make_shared<Tween>(std::move(getter), std::move(setter), 0.0f, 0.0f);
        dead->Kill();
        return dead;
    }
    auto tween = std::make_shared<Tween>(std::move(getter), std::move(setter), end, duration);
    tween->SetCreatedFrame(world_->GetTime().FrameCount());
    tweens_.push_back(tween);
    return tween;
}

int Tweens::KillTweensOf(const HandleTarget& target, bool complete) {
    int killed = 0;
    // Completion callbacks may start tweens and grow tweens_, which would break iteration over it.
    const auto snapshot = tweens_;
    for (const auto& t : snapshot)
        if (t->IsActive() && t->TargetToken() == target.AliveToken()) {
            t->Kill(complete);
            ++killed;
        }
    return killed;
}

int Tweens::ActiveCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return t->IsActive(); }));
}

void Tweens::Update(float dt) {
    const int64_t frame = world_->GetTime().FrameCount();
    // Tweens made during the pass start next frame; the list only grows
    // until the sweep below, so indexing it needs no copy each frame.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TweenPtr t = tweens_[i];
        if (!t->IsActive()) continue;
        // A tween made earlier in this frame gets a step of 0: without a delay it reads its start
        // value now and moves in the next frame.
        world_->Guarded("tween", [&] { t->Advance(t->CreatedFrame() == frame ? 0.0f : dt); });
    }
    std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive(); });
}

// ---------------------------------------------------------------------------

TweenPtr TweenFloat(World& world, HandleTarget& target, Tween::Getter getter, Tween::Setter setter, float end,
                    float duration) {
    auto t = world.GetModule<Tweens>().To(std::move(getter), std::move(setter), end, duration);
    t->SetTarget(target);
    return t;
}

TweenPtr TweenMaterialFloat(render::Renderer& renderer, std::string property, float end, float duration) {
    render::Renderer* r = &renderer;
    return TweenFloat(
        renderer.GetWorld(), renderer, [r, property] { return r->GetFloat(property); },
        [r, property](float v) { r->SetFloat(property, v); }, end, duration);
}

TweenPtr TweenMaterialAlpha(render::Renderer& renderer, float end, float duration, std::string property) {
    render::Renderer* r = &renderer;
    return TweenFloat(
        renderer.GetWorld(), renderer, [r, property] { return r->GetColor(property).a; },
        [r, property](float v) {
            // Read afresh at each step, so changes made elsewhere to the other channels survive.
            Color c = r->GetColor(property);
            c.a = v;
            r->SetColor(property, c);
        },
        end, duration);
}

TweenPtr TweenPositionY(SceneObject& object, float endY, float duration) {
    Transform* t = &object.GetTransform();
    return TweenFloat(
        object.GetWorld(), object, [t] { return t->Position().y; },
        [t](float y) {
            glm::vec3 p = t->Position();
            p.y = y;
            t->SetPosition(p);
        },
        endY, duration);
}

TweenPtr TweenLocalPositionY(SceneObject& object, float endY, float duration) {
    Transform* t = &object.GetTransform();
    return TweenFloat(
        object.GetWorld(), object, [t] { return t->LocalPosition().y; },
        [t](float y) {
            glm::vec3 p = t->LocalPosition();
            p.y = y;
            t->SetLocalPosition(p);
        },
        endY, duration);
}

TweenPtr TweenScale(SceneObject& object, float endScale, float duration) {
    Transform* t = &object.GetTransform();
    // Only x is read as the start, so a scale of (2, 1, 1) starts from 2 on all three axes.
    return TweenFloat(
        object.GetWorld(), object, [t] { return t->LocalScale().x; },
        [t](float s) { t->SetLocalScale(glm::vec3(s)); }, endScale, duration);
}

}  // namespace eng::tween
