#pragma once
// The player's level in a label, written through an authored format
// ("LEVEL {0}") when the level scene starts. The level only rises with a win,
// after which the next scene brings a new view.

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::ui {
class Label;
}

namespace game {

class PlayerLevelView : public eng::Component {
  public:
    eng::Handle<eng::ui::Label> levelText;
    std::string format = "{0}";

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
};

}  // namespace game
