#pragma once
// Makes the money, timer and progress displays known by name.

namespace eng {
class AppContext;
}

namespace game {

void RegisterDisplaysClasses(eng::AppContext& app);

}  // namespace game
