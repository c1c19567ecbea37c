#pragma once
// Makes every class the game's data names known: the engine's and the
// toolbox's that the game uses, and the game's own. Call it before booting
// (repeating it is harmless).

namespace eng {
class AppContext;
}

namespace game {

void RegisterGameClasses(eng::AppContext& app);

}  // namespace game
