/*
 * Writes the player's level into a label once, at start. There is no subscription, so a later
 * level change does not reach the text.
 */
#include "game/displays/player_level_view.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "game/displays/required_field.h"
#include "game/levels/player_level.h"
#include "toolbox/config/service_locator.h"

namespace game {

void PlayerLevelView::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("levelText", levelText);
    v.Field("format", format);
}

void PlayerLevelView::OnStarted() {
    const int level = toolbox::ServiceLocator::RequireService<PlayerLevel>()->Current();
    // The format is authored, with {0} taking the level: "Level {0}" and level 3 give "Level 3".
    RequiredField(*this, "PlayerLevelView", levelText, "levelText").SetText(eng::text::Format(format, level));
}

}  // namespace game
