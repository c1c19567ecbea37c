/*
 * Starts and times particle effects, scale punches, floating popups and feedback sequences, and
 * records what was played. A FeedbackPlayer first hands its record to Effects, then runs its
 * feedbacks, which call into CameraRig, Effects::PunchScale or ParticleEffect::Play. Punches are
 * stepped by Effects::Update and write to the object's transform. Particles and popups store only
 * a start time and work out their state from the world clock when asked, so nothing has to tick
 * them.
 */
#include "engine/render/effects.h"

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/text/number_text.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace eng::render {

// ---------------------------------------------------------------------------
// Particles

void ParticleEffect::Play() {
    World& world = GetWorld();
    playing_ = true;
    played_ = true;
    startTime_ = world.GetTime().Time();
    world.GetModule<Effects>().RecordParticlePlay(
        {world.GetTime().FrameCount(), startTime_, Object().Name(), GetTransform().Position()});
    // A looping effect is never scheduled for destruction, since its duration doesn't mark an end.
    if (autoDestroy && !loop) world.Destroy(&Object(), duration);
}

void ParticleEffect::Stop() {
    // played_ and startTime_ stay as they are, so Age keeps counting from the last play after a
    // stop.
    playing_ = false;
}

bool ParticleEffect::IsPlaying() const {
    if (!playing_ || !IsActiveAndEnabled()) return false;
    return loop || !IsDue(GetWorld().GetTime().Time(), startTime_ + duration);
}

float ParticleEffect::Age() const {
    return played_ ? static_cast<float>(GetWorld().GetTime().Time() - startTime_) : 0.0f;
}

void ParticleEffect::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("duration", duration);
    v.Field("loop", loop);
    v.Field("playOnCreate", playOnCreate);
    v.Field("autoDestroy", autoDestroy);
    v.Field("color", color);
    v.Field("count", count);
    v.Field("size", size);
    v.Field("speed", speed);
}

void ParticleEffect::OnCreated() {
    // Registers even when playOnCreate is off, so that a later Play is found by the draw gathering
    // without registering again.
    GetWorld().GetModule<DrawRegistry>().Add(*this);
    if (playOnCreate) Play();
}

// ---------------------------------------------------------------------------
// Effects module

Effects::Effects(World& world) : world_(&world) {
    // The callback captures this, so the module must stay at one address; its move constructor is
    // deleted for that reason.
    system_ = world.AddSystem(FrameStage::LateUpdate, 290, [this](float dt) { Update(dt); });
}

void Effects::PunchScale(SceneObject& object, float amount, float duration) {
    // Update divides by duration and multiplies the scale by a factor built from amount, so a zero
    // or non-finite value would end up in the transform.
    if (!std::isfinite(amount) || !std::isfinite(duration) || duration <= 0.0f) {
        log::Error("scale punch on '{}' refused: amount {}, duration {}", object.Name(), amount, duration);
        return;
    }
    for (auto& p : punches_)
        if (p.object.Get() == &object) {
            // The stored rest scale is left alone. Reading it again mid-punch would take the
            // enlarged scale, say 1.2 instead of 1, as rest, and repeated punches would make the
            // object grow for good.
            p.amount = amount;
            p.duration = duration;
            p.elapsed = 0.0f;
            return;
        }
    // No punch is running on this object, so its current local scale is taken as the rest scale.
    // Until the punch ends, Update overwrites any other change to the local scale.
    punches_.push_back(
        {Handle<SceneObject>(&object), object.GetTransform().LocalScale(), amount, duration, 0.0f});
}

bool Effects::IsPunching(const SceneObject& object) const {
    for (const auto& p : punches_)
        if (p.object.Get() == &object) return true;
    return false;
}

void Effects::Update(float dt) {
    for (auto& p : punches_) {
        SceneObject* o = p.object.Get();
        // Entries whose object is gone are skipped here and removed by the erase below.
        if (!o) continue;
        p.elapsed += dt;
        const float t = std::min(1.0f, p.elapsed / p.duration);
        // Out and back once; exactly at rest at the end.
        const float k = t >= 1.0f ? 0.0f : p.amount * std::sin(glm::pi<float>() * t);
        // With amount 0.2 and duration 0.25, elapsed 0.125 gives t = 0.5, sine 1 and a scale of
        // 1.2 times rest.
        o->GetTransform().SetLocalScale(p.rest * (1.0f + k));
    }
    // Runs after the loop, so a finished punch has already had t = 1 and its exact rest scale
    // written before it is dropped.
    std::erase_if(punches_, [](const Punch& p) { return !p.object || p.elapsed >= p.duration; });
}

// ---------------------------------------------------------------------------
// Popups

void PopupStyle::Describe(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("lifetime", lifetime);
    v.Field("rise", rise);
    v.Field("scale", scale);
}

float Popup::Progress(double now) const {
    // Written as a negated test so that a NaN lifetime also counts as finished, as zero and
    // negative ones do.
    if (!(style.lifetime > 0.0f)) return 1.0f;
    // Started at 10 with lifetime 2, a popup at 10.5 is at 0.25: a rise of 1.5 has lifted it 0.375
    // and a starting alpha of 1 has faded to 0.75.
    return static_cast<float>(std::clamp((now - startTime) / style.lifetime, 0.0, 1.0));
}

glm::vec3 Popup::Position(double now) const {
    return origin + glm::vec3(0.0f, style.rise * Progress(now), 0.0f);
}

float Popup::Alpha(double now) const {
    return style.color.a * (1.0f - Progress(now));
}

void Popups::Show(std::string text, glm::vec3 position, const PopupStyle& style) {
    Popup p;
    p.text = std::move(text);
    p.origin = position;
    p.style = style;
    p.startTime = world_->GetTime().Time();
    p.frame = world_->GetTime().FrameCount();
    // Pruned here too, not only when drawn: a run without a window never draws.
    PruneExpired();
    // Copied here and moved on the next line, so the order matters. The recorder gets its own
    // copy, which pruning alive_ doesn't touch.
    alive_.push_back(p);
    shown_.Add(std::move(p));
}

void Popups::PruneExpired() const {
    const double now = world_->GetTime().Time();
    // Const because Active needs it; alive_ is mutable for this. Erasing can invalidate pointers
    // an earlier Active returned.
    std::erase_if(alive_, [now](const Popup& p) { return IsDue(now, p.startTime + p.style.lifetime); });
}

void Popups::ShowNumber(double value, glm::vec3 position, const PopupStyle& style) {
    std::string text;
    // The size limit keeps the cast to long long well in range. 12.0 becomes "12"; fractions, huge
    // values and non-finite ones go to DoubleText.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        text = fmt::format("{}", static_cast<long long>(value));
    else
        text = text::DoubleText(value);
    Show(std::move(text), position, style);
}

std::vector<const Popup*> Popups::Active() const {
    PruneExpired();
    std::vector<const Popup*> out;
    for (const Popup& p : alive_) out.push_back(&p);
    return out;
}

void FloatingText::Show(std::string text) {
    // The position is read once, so the popup doesn't follow the object if it moves afterwards.
    Show(std::move(text), GetTransform().Position() + offset);
}

void FloatingText::Show(std::string text, glm::vec3 position) {
    GetWorld().GetModule<Popups>().Show(std::move(text), position, style);
}

void FloatingText::ShowNumber(double value) {
    GetWorld().GetModule<Popups>().ShowNumber(value, GetTransform().Position() + offset, style);
}

void FloatingText::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("style", style);
    v.Field("offset", offset);
}

// ---------------------------------------------------------------------------
// Feedbacks

void Feedback::Describe(FieldVisitor& v) {
    v.Field("delay", delay);
}

void CameraShakeFeedback::Play(FeedbackPlayer& player) {
    player.GetWorld().GetModule<CameraRig>().Shake(amplitude, duration, frequency);
}

void CameraShakeFeedback::Describe(FieldVisitor& v) {
    Feedback::Describe(v);
    v.Field("amplitude", amplitude);
    v.Field("duration", duration);
    v.Field("frequency", frequency);
}

void ScalePunchFeedback::Play(FeedbackPlayer& player) {
    // WasSet separates a target never authored, which falls back to the player's object, from one
    // that was destroyed, which must not punch the player instead.
    SceneObject* object = target.WasSet() ? target.Get() : &player.Object();
    if (!object) return;  // the authored target is gone
    player.GetWorld().GetModule<Effects>().PunchScale(*object, amount, duration);
}

void ScalePunchFeedback::Describe(FieldVisitor& v) {
    Feedback::Describe(v);
    v.Field("target", target);
    v.Field("amount", amount);
    v.Field("duration", duration);
}

void ParticlesFeedback::Play(FeedbackPlayer& player) {
    // Same rule as the scale punch: only an effect that was never set falls back to the player's
    // own object.
    ParticleEffect* e = effect.WasSet() ? effect.Get() : player.Object().GetComponent<ParticleEffect>();
    if (e) e->Play();
}

void ParticlesFeedback::Describe(FieldVisitor& v) {
    Feedback::Describe(v);
    v.Field("effect", effect);
}

void FeedbackPlayer::Play() {
    World& world = GetWorld();
    FeedbackPlay record{world.GetTime().FrameCount(), world.GetTime().Time(), Object().Name(), {}};
    const auto& classes = AppContext::Get().Classes();
    // Names every non-empty slot, delayed ones included, so the record tells what was started and
    // not what finally ran.
    for (std::size_t i = 0; i < feedbacks.size(); ++i) {
        Feedback* f = feedbacks[i].get();
        if (!f) continue;
        const ClassInfo* info = classes.Find(typeid(*f));
        record.feedbacks.emplace_back(info ? info->name : std::string("Feedback"));
    }
    // Recorded before anything plays, so the entry exists by the time the feedbacks take effect.
    world.GetModule<Effects>().RecordFeedbackPlay(std::move(record));
    for (std::size_t i = 0; i < feedbacks.size(); ++i) {
        Feedback* f = feedbacks[i].get();
        if (!f) continue;
        if (f->delay > 0.0f) {
            Handle<FeedbackPlayer> self(this);
            // The callback holds a handle and an index, not pointers, because the player or its
            // list may have changed by the time the delay ends. It plays whatever the slot holds
            // then.
            world.GetScheduler().DelaySeconds(f->delay, [self, i] {
                FeedbackPlayer* p = self.Get();
                if (p && i < p->feedbacks.size() && p->feedbacks[i]) p->feedbacks[i]->Play(*p);
            });
        } else {
            f->Play(*this);
        }
    }
}

void FeedbackPlayer::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("feedbacks", feedbacks);
}

}  // namespace eng::render
