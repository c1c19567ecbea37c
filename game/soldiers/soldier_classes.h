#pragma once
// Registers the soldier's components, its setup asset and the attack clips'
// event receivers.

namespace eng {
class AppContext;
}

namespace game {

void RegisterSoldierClasses(eng::AppContext& app);

}  // namespace game
