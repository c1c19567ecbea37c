/*
 * Links the menu objects to the game state and the play button to the start of a level. The view
 * subscribes to the state, logs it and toggles the menu object, while the button calls the game
 * and then the phase manager on each click.
 */
#include "game/screens/main_menu_view.h"

#include <stdexcept>

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/log/log.h"
#include "engine/rx/frame_sources.h"
#include "engine/text/enum_name.h"
#include "engine/text/format.h"
#include "engine/ui/button.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"

namespace game {

void MainMenuView::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("mainMenu", mainMenu);
}

void MainMenuView::HandleMenuView() {
    auto game = toolbox::ServiceLocator::RequireService<toolbox::Game>();
    // Held weakly because the game's own state stream stores this callback; a shared pointer could
    // keep the game alive through itself.
    std::weak_ptr<toolbox::Game> weakGame = game;
    eng::AddTo(game->ObserveState().Subscribe([this, weakGame](const toolbox::GameState& state) {
        // Names the game's current state, which a nested change may have moved on.
        const auto current = weakGame.lock();
        // If MainMenu is delivered after a nested change to another state, the log names the newer
        // state, while the menu below still follows the delivered one.
        const toolbox::GameState named = current ? current->CurrentState() : state;
        eng::log::Info("{}", eng::text::Format("current state is {0}", std::string(eng::text::EnumName(named))));
        if (eng::SceneObject* menu = mainMenu.Get()) menu->SetActive(state == toolbox::GameState::MainMenu);
    }),
               *this);
}

void TapToPlayButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("button", button);
}

void TapToPlayButton::HandleButton() {
    eng::ui::Button* ui = button.Get();
    // A missing button stops the start with an exception, whereas a missing menu object above is
    // just skipped.
    if (!ui) throw std::logic_error("TapToPlayButton on '" + Object().Name() + "': button is not set");
    GetLifetime().Add(ui->OnClick().Connect([] {
        toolbox::ServiceLocator::RequireService<toolbox::Game>()->StartGame();
        toolbox::ServiceLocator::RequireService<GamePhaseManager>()->StartCollectPhase();
    }));
}

}  // namespace game
