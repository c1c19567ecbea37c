/*
 * Boots games from chosen saved rows or data folders and checks which services come up, which
 * values they load, what is written to the store and how a bad configuration is reported. The
 * in-memory store keeps a log of its writes and a count of its commits, so the tests compare both
 * the order of writes and how they are grouped. Two helpers turn the registered services and the
 * write log into plain strings for that. The last test follows progress through a loss, a win and
 * an upgrade reset in a single game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "game/config/app_config.h"
#include "game/config/repositories.h"
#include "game/levels/player_level.h"
#include "game/levels/scene_management.h"
#include "game/levels/vorla_scene_based_game_levels.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_resetter.h"
#include "tests/game/support/game_world.h"
#include "tests/support/temp_dir.h"
#include "toolbox/state/game.h"

namespace game {
namespace {

using eng::save::MemorySaveStore;
using eng::save::ValueType;
using test::GameWorld;
using toolbox::GameState;
using toolbox::ServiceLocator;

// Which of the game's services are registered, in the order they should come.
std::string Registered() {
    // The names come out in the order of the calls below, not in the order of registration. The
    // string therefore proves presence at a given moment and nothing about which service came
    // first.
    std::string out;
    auto add = [&](bool present, const char* name) {
        if (present) out += std::string(out.empty() ? "" : " ") + name;
    };
    add(ServiceLocator::HasService<PlayerMoney>(), "PlayerMoney");
    add(ServiceLocator::HasService<UpgradableAttributeCurves>(), "UpgradableAttributeCurves");
    add(ServiceLocator::HasService<UpgradableAttributes>(), "UpgradableAttributes");
    add(ServiceLocator::HasService<GamePhaseManager>(), "GamePhaseManager");
    add(ServiceLocator::HasService<UpgradeResetter>(), "UpgradeResetter");
    add(ServiceLocator::HasService<ResourcesRepository>(), "ResourcesRepository");
    add(ServiceLocator::HasService<ColorRepository>(), "ColorRepository");
    add(ServiceLocator::HasService<VorlaSceneBasedGameLevels>(), "VorlaSceneBasedGameLevels");
    add(ServiceLocator::HasService<SceneManagement>(), "SceneManagement");
    add(ServiceLocator::HasService<PlayerLevel>(), "PlayerLevel");
    return out;
}

// Lists the writes from position `from` on as "key=value" pairs. Passing the log size noted before
// an action leaves just what that action wrote.
std::string Log(const MemorySaveStore& store, std::size_t from = 0) {
    std::string out;
    const auto& log = store.WriteLog();
    for (std::size_t i = from; i < log.size(); ++i) {
        const auto& w = log[i];
        out += (out.empty() ? "" : ", ") + w.key + "=";
        if (w.type == ValueType::Int) out += std::to_string(std::get<int>(w.value));
        // The text is cut to four characters, so 0.3f, printed as "0.300000", becomes "0.30". This
        // hides float rounding, and it fits the small non-negative levels used here.
        if (w.type == ValueType::Float) out += std::to_string(std::get<float>(w.value)).substr(0, 4);
        if (w.type == ValueType::Bool) out += std::get<bool>(w.value) ? "true" : "false";
    }
    return out;
}

TEST(GameStartup, ServicesComeUpFromTheSavedProgressInTheirStep) {
    GameWorld game({{"Money", 250}, {"HoleSpeedLevel", 0.3f}, {"HoleSizeLevel", 0.1f},
                    {"CollectPhaseTimeLevel", 0.2f}, {"PlayerLevel", 4}, {"LevelIndex", 2}});
    std::vector<std::string> seen;
    // Both hooks are added before the boot and take a snapshot each, one before the first scene
    // loads and one after it. The difference between them is the set of services that belong to
    // the later step.
    game.AddStartupHook(eng::StartupStage::BeforeFirstScene, [&] { seen.push_back(Registered()); });
    game.AddStartupHook(eng::StartupStage::AfterFirstScene, [&] { seen.push_back(Registered()); });
    ASSERT_TRUE(game.BootToMenu());

    const std::string step1 =
        "PlayerMoney UpgradableAttributeCurves UpgradableAttributes GamePhaseManager UpgradeResetter "
        "ResourcesRepository ColorRepository";
    // The second snapshot must still hold everything from the first, with the three level services
    // added.
    EXPECT_EQ(seen, (std::vector<std::string>{step1, step1 + " VorlaSceneBasedGameLevels SceneManagement PlayerLevel"}));
    EXPECT_EQ(game.Service<PlayerMoney>()->CurrentMoney(), 250);
    auto attributes = game.Service<UpgradableAttributes>();
    // Exact comparison works because the loaded float is the one that was saved, with no
    // arithmetic between.
    EXPECT_EQ(attributes->HoleSpeedLevel(), 0.3f);
    EXPECT_EQ(attributes->HoleSizeLevel(), 0.1f);
    EXPECT_EQ(attributes->CollectPhaseTimeLevel(), 0.2f);
    EXPECT_EQ(game.Service<PlayerLevel>()->Current(), 4);
    EXPECT_EQ(game.world().Scenes().ActiveSceneName(), "Level02");
    // The curves service is the configuration's own object.
    EXPECT_EQ(game.Service<UpgradableAttributeCurves>()->CollectPhaseTimeCurve.Evaluate(0.0f), 20.0f);
    // Reaching the menu starts no phase; that is left to the start of play.
    EXPECT_EQ(game.Service<GamePhaseManager>()->CurrentPhase(), Phase::None);
}

TEST(GameStartup, FirstRunWritesTheFiveKeysOnceAsOneCommitBeforeTheMenu) {
    // No saved rows are given, so each value read during this boot is a default.
    GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    EXPECT_EQ(game.states(), (std::vector<GameState>{GameState::Initializing, GameState::LoadingLevel,
                                                      GameState::LevelLoadingComplete, GameState::MainMenu}));
    // The level index starts at 1 and not 0, matching the name Level01. The order of the keys is
    // part of the expectation.
    EXPECT_EQ(Log(game.store()),
              "Money=0, LevelIndex=1, HoleSpeedLevel=0.00, HoleSizeLevel=0.00, CollectPhaseTimeLevel=0.00");
    // The five writes share one commit, so the saved progress is not stored piecemeal.
    EXPECT_EQ(game.store().CommitCount(), 1);
    EXPECT_EQ(game.store().Persisted().size(), 5u);
    // The player level reads as 1 when its key is absent, and reading it does not create the key.
    EXPECT_FALSE(game.store().HasKey("PlayerLevel"));
    EXPECT_EQ(game.Service<PlayerLevel>()->Current(), 1);
    EXPECT_EQ(game.world().Scenes().ActiveSceneName(), "Level01");
}

TEST(GameStartup, SavedLevelIndexIsBroughtIntoTheLevelsAndWrittenBack) {
    struct Case {
        int saved;
        int index;
        const char* scene;
        bool warned;
    };
    // An index above the three levels wraps round: 7 lies two full rounds past 1 and gives 1, and
    // 5 lies one round past 2 and gives 2. Zero and negative values do not wrap but become 1, and
    // those are the cases that log a warning.
    for (const Case& c : {Case{7, 1, "Level01", false}, Case{3, 3, "Level03", false}, Case{0, 1, "Level01", true},
                          Case{-4, 1, "Level01", true}, Case{5, 2, "Level02", false}}) {
        SCOPED_TRACE(c.saved);
        eng::log::Capture capture;
        GameWorld game({{"LevelIndex", c.saved}});
        ASSERT_TRUE(game.BootToMenu());
        EXPECT_EQ(game.Service<VorlaSceneBasedGameLevels>()->CurrentSceneIndex(), c.index);
        EXPECT_EQ(game.world().Scenes().ActiveSceneName(), c.scene);
        // The corrected index also has to reach the store, so the next start reads a value already
        // in range.
        EXPECT_EQ(std::get<int>(game.store().Persisted().at("LevelIndex")), c.index);
        EXPECT_EQ(capture.Contains(eng::log::Level::Warning, "\"LevelIndex\" holds"), c.warned);
    }
}

TEST(GameStartup, UpgradeLevelThatIsNotFiniteLoadsAsZeroWithAWarning) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    eng::log::Capture capture;
    // One level is not a number, one is minus infinity and one is valid, so a bad value must not
    // disturb the others.
    GameWorld game({{"HoleSpeedLevel", nan}, {"HoleSizeLevel", -inf}, {"CollectPhaseTimeLevel", 0.5f}});
    ASSERT_TRUE(game.BootToMenu());
    auto attributes = game.Service<UpgradableAttributes>();
    EXPECT_EQ(attributes->HoleSpeedLevel(), 0.0f);
    EXPECT_EQ(attributes->HoleSizeLevel(), 0.0f);
    EXPECT_EQ(attributes->CollectPhaseTimeLevel(), 0.5f);
    // Exactly two warnings: the valid 0.5 causes none.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 2);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "\"HoleSpeedLevel\" holds nan"));
}

TEST(GameStartup, LevelCountOutsideTheBuildListIsAStartUpErrorNotAHang) {
    struct Case {
        const char* data;
        const char* message;
    };
    for (const Case& c :
         {Case{"tests/game/core/data/no_levels", "maxCircularIndexCount: must be between 1 and 2"},
          Case{"tests/game/core/data/too_many_levels", "maxCircularIndexCount: must be between 1 and 2"}}) {
        SCOPED_TRACE(c.data);
        eng::log::Capture capture;
        GameWorld game({}, c.data);
        // Boot is used instead of BootToMenu, since these games do not get as far as the menu.
        ASSERT_TRUE(game.Boot());
        game.Step(5);
        // After five further frames there is still one failure, so the error is not repeated per
        // frame. The assertion also guards the access to element 0 below.
        ASSERT_EQ(game.failures().size(), 1u);
        EXPECT_NE(game.failures()[0].find(c.message), std::string::npos) << game.failures()[0];
        EXPECT_NE(game.failures()[0].find("resources/AppConfig.json"), std::string::npos) << game.failures()[0];
        // The state stays at Initializing, so no level load was begun with the bad count.
        EXPECT_EQ(game.Service<toolbox::Game>()->CurrentState(), GameState::Initializing);
    }
}

TEST(GameStartup, LevelSceneNamesContainLevelInThatCase) {
    // The name may hold "Level" at any place, as BonusLevel does at its end, but a different case
    // such as level01 or LEVEL01 does not count.
    for (const auto& [name, level] : std::vector<std::pair<std::string, bool>>{
             {"Level01", true}, {"BonusLevel", true}, {"Level", true}, {"level01", false}, {"LEVEL01", false},
             {"EmptyScene", false}, {"", false}}) {
        EXPECT_EQ(AppConfig::IsLevelSceneName(name), level) << name;
    }
}

TEST(GameStartup, StartUpWaitsForAnActiveSceneWhoseNameHoldsLevel) {
    struct Case {
        const char* first;
        bool initializes;
    };
    for (const Case& c : {Case{"BonusLevel", true}, Case{"Level", true}, Case{"EmptyScene", false},
                          Case{"level01", false}}) {
        SCOPED_TRACE(c.first);
        // A build whose first scene is `c.first`, named as the configuration's first scene too.
        const eng::test::TempDir dir(std::string("holearmy-wait-") + c.first);
        const std::filesystem::path& root = dir.Path();
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "resources");
        // Each stream is a temporary that is closed at the end of its statement, so the files are
        // complete on disk before the game below reads them.
        std::ofstream(root / "build.json") << "{\"scenes\": [\"" << c.first << "\", \"Level01\"], \"first\": \""
                                           << c.first << "\"}";
        std::ofstream(root / "scenes" / (std::string(c.first) + ".json")) << "{\"objects\": []}";
        std::ofstream(root / "scenes" / "Level01.json") << "{\"objects\": []}";
        std::ofstream(root / "resources" / "AppConfig.json")
            << "{\"class\": \"GameAppConfig\", \"FirstSceneName\": \"" << c.first
            << "\", \"SkillCurves\": {\"class\": \"UpgradableAttributeCurves\"}, \"maxCircularIndexCount\": 1}";
        {
            // The inner block ends the game before the temporary folder's own object is destroyed.
            GameWorld game({}, root.string());
            ASSERT_TRUE(game.Boot());
            // Waiting shows as nothing happening, so the test gives the start 30 frames before it
            // decides that the state did not move.
            game.Step(30);
            // An unsuitable first scene is a reason to wait, not an error, so no failure may be
            // reported in either case.
            EXPECT_TRUE(game.failures().empty());
            const bool initialized = game.Service<toolbox::Game>()->CurrentState() != GameState::Initializing;
            EXPECT_EQ(initialized, c.initializes);
        }
    }
}

TEST(GameSaving, WinRaisesThePlayerLevelAndTheResetSavesTheAdvancedIndexLossChangesNothing) {
    GameWorld game({{"LevelIndex", 3}, {"Money", 40}});
    ASSERT_TRUE(game.BootToMenu());
    auto game_ = game.Service<toolbox::Game>();
    auto money = game.Service<PlayerMoney>();
    auto attributes = game.Service<UpgradableAttributes>();
    // Gives the upgrades values other than zero, so that the zeros written by the reset later can
    // be told from untouched ones.
    attributes->SetHoleSpeedLevel(0.3f);
    attributes->SetCollectPhaseTimeLevel(0.1f);

    // A loss writes nothing; the money earned reaches the store with the next load.
    std::size_t mark = game.store().WriteLog().size();
    money->Add(25);
    game_->LoseGame();
    EXPECT_EQ(Log(game.store(), mark), "");
    // The load is what saves here: all five progress keys are written, with the money at 40 + 25 =
    // 65 and the index still at 3.
    game_->LoadLevel();
    ASSERT_TRUE(game.StepUntil([&] { return game_->CurrentState() == GameState::MainMenu; }));
    EXPECT_EQ(game.world().Scenes().ActiveSceneName(), "Level03");
    EXPECT_EQ(Log(game.store(), mark),
              "Money=65, LevelIndex=3, HoleSpeedLevel=0.30, HoleSizeLevel=0.00, CollectPhaseTimeLevel=0.10");

    // A win: the player level rises and is saved at once, the index wraps to 1,
    // and the reset's save writes zeros with the advanced index.
    mark = game.store().WriteLog().size();
    const int commits = game.store().CommitCount();
    game_->WinGame();
    // The win writes the player level alone. The moved index is so far held in memory and not in
    // the store.
    EXPECT_EQ(Log(game.store(), mark), "PlayerLevel=2");
    EXPECT_EQ(game.Service<VorlaSceneBasedGameLevels>()->CurrentSceneIndex(), 1);
    game.Service<UpgradeResetter>()->ResetAllUpgrades();
    // Read from the same mark, so the list still begins with the win's own write. Money is kept at
    // 65, while the three upgrade levels return to zero.
    EXPECT_EQ(Log(game.store(), mark),
              "PlayerLevel=2, Money=65, LevelIndex=1, HoleSpeedLevel=0.00, HoleSizeLevel=0.00, "
              "CollectPhaseTimeLevel=0.00");
    // One commit belongs to the win and one to the reset.
    EXPECT_EQ(game.store().CommitCount(), commits + 2);
    // A second win without a reset raises the stored player level from 2 to 3, and the index goes
    // on from 1 to 2.
    game_->WinGame();
    EXPECT_EQ(std::get<int>(game.store().Persisted().at("PlayerLevel")), 3);
    EXPECT_EQ(game.Service<VorlaSceneBasedGameLevels>()->CurrentSceneIndex(), 2);
}

}  // namespace
}  // namespace game
