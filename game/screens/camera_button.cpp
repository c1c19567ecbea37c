/*
 * Connects a button to the scene's camera manager and its view to the game phase. OnStarted finds
 * the manager first because both handlers need it. Visibility follows the phase only if the
 * manager asks for the camera button, while clicks are connected either way.
 */
#include "game/screens/camera_button.h"

#include <algorithm>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "engine/ui/button.h"
#include "engine/ui/view.h"
#include "game/camera/scene_camera_manager.h"
#include "game/displays/required_field.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"

namespace game {

void CameraButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("view", view);
    v.Field("button", button);
    v.Field("activePhases", activePhases);
}

void CameraButton::OnStarted() {
    sceneCameraManager = SceneCameraManager::Instance(&GetWorld());
    HandleActivation();
    HandleInteraction();
}

void CameraButton::HandleActivation() {
    // Read once at start. When it is false nothing here shows or hides the view, which keeps its
    // state.
    if (!RequiredField(*this, "CameraButton", sceneCameraManager, "sceneCameraManager").UseCameraButton())
        return;
    eng::AddTo(toolbox::ServiceLocator::RequireService<GamePhaseManager>()->ObservePhase().Subscribe(
                   [this](const Phase& phase) {
                       eng::ui::View& screen = RequiredField(*this, "CameraButton", view, "view");
                       // With Drawing and Attack listed, Collect hides the view and Drawing shows
                       // it; an empty list hides it in every phase.
                       if (std::find(activePhases.begin(), activePhases.end(), phase) != activePhases.end())
                           screen.Show();
                       else
                           screen.Hide();
                   }),
               *this);
}

void CameraButton::HandleInteraction() {
    GetLifetime().Add(RequiredField(*this, "CameraButton", button, "button").OnClick().Connect([this] {
        RequiredField(*this, "CameraButton", sceneCameraManager, "sceneCameraManager").SwitchActiveCamera();
    }));
}

}  // namespace game
