#pragma once
// Steers the hole over the ground with the on-screen joystick while the
// collect phase runs, at the hole-speed curve's value for the current
// hole-speed upgrade level. A finger-drag steering routine is kept beside it.
// After every step the hole is brought back onto the plate (HoleManager).

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/handle.h"

namespace eng {
namespace render {
class Camera;
}
namespace ui {
class Joystick;
}
}  // namespace eng
namespace toolbox {
class EventBus;
class UpgradeSetup;
}  // namespace toolbox

namespace game {

class GamePhaseManager;

class HoleMovement : public eng::Component {
  public:
    float speedMultiplier = 1.0f;
    toolbox::UpgradeSetup* upgradeSetup = nullptr;
    eng::Handle<eng::ui::Joystick> joystick;

    float Speed() const { return speed; }
    glm::vec3 FingerStartPosition() const { return fingerStartPosition; }

    // Steering by dragging a finger from where it went down; not started by
    // the component itself.
    void MoveHole();

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void ObserveSpeedUpgrade();
    void MoveHoleWithJoystick();
    void HandleJoystickActivation();
    void EvaluateSpeed();
    // The hole's rim stays on the plate (the HoleManager beside it clamps).
    void KeepOnPlate();

    float speed = 0.0f;
    glm::vec3 fingerStartPosition{0.0f};
    eng::Handle<eng::render::Camera> cam;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    toolbox::EventBus* eventBus = nullptr;

    std::shared_ptr<eng::SerialDisposable> joystickLoop_ = std::make_shared<eng::SerialDisposable>();
    std::shared_ptr<eng::SerialDisposable> fingerDowns_ = std::make_shared<eng::SerialDisposable>();
    std::shared_ptr<eng::SerialDisposable> fingerUpdates_ = std::make_shared<eng::SerialDisposable>();
};

}  // namespace game
