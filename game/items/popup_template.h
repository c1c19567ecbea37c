#pragma once
// Floating texts and numbers whose look comes from a template: the
// template's FloatingText carries the style, the popup module shows them.

#include <string>

#include <glm/vec3.hpp>

namespace eng {
class Template;
class World;
}  // namespace eng

namespace game {

// Nothing happens without a template; a template without a FloatingText
// shows the default look.
void ShowPopupText(eng::World& world, const eng::Template* popup, std::string text, glm::vec3 position);
void ShowPopupNumber(eng::World& world, const eng::Template* popup, double value, glm::vec3 position);

}  // namespace game
