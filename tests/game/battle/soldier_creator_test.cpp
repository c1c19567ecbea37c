#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "game/battle/battle_arena.h"
#include "game/battle/first_soldier_placed_event.h"
#include "game/battle/soldier_bag.h"
#include "game/battle/soldier_creator.h"
#include "game/config/constants.h"
#include "tests/game/battle/battle_fixture.h"
#include "toolbox/state/game_state.h"

namespace game {
namespace {

// Screen points are world (x, z) shifted by this, so they stay positive.
constexpr float kScreenShift = 100.0f;

class SoldierCreatorTest : public test::BattleFixture {
  protected:
    SoldierCreatorTest() {
        world().GetModule<eng::input::Touch>().SetRayProvider([](glm::vec2 p) {
            return eng::render::Ray{glm::vec3(p.x - kScreenShift, 50.0f, p.y - kScreenShift),
                                    glm::vec3(0.0f, -1.0f, 0.0f)};
        });
        Ground(-5, 0, 2);   // own ground: x in [-10, 0]
        Ground(5, 0, 1);    // the enemy's: x in [0, 10]
        Ground(-5, 20, 0);  // no territory: z in [15, 25]
        bag = SoldierBag::Instance(&world());
        for (const char* kind : {"Knight", "Knight", "Knight", "Archer"}) Collect(kind);
        for (const char* kind : {"Knight", "Archer"}) MakeButton(kind);
        creator = Create("Creator")->AddComponent<SoldierCreator>();
        creator->layerMask = Layers::GroundMask | Layers::DefaultMask;  // the draw colliders are on Default
        creator->yOffset = 0.25f;
        events = bus->AsObservable<FirstSoldierPlacedEvent>().Subscribe(
            [this](const FirstSoldierPlacedEvent&) { ++firstPlacedEvents; });
        Step();
        phases->SetPhase(Phase::Drawing);
        Step();  // the buttons show their counts
    }
    ~SoldierCreatorTest() override { events->Dispose(); }

    eng::input::Touch& touch() { return world().GetModule<eng::input::Touch>(); }
    void Down(int finger, float x, float z) {
        touch().InjectDown(finger, x + kScreenShift, z + kScreenShift);
    }
    void Move(int finger, float x, float z) {
        touch().InjectMove(finger, x + kScreenShift, z + kScreenShift);
    }
    // Three frames hold two physics steps: one placement per free spot at most.
    void Settle() { Step(3); }
    // Placed soldiers (the collected ones are inactive), in creation order.
    std::vector<Soldier*> Placed() { return world().FindAll<Soldier>(); }
    int Left(const char* kind) { return bag->CollectedSoldiersDict().at(Kind(kind))->Value(); }

    SoldierBag* bag = nullptr;
    SoldierCreator* creator = nullptr;
    int firstPlacedEvents = 0;
    eng::DisposablePtr events;
};

TEST_F(SoldierCreatorTest, RefusedTapsPlaceNothingAndStartNoDrag) {
    struct Case {
        const char* what;
        bool select;
        float x, z;
        bool overUi;
    };
    const Case cases[] = {
        {"before any kind is selected", false, -5, 0, false},
        {"on the enemy's ground", true, 5, 0, false},
        {"on ground without a territory", true, -5, 20, false},
        {"on nothing", true, 50, 50, false},
        {"over a UI control", true, -5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.select) bag->SelectId(Kind("Knight"));
        touch().SetOverUiTest([&c](glm::vec2) { return c.overUi; });
        Down(0, c.x, c.z);
        Settle();
        touch().SetOverUiTest({});
        Move(0, -3, -3);  // free own ground: a running drag would place here
        Settle();
        touch().InjectUp(0);
        Settle();
        EXPECT_TRUE(Placed().empty());
        EXPECT_EQ(Left("Knight"), 3);
        EXPECT_EQ(firstPlacedEvents, 0);
        bag->RemoveSelectedId();
    }
}

TEST_F(SoldierCreatorTest, TapPlacesThenTheDragPlacesOnFreeOwnGroundUntilAnyFingerLifts) {
    eng::log::Capture log;
    bag->SelectId(Kind("Knight"));
    EXPECT_TRUE(log.Contains(eng::log::Level::Info, "selectedSoldierPrefab = Knight"));
    Down(0, -5, 0);
    Step();
    ASSERT_EQ(Placed().size(), 1u);
    EXPECT_EQ(Placed()[0]->GetTransform().Position(), glm::vec3(-5.0f, 0.25f, 0.0f))
        << "hit point plus yOffset";
    EXPECT_EQ(Left("Knight"), 2);
    EXPECT_EQ(firstPlacedEvents, 1);

    Settle();
    EXPECT_EQ(Placed().size(), 1u) << "the sweep at the tap's spot meets the placed soldier";
    Move(0, -5, 0.9f);
    Settle();
    EXPECT_EQ(Placed().size(), 1u) << "within sphereCastRadius of the placed soldier";
    Move(0, -5, 3);
    Settle();
    EXPECT_EQ(Placed().size(), 2u) << "one per free spot";
    Move(0, 5, 3);
    Settle();
    EXPECT_EQ(Placed().size(), 2u) << "the enemy's ground";
    EXPECT_EQ(firstPlacedEvents, 1) << "the drag never raises the event";

    Down(1, 50, 50);  // a refused tap leaves the drag running
    Settle();
    Move(0, -5, -3);
    Settle();
    EXPECT_EQ(Placed().size(), 3u);
    touch().InjectUp(1);  // another finger lifts: the drag ends
    Settle();
    Move(0, -2, -6);
    Settle();
    EXPECT_EQ(Placed().size(), 3u);
    EXPECT_EQ(Left("Knight"), 0);
    EXPECT_EQ(firstPlacedEvents, 1);
}

TEST_F(SoldierCreatorTest, TheLastSoldierOfAKindClearsTheSelectionAndTheDragWaitsForAnotherKind) {
    bag->SelectId(Kind("Archer"));
    Down(0, -5, 0);
    Step();
    ASSERT_EQ(Placed().size(), 1u);
    EXPECT_EQ(bag->SelectedId().Value(), nullptr) << "Archer used up: its button cleared the selection";
    Down(1, -2, -6);  // a tap with nothing selected
    Step();
    Move(0, -5, 3);
    Settle();
    EXPECT_EQ(Placed().size(), 1u) << "the drag runs but has nothing to place";
    bag->SelectId(Kind("Knight"));
    Settle();
    ASSERT_EQ(Placed().size(), 2u);
    EXPECT_EQ(Placed()[1]->Object().Name(), "Knight");
    EXPECT_EQ(firstPlacedEvents, 1);
}

TEST_F(SoldierCreatorTest, TapOnAPlacedSoldierIsRefused) {
    bag->SelectId(Kind("Knight"));
    Down(0, -5, 0);
    Step();
    touch().InjectUp(0);
    Settle();
    Down(0, -5.2f, 0.1f);  // the ray meets the placed soldier's draw collider
    Settle();
    EXPECT_EQ(Placed().size(), 1u);
    EXPECT_EQ(Left("Knight"), 2);
}

TEST_F(SoldierCreatorTest, AfterDrawingATapStillPlacesOneButNoDragFollows) {
    phases->SetPhase(Phase::Attack);
    bag->SelectId(Kind("Knight"));
    Down(0, -5, 0);
    Step();
    EXPECT_EQ(Placed().size(), 1u);
    EXPECT_EQ(firstPlacedEvents, 1) << "nothing was placed since the drawing phase began";
    Move(0, -5, 3);
    Settle();
    EXPECT_EQ(Placed().size(), 1u);
    EXPECT_EQ(Left("Knight"), 2);
}

// The tap keeps working once the battle runs; what it places must fight,
// not stand by unseen while the battle is decided without it.
TEST_F(SoldierCreatorTest, ASoldierPlacedWhileTheBattleRunsJoinsItAsIfPlacedBefore) {
    BattleArena* arena = BattleArena::Instance(&world());
    bag->SelectId(Kind("Knight"));
    auto tap = [&](float x, float z) {
        Down(0, x, z);
        Step();
        touch().InjectUp(0);
        Settle();
    };
    tap(-8, 0);
    Soldier* early = Placed().at(0);
    Soldier* enemy = MakeSoldier("Knight", true, {5, 0, 0});
    Step();
    phases->SetPhase(Phase::Attack);
    ASSERT_EQ(arena->playerSoldiers.Count(), 1);

    tap(-2, 0);
    ASSERT_EQ(Placed().size(), 3u);
    Soldier* late = Placed().at(2);
    ASSERT_NE(late, enemy);
    EXPECT_EQ(arena->playerSoldiers.Count(), 2) << "listed once, at its placement";
    EXPECT_TRUE(arena->playerSoldiers.Contains(eng::Handle<Soldier>(late)));
    EXPECT_EQ(arena->GetClosestOpponent(*enemy), late) << "found as an opponent";
    EXPECT_FALSE(late->drawCollider->Enabled()) << "it began its attack phase";

    early->TakeDamage(1000.0f);
    EXPECT_EQ(game->CurrentState(), toolbox::GameState::Initializing) << "the late soldier still stands";
    late->TakeDamage(1000.0f);
    EXPECT_EQ(game->CurrentState(), toolbox::GameState::Fail) << "and its death ends the battle";
    EXPECT_EQ(phases->CurrentPhase(), Phase::AttackEnded);

    // After the end the tap still places, but nothing joins a battle that is over.
    tap(-5, 3);  // inside the player's ground, not on its edge
    EXPECT_EQ(Placed().size(), 4u);
    EXPECT_EQ(arena->playerSoldiers.Count(), 0);
    EXPECT_EQ(game->CurrentState(), toolbox::GameState::Fail);
}

TEST_F(SoldierCreatorTest, ABagDestroyedMeanwhileIsFoundAgainRatherThanUsedAfterItsEnd) {
    bag->SelectId(Kind("Knight"));
    world().Destroy(&bag->Object());
    Step();
    // The bag found in its place holds nothing and selects nothing: a tap places nothing.
    Down(0, -5, 0);
    Settle();
    touch().InjectUp(0);
    Settle();
    EXPECT_TRUE(Placed().empty());
    SoldierBag* again = SoldierBag::Instance(&world());
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->SelectedId().Value(), nullptr);
}

}  // namespace
}  // namespace game
