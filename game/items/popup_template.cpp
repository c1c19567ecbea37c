/*
 * Shows popups through the world's Popups module, borrowing only the style from a template. Both
 * public functions run StyleOf first, which builds a short-lived copy to read that style, and then
 * pass content, position and style on.
 */
#include "game/items/popup_template.h"

#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/effects.h"

namespace game {
namespace {

// False means no copy could be made. A copy without a FloatingText still gives true and leaves
// style as the caller constructed it.
bool StyleOf(eng::World& world, const eng::Template& popup, glm::vec3 position,
             eng::render::PopupStyle& style) {
    eng::SceneObject* copy = eng::Instantiate(world, popup, position, eng::kIdentityRotation);
    if (!copy) return false;
    if (auto* text = copy->GetComponentInChildren<eng::render::FloatingText>(true)) style = text->style;
    // The popup lives in the popup module; the copy only carried its look.
    world.Destroy(copy);
    return true;
}

}  // namespace

void ShowPopupText(eng::World& world, const eng::Template* popup, std::string text, glm::vec3 position) {
    eng::render::PopupStyle style;
    // The null test must stay first, because StyleOf takes the template by reference.
    if (!popup || !StyleOf(world, *popup, position, style)) return;
    world.GetModule<eng::render::Popups>().Show(std::move(text), position, style);
}

void ShowPopupNumber(eng::World& world, const eng::Template* popup, double value, glm::vec3 position) {
    eng::render::PopupStyle style;
    if (!popup || !StyleOf(world, *popup, position, style)) return;
    world.GetModule<eng::render::Popups>().ShowNumber(value, position, style);
}

}  // namespace game
