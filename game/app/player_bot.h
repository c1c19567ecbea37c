#pragma once
// A player bot: a test harness that plays the shipped levels the way a
// player does, through the screen only. It taps buttons where they are drawn,
// steers the hole with a finger on the joystick toward the items that fit the
// opening, taps the collected soldiers onto free spots spread over the
// player's ground, starts the battle and then goes to the next level or
// retries. On the way it checks what the content promises and lists what
// broke (Problems()); it reports its figures per level played.
//
// It runs inside the world's input step (after the fingers and the UI's
// clicks), so its fingers reach the game at the next frame, as a real
// touch would. Reachable as the runner's --autoplay.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace game {

struct BotOptions {
    // Seconds of each collect phase the bot steers; after that it lets the
    // stick go. Below the countdown's length it plays a poor collection.
    float steerSeconds = 1e9f;
    // Buy every upgrade the money allows in each menu, the hole size first.
    bool buyUpgrades = false;
    // Level results (wins and losses) to play; 0 plays on for ever.
    int levels = 0;
    // Compare the saved money with the shown money once each battle has ended.
    bool checkSavedMoney = true;
    // Wait in each level's menu, once it has faded in, until PlayOn(): a
    // soak measures the world there and picks how the next level is played.
    bool waitInMenus = false;
};

struct BotLevelReport {
    std::string scene;
    int items = 0;              // on the plate when the collect phase began
    int swallowed = 0;          // items the swallower took that became soldiers
    int fellThrough = 0;        // items seen below the plate, every one of them caught
    int holeLevelUps = 0;
    float holeSizeStart = 0.0f, holeSizeEnd = 0.0f;
    int upgradesBought = 0;
    int soldiersCollected = 0;  // in the collected-soldiers container at the drawing phase
    int placed = 0;
    int playerSoldiers = 0;     // filed by the battle arena when the attack began
    int enemySoldiers = 0;
    int playerSurvivors = 0, enemySurvivors = 0;
    std::string outcome;        // "won", "lost", "replayed" (nothing collected)
    int moneyShown = -1, moneySaved = -1;
    float battleSeconds = 0.0f;

    std::string Summary() const;
};

class PlayerBot {
  public:
    // `say` receives one line per level played (and nothing else).
    PlayerBot(eng::World& world, BotOptions options, std::function<void(const std::string&)> say = {});
    ~PlayerBot();
    PlayerBot(const PlayerBot&) = delete;
    PlayerBot& operator=(const PlayerBot&) = delete;

    // The levels played, in order; the one under way is not listed yet.
    const std::vector<BotLevelReport>& Reports() const;
    // What went against the game's promises, each naming the level and the object.
    const std::vector<std::string>& Problems() const;
    // The asked number of level results has been played.
    bool Done() const;
    // With waitInMenus: the bot waits in a level's menu for PlayOn().
    bool WaitingInMenu() const;
    // Plays the level whose menu shows, with these options from now on.
    void PlayOn(const BotOptions& options);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace game
