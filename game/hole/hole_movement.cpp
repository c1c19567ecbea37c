/*
 * Moves the hole by translating its transform, every frame, while the collect phase runs. Start-up
 * resolves the camera, phase manager and event bus, reads the speed, then subscribes to phase
 * changes, which start and stop the per-frame joystick loop. A second routine steers by finger
 * drag and runs only once MoveHole is called. Both share the same speed and clamp to the plate
 * after each step. The three serial disposables hold the running loops, so setting a new one ends
 * the one before.
 */
#include "game/hole/hole_movement.h"

#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/input/finger.h"
#include "engine/render/camera.h"
#include "engine/rx/frame_sources.h"
#include "engine/ui/joystick.h"
#include "game/hole/hole_manager.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/upgradable_attributes.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/streams/finger_stream_extensions.h"
#include "toolbox/upgrades/upgrade_setup.h"
#include "toolbox/upgrades/upgraded_event.h"

namespace game {
namespace {

// Where the ray meets the horizontal plane through the origin, ahead of its start.
bool HitsGroundPlane(const eng::render::Ray& ray) {
    // For an origin at height 10, a ray with y direction -0.5 gives distance 20 and hits; with
    // +0.5 it gives -20, behind the start, so no hit. A nearly level ray is refused first, as the
    // division would blow up.
    const float facing = ray.direction.y;
    if (std::fabs(facing) < 1e-6f) return false;
    const float distance = -ray.origin.y / facing;
    return distance > 0.0f;
}

}  // namespace

void HoleMovement::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("speedMultiplier", speedMultiplier);
    v.Field("upgradeSetup", upgradeSetup);
    v.Field("joystick", joystick);
}

void HoleMovement::OnStarted() {
    cam = eng::render::Camera::Main(GetWorld());
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    eventBus = &toolbox::RequireEventBus();
    // Ties the loops to this component, since their callbacks capture this. The services above
    // must be resolved before the calls below, which use them at once.
    eng::AddTo(joystickLoop_, *this);
    eng::AddTo(fingerDowns_, *this);
    eng::AddTo(fingerUpdates_, *this);

    ObserveSpeedUpgrade();
    MoveHoleWithJoystick();
    HandleJoystickActivation();
}

void HoleMovement::EvaluateSpeed() {
    auto curves = toolbox::ServiceLocator::RequireService<UpgradableAttributeCurves>();
    auto attributes = toolbox::ServiceLocator::RequireService<UpgradableAttributes>();
    // The speed is cached here, so a changed upgrade level has no effect until this runs again.
    speed = curves->HoleSpeed.Evaluate(attributes->HoleSpeedLevel());
}

void HoleMovement::ObserveSpeedUpgrade() {
    EvaluateSpeed();
    eng::AddTo(
        eventBus->AsObservable<toolbox::UpgradedEvent>().Subscribe([this](const toolbox::UpgradedEvent& e) {
            const auto* sender = dynamic_cast<const toolbox::UpgradeSetup*>(e.Sender());
            // The null test matters: a sender of another type casts to null and would otherwise
            // equal an unset upgradeSetup.
            if (sender && sender == upgradeSetup) EvaluateSpeed();
        }),
        *this);
}

void HoleMovement::MoveHoleWithJoystick() {
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        // Only these two phases touch the loop; a change to any other leaves it as it was.
        if (phase == Phase::CollectEnded) {
            joystickLoop_->Set(nullptr);
            return;
        }
        if (phase != Phase::Collect) return;
        joystickLoop_->Set(eng::rx::EveryFrame(&GetWorld()).Subscribe([this](const float& dt) {
            const eng::ui::Joystick* stick = joystick.Get();
            if (!stick) return;
            const float h = stick->Horizontal();
            const float v = stick->Vertical();
            // The step grows with the stick's deflection: 0.5 at speed 4, a dt of 0.02 and
            // multiplier 1 moves 0.04 units. The stick's vertical axis drives world z.
            GetTransform().Translate(
                glm::vec3(h * speed * dt * speedMultiplier, 0.0f, v * speed * dt * speedMultiplier));
            KeepOnPlate();
        }));
    }),
               *this);
}

void HoleMovement::HandleJoystickActivation() {
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        if (eng::ui::Joystick* stick = joystick.Get()) stick->Object().SetActive(phase == Phase::Collect);
    }),
               *this);
}

void HoleMovement::KeepOnPlate() {
    if (HoleManager* manager = Object().GetComponent<HoleManager>()) manager->KeepOnPlate();
}

// Needs OnStarted to have run, because the phase manager and the curve services' speed are used
// right away.
void HoleMovement::MoveHole() {
    if (!IsStarted()) throw std::logic_error("HoleMovement::MoveHole needs a started component");
    EvaluateSpeed();
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        if (phase != Phase::Collect) return;
        eng::World* world = &GetWorld();
        fingerDowns_->Set(toolbox::FingerStreamExtensions::OnFingerDownAsObservable(world).Subscribe(
            [this, world](const eng::input::Finger* const& finger) {
                const glm::vec2 screen = finger->ScreenPosition();
                if (const eng::render::Camera* camera = cam.Get()) {
                    // The ray only decides whether the press counts; what is stored is the screen
                    // position, with screen y in z, so drags are measured in screen units.
                    if (HitsGroundPlane(camera->ScreenPointToRay(screen)))
                        fingerStartPosition = glm::vec3(screen.x, 0.0f, screen.y);
                }
                // Ends the drag when the phase leaves Collect, even with the finger still down.
                auto notCollect = gamePhaseManager->ObservePhase().Where(
                    [](const Phase& p) { return p != Phase::Collect; });
                auto updateUntilFingerUp =
                    toolbox::FingerStreamExtensions::OnFingerUpdateAsObservable(world)
                        .TakeUntil(toolbox::FingerStreamExtensions::OnFingerUpAsObservable(world))
                        .TakeUntil(notCollect);
                fingerUpdates_->Set(
                    updateUntilFingerUp.Subscribe([this](const eng::input::Finger* const& moved) {
                        const glm::vec2 at = moved->ScreenPosition();
                        const glm::vec3 drag(at.x - fingerStartPosition.x, 0.0f,
                                             at.y - fingerStartPosition.z);
                        const float length = glm::length(drag);
                        // Only the drag's direction counts, not its length: a drag of (30, 0, 40)
                        // has length 50 and gives (0.6, 0, 0.8). A drag of almost zero yields no
                        // movement instead of a division by zero.
                        const glm::vec3 direction = length > 1e-5f ? drag / length : glm::vec3(0.0f);
                        const float dt = GetWorld().GetTime().Dt();
                        GetTransform().Translate(direction * dt * speed * speedMultiplier);
                        KeepOnPlate();
                    }));
            }));
    }),
               *this);
}

}  // namespace game
