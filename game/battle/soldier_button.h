#pragma once
// The control of one soldier kind: shows how many are left, selects the kind
// when clicked, and goes away when the kind is absent or used up.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::ui {
class Button;
class Label;
}  // namespace eng::ui
namespace toolbox {
class Id;
}

namespace game {

class SoldierButton : public eng::Component {
  public:
    toolbox::Id* id = nullptr;
    eng::Handle<eng::ui::Button> button;
    eng::Handle<eng::ui::Label> soldierCountText;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void HandleView();
    void HandleInteraction();
    void ShowCount(int count);
};

}  // namespace game
