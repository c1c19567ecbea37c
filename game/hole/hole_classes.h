#pragma once
// Makes the hole's and the items' components and events known by name.

namespace eng {
class AppContext;
}

namespace game {

void RegisterHoleClasses(eng::AppContext& app);

}  // namespace game
