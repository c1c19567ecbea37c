#pragma once
// Shows the main menu exactly while the state is MainMenu.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class SceneObject;
}
namespace eng::ui {
class Button;
}

namespace game {

class MainMenuView : public eng::Component {
public:
    void Describe(eng::FieldVisitor& v) override;

private:
    void OnStarted() override { HandleMenuView(); }
    // Logs "current state is <state>" for every value, then switches the menu.
    void HandleMenuView();

    eng::Handle<eng::SceneObject> mainMenu;
};

// Starts the level: Game::StartGame, then the collect phase.
class TapToPlayButton : public eng::Component {
public:
    void Describe(eng::FieldVisitor& v) override;

private:
    void OnStarted() override { HandleButton(); }
    void HandleButton();

    eng::Handle<eng::ui::Button> button;
};

}  // namespace game
