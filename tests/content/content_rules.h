#pragma once
// The rules that live in authored data: what the code leaves to the scenes,
// templates and resources and the game breaks without. Each rule looks at a
// level scene as the game loaded it (booted to its menu) and says, for every
// breach, the rule and the object: "<rule>: '<object>' ...".

#include <string>
#include <vector>

namespace eng {
class World;
}

namespace game::content {

namespace rule {
inline constexpr const char* PlacedSoldiersBlock = "placed soldiers block their spot";
inline constexpr const char* SwallowCatches = "the swallow trigger catches what falls through";
inline constexpr const char* HoleHasRim = "the hole has a rim on its plate";
inline constexpr const char* FloorsBurstBombs = "every floor a bomb can reach bursts it";
inline constexpr const char* Displays = "every display is there";
inline constexpr const char* MenuShowsPlayerLevel = "the menu shows the player's level";
inline constexpr const char* HoleShowsProgress = "the hole shows its progress";
inline constexpr const char* ItemsBecomeSoldiers = "every item kind has a soldier";
inline constexpr const char* LevelsReachable = "the hole's levels can be reached";
inline constexpr const char* Buttons = "every button the screens need";
inline constexpr const char* HudApart = "the HUD's boxes keep apart";
inline constexpr const char* TimerHidesWhole = "the timer hides whole";
inline constexpr const char* SpritesExist = "every sprite's image exists";
inline constexpr const char* CardsLeaveEnemyInView = "the soldier cards leave the enemy's ground in view";
}  // namespace rule

// Every breach in the level scene loaded in `world` (after its menu shows,
// screen 720 x 1280), each "<rule>: <what, naming the object>".
std::vector<std::string> CheckLevel(eng::World& world);

}  // namespace game::content
