#pragma once
// The drawing phase's screens: the soldier buttons and the two start buttons
// show during the drawing phase only. The start-battle button is usable only
// after a soldier was placed; the start-attack button has no such gate.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::ui {
class Button;
class View;
}  // namespace eng::ui

namespace game {

class GamePhaseManager;

class SoldiersViewManager : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;

    eng::Handle<eng::ui::View> view;
};

class StartAttackButton : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void HandleActivation();
    void HandleInteraction();

    eng::Handle<eng::ui::View> view;
    eng::Handle<eng::ui::Button> button;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
};

class StartBattleButton : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void HandleIntractability();
    void HandleActivation();
    void HandleInteraction();

    eng::Handle<eng::ui::View> view;
    eng::Handle<eng::ui::Button> button;
};

// Shows and hides `view` with the phase: shown exactly during the drawing phase.
void ShowDuringDrawing(eng::Component& owner, const char* component, eng::Handle<eng::ui::View>& view,
                       GamePhaseManager& phases);

}  // namespace game
