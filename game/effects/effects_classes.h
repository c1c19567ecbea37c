#pragma once
// Makes the visual helpers known by name to scenes and templates.

namespace eng {
class AppContext;
}

namespace game {

void RegisterEffectsClasses(eng::AppContext& app);

}  // namespace game
