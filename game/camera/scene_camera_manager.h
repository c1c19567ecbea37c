#pragma once
// Makes the hole's camera live in the collect phase and the battle cameras
// from the drawing phase on, by priority (the highest live camera wins).

#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/camera.h"
#include "game/phases/phase.h"
#include "toolbox/singletons/scene_singleton.h"

namespace eng {
class AppContext;
}

namespace game {

class GamePhaseManager;

class SceneCameraManager : public toolbox::SceneSingleton<SceneCameraManager> {
  public:
    static constexpr int HighPriority = 1000;
    static constexpr int LowPriority = 10;

    // The camera button shows itself only when this is set.
    bool UseCameraButton() const { return useCameraButton; }
    // Makes the next battle camera live, wrapping round.
    void SwitchActiveCamera();

    int CurrentCamIndex() const { return currentCamIndex; }

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void HandleActiveCamera();
    void OnPhase(Phase phase);
    eng::render::VirtualCamera& AttackCamera(std::size_t index) const;

    eng::Handle<eng::render::VirtualCamera> holeCamera;
    std::vector<eng::Handle<eng::render::VirtualCamera>> attackPhaseCameras;
    bool useCameraButton = false;
    int currentCamIndex = 0;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
};

void RegisterCameraClasses(eng::AppContext& app);

}  // namespace game
