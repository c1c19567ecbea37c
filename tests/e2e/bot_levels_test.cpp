// The player bot plays the shipped levels headless on the simulated clock:
// every level at hole-size level 0, every level with every upgrade bought,
// and a poor collection that loses and retries. What the bot checks on its
// way (items caught, soldiers placed once on free spots and fighting, saved
// money, nothing falling off the floors) comes back as its problems; the
// tests add the outcomes, the hole's growth and a clean log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_files.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/app/player_bot.h"
#include "game/config/save_store.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "toolbox/config/service_locator.h"
#include "tests/support/game_session.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The levels the game cycles through: build indices 1 to this.
int ShippedLevels() {
    auto config = eng::assets::ReadJsonFile(eng::assets::AssetPath("resources/AppConfig.json"));
    return config.Ok() ? config.Value().value("maxCircularIndexCount", 0) : 0;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

class BotLevels : public ::testing::Test {
  protected:
    void TearDown() override {
        bot.reset();
        world.reset();
    }

    // Boots the game from the save as it stands and lets the bot play `levels` results.
    void Play(game::BotOptions options, int levels) {
        options.levels = levels;
        world = session.MakeWorld();
        ASSERT_TRUE(world);
        bot = std::make_unique<game::PlayerBot>(*world, options);
        ASSERT_TRUE(world->Boot());
        // About four minutes of game time a level at the most.
        for (long long frame = 0; !bot->Done() && frame < 60LL * 240 * levels; ++frame) world->Frame(kDt);
        ASSERT_TRUE(bot->Done()) << "the bot did not finish; it played:" << Summaries();
    }
    std::string Summaries() const {
        std::vector<std::string> lines;
        for (const game::BotLevelReport& r : bot->Reports()) lines.push_back(r.Summary());
        return Joined(lines);
    }
    void ExpectCleanRun(const eng::log::Capture& capture) {
        EXPECT_EQ(bot->Problems(), std::vector<std::string>{}) << Joined(bot->Problems()) << "\nplayed:" << Summaries();
        EXPECT_EQ(capture.Texts(eng::log::Level::Error), std::vector<std::string>{});
        EXPECT_EQ(capture.Texts(eng::log::Level::Warning), std::vector<std::string>{});
        EXPECT_EQ(session.Failures(), std::vector<std::string>{});
        EXPECT_EQ(world->ExceptionCount(), 0);
        // Printed for the record: the figures the levels are tuned by.
        std::printf("%s\n", Summaries().c_str());
    }

    game::test::GameSession session{7, "holearmy-bot"};
    std::unique_ptr<eng::World> world;
    std::unique_ptr<game::PlayerBot> bot;
};

TEST_F(BotLevels, AGoodCollectionAtHoleSizeZeroWinsEveryLevel) {
    eng::log::Capture capture;
    const int levels = ShippedLevels();
    ASSERT_GE(levels, 1);
    Play({}, levels);
    ASSERT_EQ(bot->Reports().size(), static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        const game::BotLevelReport& r = bot->Reports()[i];
        SCOPED_TRACE(r.Summary());
        EXPECT_EQ(r.scene, "Level0" + std::to_string(i + 1));
        EXPECT_EQ(r.outcome, "won");
        EXPECT_GE(r.holeLevelUps, 2) << "a well-played level grows the hole several times";
        EXPECT_EQ(r.upgradesBought, 0);
        EXPECT_GE(r.items, 200);
        EXPECT_GT(r.enemySoldiers, 0);
        if (i > 0) {
            EXPECT_GT(r.enemySoldiers, bot->Reports()[i - 1].enemySoldiers) << "the armies grow";
        }
    }
    ExpectCleanRun(capture);
}

// One level a test, so that the three run side by side: with everything
// swallowed their battles are the largest.
class BotUpgradedLevel : public BotLevels, public ::testing::WithParamInterface<int> {};

TEST_P(BotUpgradedLevel, AGoodCollectionWithEveryUpgradeBoughtWins) {
    const int level = GetParam();
    if (level > ShippedLevels()) GTEST_SKIP() << "no level " << level << " ships";
    eng::log::Capture capture;
    session.Store().SaveInt(game::SaveKeys::Money, 1000000);
    session.Store().SaveInt(game::SaveKeys::LevelIndex, level);
    game::BotOptions options;
    options.buyUpgrades = true;
    Play(options, 1);
    ASSERT_EQ(bot->Reports().size(), 1u);
    const game::BotLevelReport& r = bot->Reports().front();
    SCOPED_TRACE(r.Summary());
    EXPECT_EQ(r.scene, "Level0" + std::to_string(level));
    EXPECT_EQ(r.outcome, "won");
    // Every upgrade to its top: the hole starts at its largest.
    EXPECT_EQ(r.upgradesBought, 30);
    EXPECT_GT(r.holeSizeStart, 3.0f);
    EXPECT_GE(r.holeLevelUps, 2);
    ExpectCleanRun(capture);
}

INSTANTIATE_TEST_SUITE_P(Levels, BotUpgradedLevel, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level0" + std::to_string(info.param); });

TEST_F(BotLevels, APoorCollectionLosesAndTheRetryPlaysTheSameLevel) {
    eng::log::Capture capture;
    game::BotOptions options;
    options.steerSeconds = 2.5f;
    Play(options, 2);
    ASSERT_EQ(bot->Reports().size(), 2u);
    for (const game::BotLevelReport& r : bot->Reports()) {
        SCOPED_TRACE(r.Summary());
        EXPECT_EQ(r.scene, "Level01");
        EXPECT_EQ(r.outcome, "lost");
        EXPECT_GT(r.swallowed, 0);
        EXPECT_LT(r.playerSoldiers, r.enemySoldiers);
    }
    EXPECT_EQ(session.Store().LoadInt(game::SaveKeys::LevelIndex, 0), 1);
    ExpectCleanRun(capture);
}

// A burst's push may fling a soldier up, and it lands again; the bot reports
// only a soldier that stays off the floor (standing on nothing, or fallen).
TEST_F(BotLevels, ASoldierOffTheFloorIsAProblemOnlyWhileItStaysOff) {
    game::BotOptions options;
    options.levels = 1;
    world = session.MakeWorld();
    ASSERT_TRUE(world);
    bot = std::make_unique<game::PlayerBot>(*world, options);
    ASSERT_TRUE(world->Boot());
    auto phase = [] { return toolbox::ServiceLocator::GetService<game::GamePhaseManager>()->CurrentPhase(); };
    for (int frame = 0; phase() != game::Phase::Attack && frame < 60 * 240; ++frame) world->Frame(kDt);
    ASSERT_EQ(phase(), game::Phase::Attack);
    std::vector<game::Soldier*> living;
    for (game::Soldier* s : world->FindAll<game::Soldier>())
        if (!s->IsDead() && s->Object().ActiveInHierarchy()) living.push_back(s);
    ASSERT_GE(living.size(), 3u);
    game::Soldier* flung = living[0];
    game::Soldier* held = living[1];
    game::Soldier* sunk = living[2];
    const glm::vec3 from = flung->GetTransform().Position();
    flung->GetTransform().SetPosition(from + glm::vec3(0.0f, 3.0f, 0.0f));
    // Held for 2.5 s of game time, over the bot's two seconds of grace.
    for (int frame = 0; frame < 150; ++frame) {
        glm::vec3 up = held->GetTransform().Position(), down = sunk->GetTransform().Position();
        held->GetTransform().SetPosition({up.x, 2.0f, up.z});
        sunk->GetTransform().SetPosition({down.x, -2.0f, down.z});
        world->Frame(kDt);
        if (frame == 90) {
            EXPECT_LT(flung->GetTransform().Position().y, 0.5f) << "the flung soldier has landed";
            EXPECT_EQ(bot->Problems(), std::vector<std::string>{});
        }
    }
    const std::vector<std::string>& problems = bot->Problems();
    ASSERT_EQ(problems.size(), 2u) << Joined(problems);
    EXPECT_NE(problems[0].find("rose above the floor"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("fell below the floor"), std::string::npos) << problems[1];
    for (const std::string& p : problems) EXPECT_NE(p.find("Level01: soldier '"), std::string::npos) << p;
}

}  // namespace
