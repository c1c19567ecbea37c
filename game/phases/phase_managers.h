#pragma once
// Switch the two halves of a level's world when the drawing phase begins:
// the collect-phase world goes off, the attack-phase world comes on. Neither
// switches back; the next level load brings both in their authored state.

#include <memory>

#include "engine/core/handle.h"
#include "toolbox/singletons/scene_singleton.h"

namespace eng {
class SceneObject;
}

namespace game {

class GamePhaseManager;

class CollectPhaseManager : public eng::Component {
public:
    void Describe(eng::FieldVisitor& v) override;

private:
    void OnStarted() override { HandleActivation(); }
    void HandleActivation();

    eng::Handle<eng::SceneObject> collectPhaseParent;
};

class AttackPhaseManager : public toolbox::SceneSingleton<AttackPhaseManager> {
public:
    void Describe(eng::FieldVisitor& v) override;

private:
    void OnStarted() override;
    void HandleActivation();

    eng::Handle<eng::SceneObject> attackPhaseParent;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
};

}  // namespace game
