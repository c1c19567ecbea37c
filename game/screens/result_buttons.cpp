/*
 * Shows a button's view when the game reaches one chosen state, and on a click loads the level and
 * hides the view. The state comes from showsOn_, and component_ names the button in field checks.
 */
#include "game/screens/result_buttons.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "engine/ui/button.h"
#include "engine/ui/view.h"
#include "game/displays/required_field.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"

namespace game {

void ResultButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("view", view);
    v.Field("button", button);
}

void ResultButton::OnStarted() {
    // Both handlers use game, so it must be set first.
    game = toolbox::ServiceLocator::RequireService<toolbox::Game>();
    HandleActivation();
    HandleInteraction();
}

void ResultButton::HandleActivation() {
    // Other states are filtered out and do not hide the view; only the click does.
    eng::AddTo(game->ObserveState()
                   .Where([this](const toolbox::GameState& state) { return state == showsOn_; })
                   .Subscribe([this](const toolbox::GameState&) {
                       RequiredField(*this, component_, view, "view").Show();
                   }),
               *this);
}

void ResultButton::HandleInteraction() {
    GetLifetime().Add(RequiredField(*this, component_, button, "button").OnClick().Connect([this] {
        game->LoadLevel();
        // Looked up after LoadLevel, and skipped if the view is no longer there.
        if (eng::ui::View* screen = view.Get()) screen->Hide();
    }));
}

}  // namespace game
