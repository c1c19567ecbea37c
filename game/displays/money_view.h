/*
 * Keeps a label in step with the player's money. OnStarted must fetch the shared service before
 * UpdateMoneyText, which subscribes through it.
 */
#pragma once
// The player's money as a number.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::ui {
class Label;
}

namespace game {

class PlayerMoney;

class MoneyView : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void UpdateMoneyText();

    eng::Handle<eng::ui::Label> moneyText;
    std::shared_ptr<PlayerMoney> playerMoney;
};

}  // namespace game
