/*
 * Subscribes to the player's money when the component starts and rewrites the label with each
 * value it receives.
 */
#include "game/displays/money_view.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "game/displays/required_field.h"
#include "game/upgrades/player_money.h"
#include "toolbox/config/service_locator.h"

namespace game {

void MoneyView::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("moneyText", moneyText);
}

void MoneyView::OnStarted() {
    playerMoney = toolbox::ServiceLocator::RequireService<PlayerMoney>();
    UpdateMoneyText();
}

void MoneyView::UpdateMoneyText() {
    // The lambda uses this, so AddTo binds the subscription to the component. The label is
    // resolved per value, so an unset moneyText shows up only when a value arrives.
    eng::AddTo(playerMoney->ObserveMoney().Subscribe([this](const int& money) {
        RequiredField(*this, "MoneyView", moneyText, "moneyText").SetText(eng::text::Format("{0}", money));
    }),
               *this);
}

}  // namespace game
