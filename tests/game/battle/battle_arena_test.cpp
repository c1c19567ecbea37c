/*
 * Checks how BattleArena files soldiers by owner, finds the closest opponent and ends a battle
 * when one side runs empty. The fixture tests write states, the end of the attack and saves into
 * one list, so that their order can be compared as well as their number. The later tests boot the
 * whole game and read the store's write log instead, to see which values are saved at the battle's
 * end and in what order. Throughout, soldiers are made first, a step lets them start, and only
 * then does the attack phase begin.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/log/log.h"
#include "engine/text/enum_name.h"
#include "game/battle/battle_arena.h"
#include "game/config/constants.h"
#include "game/config/save_store.h"
#include "game/levels/vorla_scene_based_game_levels.h"
#include "game/soldiers/soldier_finder.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "tests/game/battle/battle_fixture.h"
#include "tests/game/support/game_world.h"
#include "toolbox/state/game_state.h"

namespace game {
namespace {

using toolbox::GameState;

// A soldier of a side the arena does not know.
class StraySoldier : public Soldier {
  protected:
    // The id is set after the base class has run, so 7 stands whatever the base did with it.
    void OnCreated() override {
        Soldier::OnCreated();
        SetOwnerId(7);
    }
};

// Records what the battle announces into seen. The subscriptions are made in the constructor,
// before a test can add soldiers or start the attack, so no result of the battle is missed.
class BattleArenaTest : public test::BattleFixture {
  protected:
    BattleArenaTest() {
        arena = BattleArena::Instance(&world());
        stateWatch = game->ObserveState().Subscribe([this](const GameState& s) {
            // Initializing is left out so that the expected lists hold only what the battle brings
            // about.
            if (s != GameState::Initializing) seen.push_back(std::string(eng::text::EnumName(s)));
        });
        phaseWatch = phases->ObservePhase().Subscribe([this](const Phase& p) {
            if (p == Phase::AttackEnded) seen.push_back("AttackEnded");
        });
        saveWatch = bus->AsObservable<SaveEvent>().Subscribe([this](const SaveEvent&) {
            // The level at the moment of the save tells whether the upgrades had already been
            // reset. This works because the level is nonzero until then.
            seen.push_back(attributes->HoleSpeedLevel() == 0.0f ? "save after reset" : "save");
        });
    }
    // The callbacks capture this and append to seen. Members of this class are destroyed before
    // those of its base, so the subscriptions must end here, before a late notification could
    // reach a dead list.
    ~BattleArenaTest() override {
        for (auto& sub : {stateWatch, phaseWatch, saveWatch}) sub->Dispose();
    }
    // Call it after making the soldiers; the phase change has to find them already filed.
    void StartAttack() {
        Step();  // the arena and the soldiers start
        phases->SetPhase(Phase::Attack);
    }
    static void Kill(Soldier* soldier) { soldier->TakeDamage(1000.0f); }
    // Keeps the filing order and does not drop null handles, so a comparison also shows a wrong
    // order or a leftover entry.
    static std::vector<Soldier*> Listed(const eng::rx::ReactiveCollection<eng::Handle<Soldier>>& list) {
        std::vector<Soldier*> out;
        for (const auto& s : list) out.push_back(s.Get());
        return out;
    }

    BattleArena* arena = nullptr;
    std::vector<std::string> seen;  // states, AttackEnded, saves, in order
    eng::DisposablePtr stateWatch, phaseWatch, saveWatch;
};

// From the player at the origin, the squared distances to the enemies are 9, 9 and 32, which makes
// the first two a tie that filing order must settle.
TEST_F(BattleArenaTest, FilesSoldiersByOwnerAndAnswersAboutOpponents) {
    Soldier* player = MakeSoldier("Knight", false, {0, 0, 0});
    MakeSoldier("Knight", false, {1, 0, 0}, false);  // inactive: never filed
    Soldier* near = MakeSoldier("Knight", true, {3, 0, 0});
    Soldier* equallyNear = MakeSoldier("Archer", true, {0, 0, -3});
    Soldier* far = MakeSoldier("Archer", true, {0, 4, 4});
    eng::SceneObject* stray = Create("Stray");
    // The object stays inactive until its setup and the tagged finder child are in place, so the
    // soldier does not start half built.
    stray->SetActive(false);
    auto* straySoldier = stray->AddComponent<StraySoldier>();
    straySoldier->Setup = setup.get();
    eng::SceneObject* finder = Create("Finder", stray);
    finder->SetTag(Tags::SoldierFinder);
    finder->AddComponent<SoldierFinder>()->soldier = straySoldier;
    stray->SetActive(true);

    // The capture opens before the attack starts, so that the message about the unknown owner
    // falls within it.
    eng::log::Capture log;
    StartAttack();
    EXPECT_TRUE(log.Contains(eng::log::Level::Info, "Soldier does not added into any list with ownerId 7"));
    EXPECT_EQ(Listed(arena->playerSoldiers), (std::vector<Soldier*>{player}));
    EXPECT_EQ(Listed(arena->enemySoldiers), (std::vector<Soldier*>{near, equallyNear, far}));
    // Ids 1 and 2 have an opposing side. Ids 0 and 7 get false although both lists hold living
    // soldiers.
    for (auto [id, answer] : {std::pair{0u, false}, {1u, true}, {2u, true}, {7u, false}})
        EXPECT_EQ(arena->DoesOpponentHaveAliveSoldier(id), answer) << id;
    EXPECT_EQ(arena->GetClosestOpponent(*player), near) << "the first filed of two equally near";
    EXPECT_EQ(arena->GetClosestOpponent(*far), player);

    Kill(near);
    EXPECT_EQ(arena->GetClosestOpponent(*player), equallyNear) << "a dead soldier is out at once";
    Kill(player);
    EXPECT_FALSE(arena->DoesOpponentHaveAliveSoldier(1));
    // Clearing first makes sure that the message checked below comes from this search and not from
    // an earlier one.
    log.Clear();
    EXPECT_EQ(arena->GetClosestOpponent(*far), nullptr);
    EXPECT_TRUE(log.Contains(eng::log::Level::Info, "opponent list is empty"));
    EXPECT_EQ(seen, (std::vector<std::string>{"Fail", "AttackEnded", "save"}));
}

// The nearest-opponent search looks only at the cells around the soldier
// once the armies stand still between two searches; it must answer what a
// walk of the whole list answers: ties to the first filed, after moves,
// deaths, and with a stray far off.
TEST_F(BattleArenaTest, TheClosestOpponentIsTheOneAWalkOfTheWholeListFinds) {
    // Enemies are filed in the order of this vector, so where two are equally near, the one with
    // the lower index is expected.
    std::vector<Soldier*> players, enemies;
    for (int i = 0; i < 12; ++i)
        players.push_back(MakeSoldier("Knight", false, {static_cast<float>(i % 4) * 1.5f, 0, static_cast<float>(i / 4) * 1.5f}));
    for (int i = 0; i < 60; ++i)  // a grid, so that many are equally near
        enemies.push_back(MakeSoldier("Archer", true, {static_cast<float>(i % 10) * 1.5f - 6.0f, 0,
                                                        10.0f + static_cast<float>(i / 10) * 1.5f}));
    enemies.push_back(MakeSoldier("Archer", true, {900, 0, -900}));
    StartAttack();
    // The plain search used as a reference. It compares squared distances, which order the same
    // way as distances, and reads positions afresh on each call.
    auto walk = [&](Soldier& from) {
        Soldier* best = nullptr;
        float bestDistance = 0;
        for (const eng::Handle<Soldier>& h : arena->enemySoldiers) {
            Soldier* s = h.Get();
            // A handle may yield null once its soldier has been destroyed.
            if (!s) continue;
            const glm::vec3 d = s->GetTransform().Position() - from.GetTransform().Position();
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            // The strict comparison keeps the first filed soldier on a tie; "<=" would pick the
            // last.
            if (!best || distance < bestDistance) best = s, bestDistance = distance;
        }
        return best;
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int pass = 0; pass < 2; ++pass)  // the second pass finds the armies settled
            for (Soldier* p : players) EXPECT_EQ(arena->GetClosestOpponent(*p), walk(*p));
    };
    check("at the start");
    // In the row at z 11.5, enemies[15] at x 1.5 and enemies[16] at x 3 are both 0.75 away, so the
    // lower index must win.
    players[5]->GetTransform().SetPosition({2.25f, 0, 11.5f});  // among them, between two
    players[6]->GetTransform().SetPosition({901, 0, -899});     // beside the stray
    check("after moves");
    // Index 15 is among the dead, so the answer for players[5] has to pass to enemies[16], its
    // former equal.
    for (int i = 0; i < 60; i += 3) Kill(enemies[static_cast<size_t>(i)]);
    check("after deaths");
    // Index 1 is no multiple of three, so this soldier was still alive and filed until now.
    world().Destroy(&enemies[1]->Object());  // gone without dying
    check("after one went");
}

// player and enemy say whether that side gets an active soldier, and killEnemy needs enemy to be
// true, since the test then uses the pointer. seen is the complete expected record.
struct EndCase {
    const char* what;
    bool player, enemy, killEnemy;
    std::vector<std::string> seen;
};

// GoogleTest finds this overload through the namespace of EndCase and prints the name instead of
// the raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.what;
}

class BattleEnd : public BattleArenaTest, public ::testing::WithParamInterface<EndCase> {};

// An empty player side loses as soon as the attack starts, even when there are no enemies either.
// Otherwise the last enemy's death wins, and the player's death straight afterwards must not add a
// Fail.
TEST_P(BattleEnd, EndsOnceByTheFirstSideToEmpty) {
    const EndCase& c = GetParam();
    Soldier* player = c.player ? MakeSoldier("Knight", false, {0, 0, 0}) : nullptr;
    Soldier* enemy = c.enemy ? MakeSoldier("Knight", true, {5, 0, 0}) : nullptr;
    MakeSoldier("Knight", false, {-5, 0, 0}, false);  // inactive: decides nothing
    StartAttack();
    if (c.killEnemy) {
        // With both sides present, starting the attack alone must not decide anything.
        EXPECT_TRUE(seen.empty());
        Kill(enemy);
    }
    if (player) Kill(player);  // a later empty player side changes nothing
    // Further steps give a repeated ending the chance to show up as extra entries in seen.
    Step(3);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(attributes->HoleSpeedLevel(), c.killEnemy ? 0.0f : 1.0f) << "upgrades reset on a win only";
}

// The last argument turns what into the test's name, so each name must be unique and made of
// letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BattleEnd,
    ::testing::Values(
        EndCase{"NoPlayerSoldierAtTheStart", false, true, false, {"Fail", "AttackEnded", "save"}},
        EndCase{"NoSoldierOnEitherSide", false, false, false, {"Fail", "AttackEnded", "save"}},
        EndCase{"TheLastEnemyDies", true, true, true, {"Success", "AttackEnded", "save after reset"}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

// A soldier of either side in the whole game's world, with the finder the
// arena files it by.
Soldier* AddSoldier(eng::World& world, SoldierSetup& setup, bool enemy) {
    eng::SceneObject* object = world.CreateObject(enemy ? "Enemy" : "Player");
    // Activated last, once the setup, the side and the finder are all assigned.
    object->SetActive(false);
    auto* soldier = object->AddComponent<Soldier>();
    soldier->Setup = &setup;
    soldier->isEnemy = enemy;
    eng::SceneObject* finder = world.CreateObject("Finder", object);
    finder->SetTag(Tags::SoldierFinder);
    finder->AddComponent<SoldierFinder>()->soldier = soldier;
    object->SetActive(true);
    return soldier;
}

// The whole game's services: the level rises and is saved, the index
// advances, then the phase ends and the reset's save writes the new index.
TEST(BattleEndInTheGame, AWonBattleSavesTheRisenLevelBeforeTheAdvancedIndex) {
    test::GameWorld gameWorld;
    // Everything below needs the booted services, so a failed boot stops the test here.
    ASSERT_TRUE(gameWorld.BootToMenu());
    auto phases = gameWorld.Service<GamePhaseManager>();
    auto levels = gameWorld.Service<VorlaSceneBasedGameLevels>();
    const int indexBefore = levels->CurrentSceneIndex();
    auto& log = gameWorld.store().WriteLog();
    // If the phase never ends, -1 labels each write "after", and the comparison fails on the
    // missing "before".
    int attackEndedAt = -1;  // writes made when the phase became AttackEnded
    // The log's size at this moment is the index of the next write, so lower indices were written
    // before the phase ended.
    auto phaseWatch = phases->ObservePhase().Subscribe([&](const Phase& p) {
        if (p == Phase::AttackEnded) attackEndedAt = static_cast<int>(log.size());
    });

    auto setup = std::make_shared<SoldierSetup>();
    setup->MaxHealth = 1.0f;
    setup->AttackCooldown = 1.0f;
    BattleArena::Instance(&gameWorld.world());
    AddSoldier(gameWorld.world(), *setup, false);
    Soldier* enemy = AddSoldier(gameWorld.world(), *setup, true);
    gameWorld.Step();
    phases->SetPhase(Phase::Attack);
    // Taken after the attack has begun, so that writes from booting and starting are not counted.
    const int before = static_cast<int>(log.size());
    // Damage of 5 against a maximum health of 1 kills in one blow, and this is the only enemy, so
    // the battle is won inside this call.
    enemy->TakeDamage(5.0f);
    // The callback refers to local variables, so it is detached before they go out of scope.
    phaseWatch->Dispose();

    std::vector<std::string> writes;
    for (std::size_t i = before; i < log.size(); ++i) {
        const bool beforePhaseEnd = static_cast<int>(i) < attackEndedAt;
        // Other keys are passed over, since this test is about how these two lie around the end of
        // the phase.
        if (log[i].key == SaveKeys::PlayerLevel || log[i].key == SaveKeys::LevelIndex)
            writes.push_back(log[i].key + " " + std::to_string(std::get<int>(log[i].value)) +
                             (beforePhaseEnd ? " before" : " after") + " AttackEnded");
    }
    // Read after the win, so the expected text below holds the advanced index. The check that it
    // differs from indexBefore keeps that text from passing with an unchanged one.
    const int index = levels->CurrentSceneIndex();
    EXPECT_NE(index, indexBefore);
    EXPECT_EQ(writes,
              (std::vector<std::string>{"PlayerLevel 2 before AttackEnded",
                                        "LevelIndex " + std::to_string(index) + " after AttackEnded"}));
    EXPECT_EQ(gameWorld.Service<toolbox::Game>()->CurrentState(), GameState::Success);
}

// The save that follows the battle's end holds every coin of that battle:
// the last enemy's bounty is paid before a win's save, and a loss saves the
// five keys too instead of leaving the coins to the retry's load.
struct EndSaveCase {
    const char* what;
    bool won;
};

void PrintTo(const EndSaveCase& c, std::ostream* os) {
    *os << c.what;
}

class BattleEndSave : public ::testing::TestWithParam<EndSaveCase> {};

// Both outcomes kill the first enemy. A win then kills the second, and a loss kills the player
// instead. The save must hold the coins earned up to then, along with the level index and the
// three upgrade levels.
TEST_P(BattleEndSave, TheSaveAtTheEndHoldsEveryCoinOfTheBattle) {
    const bool won = GetParam().won;
    test::GameWorld gameWorld;
    ASSERT_TRUE(gameWorld.BootToMenu());
    auto phases = gameWorld.Service<GamePhaseManager>();
    auto money = gameWorld.Service<PlayerMoney>();
    auto attributes = gameWorld.Service<UpgradableAttributes>();
    // A nonzero level makes the reset visible: a win must save 0, while a loss must save 0.25
    // unchanged.
    attributes->SetHoleSpeedLevel(0.25f);
    const int levelIndex = gameWorld.Service<VorlaSceneBasedGameLevels>()->CurrentSceneIndex();
    // These coins are part of start, so the saved total must include them as well as the bounties.
    money->Add(5);
    const int start = money->CurrentMoney();

    auto setup = std::make_shared<SoldierSetup>();
    setup->MaxHealth = 1.0f;
    setup->AttackCooldown = 1.0f;
    setup->MoneyWorth = 12;
    BattleArena::Instance(&gameWorld.world());
    Soldier* player = AddSoldier(gameWorld.world(), *setup, false);
    Soldier* first = AddSoldier(gameWorld.world(), *setup, true);
    Soldier* last = AddSoldier(gameWorld.world(), *setup, true);
    gameWorld.Step();
    phases->SetPhase(Phase::Attack);
    const auto& log = gameWorld.store().WriteLog();
    const std::size_t before = log.size();
    // The second enemy is still alive, so this death pays its bounty without ending the battle.
    first->TakeDamage(5.0f);
    (won ? last : player)->TakeDamage(5.0f);
    // No step lies in between, so the battle has to end within the damage call itself.
    ASSERT_EQ(phases->CurrentPhase(), Phase::AttackEnded);

    // Each enemy is worth 12: two die in a win, one in a loss.
    const int earned = won ? 24 : 12;
    EXPECT_EQ(money->CurrentMoney(), start + earned);
    std::vector<std::string> writes;
    for (std::size_t i = before; i < log.size(); ++i) {
        const auto& w = log[i];
        // The risen level is saved on a win and has its own test above; leaving it out lets both
        // outcomes share one list of five keys.
        if (w.key == SaveKeys::PlayerLevel) continue;
        // A value is either an int or a float. The expected texts use the same std::to_string, so
        // 0.25 reads "0.250000" on both sides.
        writes.push_back(w.key + " " +
                         (std::holds_alternative<int>(w.value) ? std::to_string(std::get<int>(w.value))
                                                               : std::to_string(std::get<float>(w.value))));
    }
    const int index = gameWorld.Service<VorlaSceneBasedGameLevels>()->CurrentSceneIndex();
    EXPECT_EQ(index == levelIndex, !won) << "a win advances the level, a loss keeps it";
    // The whole list is compared, so a sixth write, a repeated key or a different order fails too.
    EXPECT_EQ(writes, (std::vector<std::string>{"Money " + std::to_string(start + earned),
                                                "LevelIndex " + std::to_string(index),
                                                "HoleSpeedLevel " + std::to_string(won ? 0.0f : 0.25f),
                                                "HoleSizeLevel " + std::to_string(0.0f),
                                                "CollectPhaseTimeLevel " + std::to_string(0.0f)}));
    // Reads the total back as a later load would. The fallback -1 cannot be mistaken for the
    // expected sum.
    EXPECT_EQ(gameWorld.store().LoadInt(SaveKeys::Money, -1), start + earned);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, BattleEndSave,
                         ::testing::Values(EndSaveCase{"Won", true}, EndSaveCase{"Lost", false}),
                         [](const ::testing::TestParamInfo<EndSaveCase>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
}  // namespace game
