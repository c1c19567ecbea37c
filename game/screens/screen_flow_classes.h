#pragma once
// Makes the screens of a level's road (transition, drawing-phase screens,
// result screens, camera button) known by name.

namespace eng {
class AppContext;
}

namespace game {

void RegisterScreenFlowClasses(eng::AppContext& app);

}  // namespace game
