/*
 * Turns a component's authored fields into a running tween. Make picks the shorthand for the
 * property and applies the timing, and Restart swaps the result in for the old tween. Two things
 * can pause it, a Pause call and the component being disabled; pausedByUser_ keeps them apart, so
 * that enabling undoes only the second.
 */
#include "engine/tween/tween_player.h"

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace eng::tween {

TweenPtr TweenPlayer::Make() {
    SceneObject& object = Object();
    TweenPtr t;
    switch (property) {
        case TweenProperty::LocalPositionY:
            t = TweenLocalPositionY(object, to, duration);
            break;
        case TweenProperty::PositionY:
            t = TweenPositionY(object, to, duration);
            break;
        case TweenProperty::Scale:
            t = TweenScale(object, to, duration);
            break;
        case TweenProperty::MaterialFloat:
        case TweenProperty::MaterialAlpha: {
            const char* kind = property == TweenProperty::MaterialFloat ? "MaterialFloat" : "MaterialAlpha";
            auto* renderer = object.GetComponent<render::Renderer>();
            if (!renderer) {
                log::Error("TweenPlayer on '{}': property {} needs a Renderer on the object", object.Name(),
                           kind);
                // Restart then leaves tween_ empty, and a later Play tries to build it again.
                return nullptr;
            }
            if (property == TweenProperty::MaterialFloat) {
                if (materialProperty.empty()) {
                    log::Error("TweenPlayer on '{}': materialProperty: MaterialFloat needs a property name",
                               object.Name());
                    return nullptr;
                }
                t = TweenMaterialFloat(*renderer, materialProperty, to, duration);
            } else {
                t = TweenMaterialAlpha(*renderer, to, duration,
                                       materialProperty.empty() ? std::string("_Color") : materialProperty);
            }
            break;
        }
    }
    if (!t) return nullptr;
    // SetTarget replaces the object given by the shorthand, so the tween is tied to this player
    // and KillTweensOf must be given the player to find it.
    t->SetEase(ease).SetDelay(delay).SetLoops(loops, loopMode).SetTarget(*this);
    // Left unset, the start is read when the delay ends, not here.
    if (!fromCurrent) t->SetFrom(from);
    return t;
}

void TweenPlayer::Restart() {
    // Killed without completing, so the property stays where it is; with fromCurrent the new tween
    // carries on from there.
    if (tween_) tween_->Kill();
    pausedByUser_ = false;
    tween_ = Make();
    // Made while disabled, it waits paused until OnEnabledChanged plays it.
    if (tween_ && !IsActiveAndEnabled()) tween_->Pause();
}

void TweenPlayer::Pause() {
    pausedByUser_ = true;
    if (tween_) tween_->Pause();
}

void TweenPlayer::Play() {
    pausedByUser_ = false;
    if (tween_ && tween_->IsActive()) {
        // While disabled, only the flag is cleared; enabling then resumes the tween.
        if (IsActiveAndEnabled()) tween_->Play();
        return;
    }
    Restart();
}

// True during the start delay too, as a waiting tween is active and not paused.
bool TweenPlayer::IsPlaying() const {
    return tween_ && tween_->IsActive() && !tween_->IsPaused();
}

void TweenPlayer::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("property", property);
    v.Field("materialProperty", materialProperty);
    v.Field("from", from);
    v.Field("to", to);
    v.Field("fromCurrent", fromCurrent);
    v.Field("duration", duration);
    v.Field("delay", delay);
    v.Field("ease", ease);
    v.Field("loops", loops);
    v.Field("loopMode", loopMode);
    v.Field("playOnStart", playOnStart);
}

void TweenPlayer::OnStarted() {
    if (playOnStart) Restart();
}

void TweenPlayer::OnEnabledChanged() {
    if (!tween_ || !tween_->IsActive()) return;
    if (IsActiveAndEnabled() && !pausedByUser_)
        tween_->Play();
    else
        tween_->Pause();
}

void TweenPlayer::OnDestroyed() {
    if (tween_) tween_->Kill();
}

// Registers the component and the methods that authored calls can name, such as a button's click
// call with class TweenPlayer and method Restart.
void RegisterTweenClasses(AppContext& context) {
    context.Classes().RegisterComponent<TweenPlayer>("TweenPlayer");
    context.BoundCalls().Register<TweenPlayer>("Restart", &TweenPlayer::Restart);
    context.BoundCalls().Register<TweenPlayer>("Pause", &TweenPlayer::Pause);
    context.BoundCalls().Register<TweenPlayer>("Play", &TweenPlayer::Play);
}

}  // namespace eng::tween
