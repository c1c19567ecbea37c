/*
 * Turns phase changes into camera priorities. OnStarted fetches the phase service and then
 * subscribes OnPhase to it, so the service must be registered before this component starts.
 * Collect favours the hole's camera, Drawing the first battle camera, and Attack steps on to the
 * next one unless the camera button is in charge of switching. SwitchActiveCamera is also bound by
 * name, so it can be called from outside the phase flow.
 */
#include "game/camera/scene_camera_manager.h"

#include <stdexcept>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"

namespace game {

void SceneCameraManager::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("holeCamera", holeCamera);
    v.Field("attackPhaseCameras", attackPhaseCameras);
    v.Field("useCameraButton", useCameraButton);
}

void SceneCameraManager::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    HandleActiveCamera();
}

void SceneCameraManager::HandleActiveCamera() {
    // The lambda holds a bare this, so the subscription is tied to the component's lifetime.
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) { OnPhase(phase); }),
               *this);
}

eng::render::VirtualCamera& SceneCameraManager::AttackCamera(std::size_t index) const {
    if (index >= attackPhaseCameras.size())
        throw std::logic_error("SceneCameraManager on '" + Object().Name() +
                               "': attackPhaseCameras has no camera " + std::to_string(index));
    eng::render::VirtualCamera* camera = attackPhaseCameras[index].Get();
    // An unset entry is skipped when priorities are lowered, but it is an error once that camera
    // has to go live.
    if (!camera)
        throw std::logic_error("SceneCameraManager on '" + Object().Name() + "': attackPhaseCameras[" +
                               std::to_string(index) + "] is not set");
    return *camera;
}

void SceneCameraManager::OnPhase(Phase phase) {
    switch (phase) {
        case Phase::Collect:
            if (eng::render::VirtualCamera* hole = holeCamera.Get()) hole->SetPriority(HighPriority);
            for (auto& camera : attackPhaseCameras)
                if (camera) camera->SetPriority(LowPriority);
            break;
        case Phase::Drawing:
            if (eng::render::VirtualCamera* hole = holeCamera.Get()) hole->SetPriority(LowPriority);
            // Unlike the hole's camera, which may be unset, entry 0 is required from this phase
            // on.
            AttackCamera(0).SetPriority(HighPriority);
            break;
        case Phase::Attack:
            if (!useCameraButton) SwitchActiveCamera();
            break;
        default:
            break;
    }
}

void SceneCameraManager::SwitchActiveCamera() {
    if (attackPhaseCameras.empty()) AttackCamera(0);  // names the missing camera
    const int next = currentCamIndex + 1;
    // With three cameras the index runs 0, 1, 2, 0. It starts at 0, so the first switch picks
    // camera 1; with a single camera, next is 1, equals the size and wraps back to 0.
    currentCamIndex = next == static_cast<int>(attackPhaseCameras.size()) ? 0 : next;
    // This loop lowers the chosen camera as well, so the raise has to come after it.
    for (auto& camera : attackPhaseCameras)
        if (camera) camera->SetPriority(LowPriority);
    AttackCamera(static_cast<std::size_t>(currentCamIndex)).SetPriority(HighPriority);
}

void RegisterCameraClasses(eng::AppContext& app) {
    app.Classes().RegisterComponent<SceneCameraManager>("SceneCameraManager");
    app.BoundCalls().Register<SceneCameraManager>("SwitchActiveCamera",
                                                  &SceneCameraManager::SwitchActiveCamera);
}

}  // namespace game
