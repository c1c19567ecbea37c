#pragma once
// Registers the fighting soldiers and the projectile (and, first, the
// soldier classes they build on).

namespace eng {
class AppContext;
}

namespace game {

void RegisterAttackClasses(eng::AppContext& app);

}  // namespace game
