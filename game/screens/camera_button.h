#pragma once
// Switches the battle camera on each click; when the level uses the camera
// button, it shows only in the phases it is authored for.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/phases/phase.h"

namespace eng::ui {
class Button;
class View;
}  // namespace eng::ui

namespace game {

class SceneCameraManager;

class CameraButton : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void HandleActivation();
    void HandleInteraction();

    eng::Handle<eng::ui::View> view;
    eng::Handle<eng::ui::Button> button;
    std::vector<Phase> activePhases;
    eng::Handle<SceneCameraManager> sceneCameraManager;
};

}  // namespace game
