/*
 * Grows the hole in two ways: by levels earned from swallowed items and by bought size upgrades. A
 * swallowed item raises the experience, the experience raises the level once it meets the
 * threshold, and the level's observer computes the next threshold and widens hole, pull and view.
 * Upgrade events set size and pull from a curve instead. OnStarted must set the event bus and the
 * first threshold before the observers that use them are attached. The progress bar follows the
 * experience one frame behind.
 */
#include "game/hole/hole_level.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/material.h"
#include "engine/rx/frame_sources.h"
#include "game/config/int_math.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_manager.h"
#include "game/items/item_events.h"
#include "game/items/popup_template.h"
#include "game/upgrades/upgradable_attributes.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/upgrades/upgrade_setup.h"
#include "toolbox/upgrades/upgraded_event.h"

namespace game {
namespace {

// Gives null when the sender is not an UpgradeSetup, so callers must test the result before
// comparing it with a field that may itself be unset.
const toolbox::UpgradeSetup* SetupOf(const toolbox::UpgradedEvent& e) {
    return dynamic_cast<const toolbox::UpgradeSetup*>(e.Sender());
}

}  // namespace

void HoleLevel::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("expRequirement", expRequirement);
    v.Field("maxLevel", maxLevel);
    v.Field("initialHoleSize", initialHoleSize);
    v.Field("holeSizeGain", holeSizeGain);
    v.Field("holeSizeIncreasedParticle", holeSizeIncreasedParticle);
    v.Field("initialGravityRadius", initialGravityRadius);
    v.Field("zoomOutOnUpgrade", zoomOutOnUpgrade);
    v.Field("itemCollider", itemCollider);
    v.Field("pushDownColliderOnYAxisEachUpgrade", pushDownColliderOnYAxisEachUpgrade);
    v.Field("holeCap", holeCap);
    v.Field("levelProgressMaterial", levelProgressMaterial);
    v.Field("levelUpFloatingText", levelUpFloatingText);
    v.Field("floatingTextYOffset", floatingTextYOffset);
    v.Field("followCamera", followCamera);
    v.Field("holeSizeUpgradeSetup", holeSizeUpgradeSetup);
    v.Field("holeSpeedUpgradeSetup", holeSpeedUpgradeSetup);
    v.Field("collectTimeUpgradeSetup", collectTimeUpgradeSetup);
}

void HoleLevel::OnCreated() {
    holeManager = Object().GetComponent<HoleManager>();
    gravitySource = Object().GetComponent<GravitySource>();
}

void HoleLevel::OnStarted() {
    eventBus = &toolbox::RequireEventBus();
    // maxLevel divides the current level when thresholds are computed, so it must not be zero.
    if (maxLevel < 1) {
        eng::log::Error("HoleLevel on '{}': maxLevel is {}, it must be at least 1; 1 is used",
                        Object().Name(), maxLevel);
        maxLevel = 1;
    }
    if (!holeManager) eng::log::Error("HoleLevel on '{}': the object has no HoleManager", Object().Name());
    if (!gravitySource)
        eng::log::Error("HoleLevel on '{}': the object has no GravitySource", Object().Name());

    AdjustInitialHoleSize();
    // The threshold has to exist before ObserveExperience compares any experience with it.
    CalculateNextLevelExpRequirement();
    ObserveExperience();
    ObserveLevel();
    ObserveItemSwallow();
    ObserveSizeUpgrade();
    HandleSpawningOfFloatingText();
}

// Reads the services at each call, so after a purchase it returns the value for the size level
// held at that moment.
float HoleLevel::HoleSizeCurveValue() const {
    auto curves = toolbox::ServiceLocator::RequireService<UpgradableAttributeCurves>();
    auto attributes = toolbox::ServiceLocator::RequireService<UpgradableAttributes>();
    return curves->HoleSize.Evaluate(attributes->HoleSizeLevel());
}

void HoleLevel::AdjustInitialHoleSize() {
    const float x = HoleSizeCurveValue();
    SetHoleSize(initialHoleSize + x);
    // The pull starts as wide as a size upgrade would make it, so a level
    // started after purchases pulls as far as the opening has grown.
    SetGravityRadius(initialGravityRadius + x);
    // By the normalised level: a fraction of one upgrade's zoom below level 1.
    const float level = toolbox::ServiceLocator::RequireService<UpgradableAttributes>()->HoleSizeLevel();
    // The starting zoom is applied in one go, unlike the stepped one in ZoomOutCamera. With a zoom
    // of (0, 2, -1) and a level of 0.5 the offset moves by (0, 1, -0.5).
    if (eng::render::FollowCamera* camera = followCamera.Get()) camera->offset += zoomOutOnUpgrade * level;
}

void HoleLevel::CalculateNextLevelExpRequirement() {
    // The old threshold becomes the lower end of the bar's next span, so it must be saved before
    // the new one overwrites it.
    lastCollectedExpForLevelUp = expRequiredForLevelUp;
    // The curve is read at the share of levels reached: level 2 of 10 gives 0.2.
    const float rate = static_cast<float>(currentLevel.Value()) / static_cast<float>(maxLevel);
    expRequiredForLevelUp = TruncateToInt(expRequirement.Evaluate(rate));
}

void HoleLevel::ObserveExperience() {
    eng::World* world = &GetWorld();
    auto maxLevelReached = maxLevelReached_.AsObservable();

    eng::AddTo(experience.AsObservable()
                   .Where([this](const int& value) { return value >= expRequiredForLevelUp; })
                   .TakeUntil(maxLevelReached)
                   .Subscribe([this](const int&) {
                       // One experience change raises the level by one at most, even if the gain
                       // would also meet the following threshold. Setting the level runs the
                       // observers in ObserveLevel.
                       currentLevel.SetValue(currentLevel.Value() + 1);
                       // This signal ends the level-up watch and the progress updates through
                       // TakeUntil, so the level stops at maxLevel.
                       if (currentLevel.Value() >= maxLevel) maxLevelReached_.OnNext(eng::rx::Unit{});
                   }),
               *this);

    // Waiting a frame lets a level-up caused by the same change move the thresholds first, so
    // progress is measured within the new level.
    eng::AddTo(eng::rx::DelayFrames(experience.AsObservable(), 1, world)
                   .TakeUntil(maxLevelReached)
                   .Subscribe([this](const int& value) { ShowProgress(value); }),
               *this);

    eng::AddTo(eng::rx::DelayFrames(maxLevelReached, 1, world).Subscribe([this](const eng::rx::Unit&) {
        // A tween still under way would overwrite the full bar, so it is killed before the value
        // is set.
        if (progressTween_) progressTween_->Kill();
        if (levelProgressMaterial) levelProgressMaterial->SetFloat(Progress1, 1.0f);
    }),
               *this);
}

void HoleLevel::ShowProgress(int value) {
    if (!levelProgressMaterial) return;
    // The differences are taken in 64 bits so that they can't overflow an int.
    const long long gathered = static_cast<long long>(value) - lastCollectedExpForLevelUp;
    const long long span = static_cast<long long>(expRequiredForLevelUp) - lastCollectedExpForLevelUp;
    // Equal thresholds leave no span to divide; the bar then shows full.
    const float p = span == 0 ? 1.0f : static_cast<float>(gathered) / static_cast<float>(span);
    // Small progress, such as just after a level-up, is animated faster. With thresholds 100 and
    // 300, an experience of 120 gives 0.1 and takes 0.1 s, while 150 gives 0.25 and takes 0.25 s.
    const float duration = p <= 0.15f ? 0.1f : 0.25f;

    // A newer progress replaces the one still running, so the bar ends at the latest value.
    if (progressTween_) progressTween_->Kill();
    eng::render::Material* material = levelProgressMaterial;
    progressTween_ = GetWorld().GetModule<eng::tween::Tweens>().To(
        [material] { return material->GetFloat(Progress1); },
        [material](float x) { material->SetFloat(Progress1, x); }, p, duration);
    progressTween_->SetTarget(*this);
}

void HoleLevel::ObserveLevel() {
    // The first value is skipped so that the starting level doesn't count as a level-up.
    eng::AddTo(currentLevel.AsObservable().Skip(1).Subscribe([this](const int&) {
        CalculateNextLevelExpRequirement();
        IncreaseHoleSize(holeSizeGain);
        IncreaseGravityRadius(holeSizeGain);
        ZoomOutCamera(false);
        PushDownCollider();
        ShowText("Size Up!");
        if (eng::render::ParticleEffect* particle = holeSizeIncreasedParticle.Get()) particle->Play();
    }),
               *this);
}

void HoleLevel::ObserveItemSwallow() {
    eng::AddTo(eventBus->AsObservable<ItemSwallowedEvent>().Subscribe([this](const ItemSwallowedEvent& e) {
        // Writing the property is all that is needed here; the level and the bar react through its
        // observers.
        experience.SetValue(SaturatingAdd(experience.Value(), e.ExperienceGained()));
    }),
               *this);
}

void HoleLevel::ObserveSizeUpgrade() {
    eng::AddTo(
        eventBus->AsObservable<toolbox::UpgradedEvent>().Subscribe([this](const toolbox::UpgradedEvent& e) {
            const toolbox::UpgradeSetup* setup = SetupOf(e);
            if (!setup || setup != holeSizeUpgradeSetup) return;
            const float x = HoleSizeCurveValue();
            // Size and radius are worked out anew from the curve and the initial values, not added
            // to as on a level-up. The popup text for this event comes from
            // HandleSpawningOfFloatingText.
            SetHoleSize(x + initialHoleSize);
            SetGravityRadius(x + initialGravityRadius);
            ZoomOutCamera(true);
            PushDownCollider();
            if (eng::render::ParticleEffect* particle = holeSizeIncreasedParticle.Get()) particle->Play();
        }),
        *this);
}

void HoleLevel::HandleSpawningOfFloatingText() {
    eng::AddTo(
        eventBus->AsObservable<toolbox::UpgradedEvent>().Subscribe([this](const toolbox::UpgradedEvent& e) {
            const toolbox::UpgradeSetup* setup = SetupOf(e);
            std::string_view text;
            if (setup && setup == holeSizeUpgradeSetup)
                text = "Size Up!";
            else if (setup && setup == holeSpeedUpgradeSetup)
                text = "Speed Up!";
            else if (setup && setup == collectTimeUpgradeSetup)
                text = "Time Up!";
            ShowText(text);
        }),
        *this);
}

void HoleLevel::ShowText(std::string_view text) {
    ShowPopupText(GetWorld(), levelUpFloatingText, std::string(text),
                  GetTransform().Position() + glm::vec3(0.0f, floatingTextYOffset, 0.0f));
}

void HoleLevel::PushDownCollider() {
    eng::physics::BoxCollider* collider = itemCollider.Get();
    if (!collider) return;
    eng::Transform& t = collider->GetTransform();
    glm::vec3 position = t.Position();
    // The amount is added to the world height, so a negative setting is what moves the collider
    // down.
    position.y += pushDownColliderOnYAxisEachUpgrade;
    t.SetPosition(position);
}

// The cap is scaled to the same number on all axes, and this happens even if there is no manager.
void HoleLevel::SetHoleSize(float size) {
    if (HoleManager* manager = holeManager.Get()) manager->SetHoleSize(size);
    if (eng::SceneObject* cap = holeCap.Get()) cap->GetTransform().SetLocalScale(glm::vec3(size));
}

// Needs the manager, because the current size is read from it. The cap takes the size the manager
// reports after the change, so the two stay equal.
void HoleLevel::IncreaseHoleSize(float gain) {
    HoleManager* manager = holeManager.Get();
    if (!manager) return;
    manager->SetHoleSize(manager->HoleSize() + gain);
    if (eng::SceneObject* cap = holeCap.Get())
        cap->GetTransform().SetLocalScale(glm::vec3(manager->HoleSize()));
}

void HoleLevel::SetGravityRadius(float radius) {
    if (GravitySource* source = gravitySource.Get()) source->capsuleRadius = radius;
}

void HoleLevel::IncreaseGravityRadius(float gain) {
    if (GravitySource* source = gravitySource.Get()) source->capsuleRadius += gain;
}

void HoleLevel::ZoomOutCamera(bool forUpgrade) {
    // Twenty steps add up to the whole zoomOutOnUpgrade for a purchase, and to (0, 1, -0.5) for a
    // level-up.
    const glm::vec3 step = forUpgrade ? zoomOutOnUpgrade / 20.0f : glm::vec3(0.0f, 0.05f, -0.025f);
    // The first step comes without delay and the others every 0.05 s, about 0.95 s in all. Steps
    // are added to the offset, so zooms that overlap sum up instead of replacing each other.
    eng::AddTo(eng::rx::Timer(0.0, 0.05, &GetWorld()).Take(20).Subscribe([this, step](const std::int64_t&) {
        if (eng::render::FollowCamera* camera = followCamera.Get()) camera->offset += step;
    }),
               *this);
}

}  // namespace game
