#pragma once
// Turns swallowed items into experience and experience into hole levels
// within one level scene: each level-up grows the hole and its pull, zooms
// the follow camera out, moves the item collider and shows "Size Up!". It
// also sizes the hole from the hole-size upgrade and greets every upgrade
// bought with a short text. Nothing here is saved.

#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"
#include "engine/tween/tween.h"
#include "toolbox/upgrades/curved_variable.h"

namespace eng {
class SceneObject;
class Template;
namespace physics {
class BoxCollider;
}
namespace render {
class FollowCamera;
class Material;
class ParticleEffect;
}  // namespace render
}  // namespace eng
namespace toolbox {
class EventBus;
class UpgradeSetup;
}  // namespace toolbox

namespace game {

class GravitySource;
class HoleManager;

class HoleLevel : public eng::Component {
  public:
    toolbox::CurvedFloatVariable expRequirement;
    int maxLevel = 1;
    float initialHoleSize = 0.0f;
    float holeSizeGain = 0.0f;
    eng::Handle<eng::render::ParticleEffect> holeSizeIncreasedParticle;
    float initialGravityRadius = 0.0f;
    glm::vec3 zoomOutOnUpgrade{0.0f};
    eng::Handle<eng::physics::BoxCollider> itemCollider;
    float pushDownColliderOnYAxisEachUpgrade = 0.0f;
    eng::Handle<eng::SceneObject> holeCap;
    eng::render::Material* levelProgressMaterial = nullptr;
    const eng::Template* levelUpFloatingText = nullptr;
    float floatingTextYOffset = 0.0f;
    eng::Handle<eng::render::FollowCamera> followCamera;
    toolbox::UpgradeSetup* holeSizeUpgradeSetup = nullptr;
    toolbox::UpgradeSetup* holeSpeedUpgradeSetup = nullptr;
    toolbox::UpgradeSetup* collectTimeUpgradeSetup = nullptr;

    // The material property that shows the progress within the current level.
    static constexpr std::string_view Progress1 = "_Progress";

    int CurrentLevel() const { return currentLevel.Value(); }
    int Experience() const { return experience.Value(); }
    int ExpRequiredForLevelUp() const { return expRequiredForLevelUp; }
    int LastCollectedExpForLevelUp() const { return lastCollectedExpForLevelUp; }

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnCreated() override;
    void OnStarted() override;

    void AdjustInitialHoleSize();
    void CalculateNextLevelExpRequirement();
    void ObserveExperience();
    void ObserveLevel();
    void ObserveItemSwallow();
    void ObserveSizeUpgrade();
    void HandleSpawningOfFloatingText();
    void PushDownCollider();
    void SetHoleSize(float size);
    void IncreaseHoleSize(float gain);
    void SetGravityRadius(float radius);
    void IncreaseGravityRadius(float gain);
    void ZoomOutCamera(bool forUpgrade);

    void ShowProgress(int value);
    void ShowText(std::string_view text);
    float HoleSizeCurveValue() const;

    eng::rx::ReactiveProperty<int> currentLevel{0};
    eng::rx::ReactiveProperty<int> experience{0};
    int expRequiredForLevelUp = 0;
    int lastCollectedExpForLevelUp = 0;
    eng::Handle<HoleManager> holeManager;
    eng::Handle<GravitySource> gravitySource;
    toolbox::EventBus* eventBus = nullptr;

    eng::rx::ReplaySubject<eng::rx::Unit> maxLevelReached_{1};
    eng::tween::TweenPtr progressTween_;
};

}  // namespace game
