// The shipped Level01 played to the battle's end inside the game's own run:
// a bot in the frame's input step taps to play, steers the hole onto items,
// places every soldier collected and starts the fight, retrying after a loss.
// The run's trace must show, at every end, a save whose money is the money
// the screen shows then: quitting on the result screen loses no coin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/save/save_file.h"
#include "engine/ui/label.h"
#include "game/app/game_runner.h"
#include "game/battle/battle_arena.h"
#include "game/battle/soldier_bag.h"
#include "game/displays/money_view.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "tests/e2e/play_support.h"
#include "tests/support/temp_dir.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"

namespace {

using game::Phase;
using toolbox::GameState;
using toolbox::ServiceLocator;

// One end of a battle as the bot saw it.
struct Ending {
    long long frame;
    GameState state;
    std::string moneyShown;
};

// Plays one level after the other as a player would, from the frame's input
// step, so that everything it does lands as a scripted click would.
class Bot {
public:
    struct Plan {
        std::size_t soldiers;  // placed at most in a drawing phase
        std::size_t tries;     // battles fought at most while they are lost
        bool lastOneLate;      // the last soldier is placed once the battle runs
    };
    Bot(eng::World& world, Plan plan) : world_(world), plan_(plan) {}

    void Frame() {
        const GameState state = ServiceLocator::GetService<toolbox::Game>()->CurrentState();
        const Phase phase = ServiceLocator::GetService<game::GamePhaseManager>()->CurrentPhase();
        const long long frame = world_.GetTime().FrameCount();
        switch (step_) {
            case Step::Menu:
                if (state == GameState::MainMenu && Click("TapToPlay")) step_ = Step::Collect;
                break;
            case Step::Collect:
                if (phase == Phase::Collect) {
                    game::test::SteerToNearestItem(world_);
                } else {
                    game::test::Steer(world_, {0.0f, 0.0f});
                    if (phase == Phase::Drawing) {
                        waitUntil_ = frame + 90;  // the screen slides in, the camera blends to the arena
                        step_ = Step::Drawing;
                    }
                }
                break;
            case Step::Drawing:
                if (frame >= waitUntil_) Place(frame);
                break;
            case Step::Battle:
                if (late_ == Late::Waiting && frame >= waitUntil_) PlaceLate(frame);
                if (late_ == Late::Placed) WatchLate();
                if (state == GameState::Success || state == GameState::Fail) {
                    endings.push_back({frame, state, MoneyShown()});
                    waitUntil_ = frame + 60;
                    step_ = Step::Result;
                }
                break;
            case Step::Result:
                if (frame < waitUntil_) break;
                if (endings.back().state == GameState::Success) {
                    step_ = Click("NextLevel") ? Step::Done : Step::Result;
                } else if (endings.size() < plan_.tries && Click("Retry")) {
                    // A new drawing phase: every kind and spot is free again.
                    spots_.clear();
                    spot_ = 0;
                    kind_ = 0;
                    picked_ = false;
                    step_ = Step::Menu;
                }
                break;
            case Step::Done:
                break;
        }
    }

    bool Won() const { return !endings.empty() && endings.back().state == GameState::Success; }

    std::vector<Ending> endings;

private:
    enum class Step { Menu, Collect, Drawing, Battle, Result, Done };
    enum class Late { None, Waiting, Placed };

    bool Click(const char* name) { return game::test::Click(world_, name); }
    // Each kind's button in turn, then taps on free spots of the player's
    // ground (a touch, a lift a frame later, two frames apart) until the
    // kind is used up; then the fight.
    void Place(long long frame) {
        auto& touch = world_.GetModule<eng::input::Touch>();
        if (fingerDown_) {
            touch.InjectUp(0);
            fingerDown_ = false;
            nextTap_ = frame + 3;
            return;
        }
        if (frame < nextTap_) return;
        if (spots_.empty()) FindSpots();
        while (kind_ < kKinds.size() && !world_.FindObjectByName(kKinds[kind_])) {
            ++kind_;
            picked_ = false;
        }
        const bool holdLast = plan_.lastOneLate && late_ == Late::None && SoldiersLeft() == 1;
        if (kind_ < kKinds.size() && spot_ < spots_.size() && placed_ < plan_.soldiers && !holdLast) {
            if (!picked_) {
                picked_ = Click(kKinds[kind_]);
                nextTap_ = frame + 2;
                return;
            }
            const glm::vec2 at = spots_[spot_++];
            touch.InjectDown(0, at.x, at.y);
            fingerDown_ = true;
            ++placed_;
            return;
        }
        if (Click("StartBattle")) {
            step_ = Step::Battle;
            placed_ = 0;
            picked_ = false;
            if (holdLast) {
                late_ = Late::Waiting;
                waitUntil_ = frame + 60;  // the fight is under way
            }
        }
    }
    int SoldiersLeft() {
        int left = 0;
        for (const auto& [kind, count] : game::SoldierBag::Instance(&world_)->CollectedSoldiersDict())
            left += count->Value();
        return left;
    }
    // A touch while the battle runs; the kind picked last is still selected.
    void PlaceLate(long long frame) {
        auto& touch = world_.GetModule<eng::input::Touch>();
        if (fingerDown_) {
            touch.InjectUp(0);
            fingerDown_ = false;
            for (game::Soldier* soldier : game::test::PlayerSoldiers(world_))
                if (std::find(before_.begin(), before_.end(), soldier) == before_.end()) lateSoldier = soldier;
            // A spot the side camera sees behind a soldier is refused: the next one then.
            late_ = lateSoldier ? Late::Placed : Late::Waiting;
            if (auto* arena = world_.FindFirst<game::BattleArena>(); arena && lateSoldier)
                lateListed = arena->playerSoldiers.Contains(eng::Handle<game::Soldier>(lateSoldier));
            return;
        }
        // The camera follows the battle: the ground shows elsewhere now.
        spots_.clear();
        FindSpots();
        if (spots_.empty()) return;
        before_ = game::test::PlayerSoldiers(world_);
        const glm::vec2 at = spots_[(spots_.size() / 2 + lateTries_++) % spots_.size()];
        touch.InjectDown(0, at.x, at.y);
        fingerDown_ = true;
        (void)frame;
    }
    // Whether the late soldier took part: it chose whom to walk to or hit.
    void WatchLate() {
        game::Soldier* soldier = lateSoldier.Get();
        if (!soldier) return;
        if (soldier->MoveTarget.Value() || soldier->AttackTarget.Value()) lateFought = true;
    }

public:
    eng::Handle<game::Soldier> lateSoldier;
    bool lateListed = false;  // filed by the arena when it was placed
    bool lateFought = false;

private:
    void FindSpots() {
        if (eng::render::Camera* camera = eng::render::Camera::Main(world_))
            spots_ = game::test::PlayerGroundSpots(*camera, 60.0f);
    }
    std::string MoneyShown() {
        for (game::MoneyView* view : world_.FindAll<game::MoneyView>(true))
            if (auto* label = view->Object().GetComponentInChildren<eng::ui::Label>(true)) return label->Text();
        return "no money display";
    }

    static inline const std::vector<const char*> kKinds = {"MeleeButton", "ArcherButton", "BomberButton"};
    eng::World& world_;
    const Plan plan_;
    Late late_ = Late::None;
    std::size_t lateTries_ = 0;
    std::vector<game::Soldier*> before_;
    std::size_t placed_ = 0;
    Step step_ = Step::Menu;
    long long waitUntil_ = 0;
    long long nextTap_ = 0;
    std::vector<glm::vec2> spots_;
    std::size_t spot_ = 0;
    std::size_t kind_ = 0;
    bool picked_ = false;
    bool fingerDown_ = false;
};

struct TraceLine {
    long long frame;
    std::string text;  // after the frame number
};

std::vector<TraceLine> ParseTrace(const std::string& out) {
    std::vector<TraceLine> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        if (space == std::string::npos || space == 0 || line.find_first_not_of("0123456789") != space) continue;
        lines.push_back({std::stoll(line.substr(0, space)), line.substr(space + 1)});
    }
    return lines;
}

class BattleEndSaveE2E : public ::testing::Test {
protected:
    void TearDown() override {
        eng::AppContext::ResetForTests();
        eng::save::SetSavePath({});
    }

    // Runs the game with the bot and checks every battle's end in its trace.
    // `bot` is kept for further checks.
    void PlayAndCheck(Bot::Plan plan, GameState lastEnd, std::unique_ptr<Bot>& bot) {
        // A script with nothing in it: the run is scripted, so no demo taps.
        // Which try is won turns on small differences in the battles before
        // it; the bot retries with every kind and spot free again.
        const std::string input = (dir / "none.txt").string();
        std::ofstream(input).close();
        const std::vector<std::string> args = {"--trace", "--seed", "2", "--frames", "8000", "--input", input,
                                               "--save", (dir / "save.db").string()};
        eng::AppContext::ResetForTests();
        eng::log::SetConsoleEnabled(false);
        game::RunParse parsed = game::ParseRunArguments(args);
        ASSERT_TRUE(parsed.options) << parsed.error;

        eng::DisposablePtr botSystem;
        // The run's window hook hands over the booted world; with no window
        // opened, the run goes on headless with the bot in its input step.
        auto host = [&](eng::World& world, const game::RunOptions&) -> std::optional<int> {
            bot = std::make_unique<Bot>(world, plan);
            botSystem = world.AddSystem(eng::FrameStage::Input, 160, [&](float) { bot->Frame(); });
            return std::nullopt;
        };
        std::ostringstream out, err;
        const int code = game::RunGame(*parsed.options, out, err, host);
        eng::log::SetConsoleEnabled(true);
        ASSERT_EQ(code, 0) << err.str();
        ASSERT_TRUE(bot);
        if (std::getenv("HA_E2E_SHOW")) std::cout << out.str();

        ASSERT_FALSE(bot->endings.empty()) << "no battle ended";
        EXPECT_EQ(bot->endings.back().state, lastEnd) << "after " << bot->endings.size() << " battles";
        const std::vector<TraceLine> trace = ParseTrace(out.str());
        std::size_t from = 0;
        for (const Ending& end : bot->endings) {
            const std::string what = end.state == GameState::Success ? "Success" : "Fail";
            SCOPED_TRACE(what + " at frame " + std::to_string(end.frame));
            std::size_t at = from;
            while (at < trace.size() && trace[at].text != "state " + what) ++at;
            ASSERT_LT(at, trace.size());
            // The save of the end: in the frame the battle ended, before any load.
            std::string money;
            for (std::size_t i = at + 1; i < trace.size() && trace[i].text.rfind("state ", 0) != 0; ++i) {
                if (trace[i].text.rfind("save Money ", 0) == 0) {
                    EXPECT_EQ(trace[i].frame, trace[at].frame);
                    money = trace[i].text.substr(std::string("save Money ").size());
                    break;
                }
            }
            EXPECT_EQ(money, end.moneyShown) << "the save at the end holds what the screen shows";
            from = at + 1;
        }
        std::vector<std::string> problems;
        for (const TraceLine& line : trace)
            if (line.text.rfind("log error", 0) == 0 || line.text.rfind("log warning", 0) == 0)
                problems.push_back(line.text);
        EXPECT_EQ(problems, std::vector<std::string>{});
    }

    eng::test::TempDir dir{"holearmy-battle-save"};
};

// The last soldier is placed a second into the fight: it must join it.
TEST_F(BattleEndSaveE2E, Level01WonSavesEveryCoinTheScreenShows) {
    std::unique_ptr<Bot> bot;
    PlayAndCheck({std::numeric_limits<std::size_t>::max(), 3, true}, GameState::Success, bot);
    ASSERT_TRUE(bot);
    EXPECT_TRUE(bot->lateSoldier.WasSet()) << "no soldier was placed during the battle";
    EXPECT_TRUE(bot->lateListed) << "the soldier placed during the battle was not listed";
    EXPECT_TRUE(bot->lateFought) << "the soldier placed during the battle never chose a target";
}

TEST_F(BattleEndSaveE2E, Level01LostByALoneSoldierSavesTheCoinsItEarned) {
    std::unique_ptr<Bot> bot;
    PlayAndCheck({1, 1, false}, GameState::Fail, bot);
}

}  // namespace
