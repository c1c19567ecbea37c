#pragma once
// Makes the drawing phase's and the battle's classes known by name.

namespace eng {
class AppContext;
}

namespace game {

void RegisterBattleClasses(eng::AppContext& app);

}  // namespace game
