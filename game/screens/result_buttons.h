#pragma once
// The battle's result screens: the next-level screen on a win, the retry
// screen on a loss. Each stays until its own button is clicked, which loads
// the level the level sequence now points at.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "toolbox/state/game_state.h"

namespace eng::ui {
class Button;
class View;
}  // namespace eng::ui
namespace toolbox {
class Game;
}

namespace game {

class ResultButton : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  protected:
    ResultButton(toolbox::GameState showsOn, const char* component)
        : showsOn_(showsOn), component_(component) {}

  private:
    void OnStarted() override;
    void HandleActivation();
    void HandleInteraction();

    eng::Handle<eng::ui::View> view;
    eng::Handle<eng::ui::Button> button;
    std::shared_ptr<toolbox::Game> game;
    toolbox::GameState showsOn_;
    const char* component_;
};

class NextLevelButton : public ResultButton {
  public:
    NextLevelButton() : ResultButton(toolbox::GameState::Success, "NextLevelButton") {}
};

class RetryButton : public ResultButton {
  public:
    RetryButton() : ResultButton(toolbox::GameState::Fail, "RetryButton") {}
};

}  // namespace game
