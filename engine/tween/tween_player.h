#pragma once
// An authored tween on its own object: which property, from and to, timing
// and easing. It can be restarted (the running tween is killed first) and
// paused; disabling it pauses it, enabling it resumes.

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/text/enum_name.h"
#include "engine/tween/tween.h"

#include <array>
#include <string>

namespace eng {
class AppContext;
}

namespace eng::tween {

enum class TweenProperty { LocalPositionY, PositionY, Scale, MaterialFloat, MaterialAlpha };

constexpr std::array<text::EnumEntry<TweenProperty>, 5> EnumEntries(TweenProperty) {
    return {{{TweenProperty::LocalPositionY, "LocalPositionY"},
             {TweenProperty::PositionY, "PositionY"},
             {TweenProperty::Scale, "Scale"},
             {TweenProperty::MaterialFloat, "MaterialFloat"},
             {TweenProperty::MaterialAlpha, "MaterialAlpha"}}};
}

constexpr std::array<text::EnumEntry<LoopMode>, 2> EnumEntries(LoopMode) {
    return {{{LoopMode::Restart, "Restart"}, {LoopMode::Yoyo, "Yoyo"}}};
}

class TweenPlayer : public Component {
  public:
    TweenProperty property = TweenProperty::LocalPositionY;
    // The material property: required for MaterialFloat; MaterialAlpha
    // uses "_Color" when empty.
    std::string materialProperty;
    float from = 0.0f;
    float to = 1.0f;
    bool fromCurrent = false;  // start from the property's value instead of `from`
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 0;  // further runs after the first; -1 for ever
    LoopMode loopMode = LoopMode::Restart;
    bool playOnStart = true;

    // Kills the running tween and starts again from the beginning.
    void Restart();
    void Pause();
    // Resumes a paused tween, or starts one when none runs.
    void Play();
    bool IsPlaying() const;
    const TweenPtr& Current() const { return tween_; }

    void Describe(FieldVisitor& v) override;
    void OnStarted() override;
    void OnEnabledChanged() override;
    void OnDestroyed() override;

  private:
    TweenPtr Make();
    TweenPtr tween_;
    bool pausedByUser_ = false;
};

void RegisterTweenClasses(AppContext& context);

}  // namespace eng::tween
