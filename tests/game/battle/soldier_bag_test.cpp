/*
 * Checks how collected soldiers become counts per kind, how the selection draws on those counts,
 * and how the buttons follow both. Tests put items under the container, step so that components
 * start, then set the Drawing phase, which makes the bag count. Buttons catch up one frame later,
 * so tests that look at them step once more.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/battle/soldier_bag.h"
#include "game/battle/soldier_button.h"
#include "game/items/collected_soldiers.h"
#include "tests/game/battle/battle_fixture.h"

namespace game {
namespace {

class SoldierBagTest : public test::BattleFixture {
  protected:
    // The level scene holds its bag from the start.
    SoldierBagTest() { SoldierBag::Instance(&world()); }

    // Returns -1 for a kind the bag has no entry for, which keeps "never collected" apart from 0,
    // "used up".
    int CountOf(const char* kind) {
        const auto& counts = SoldierBag::Instance(&world())->CollectedSoldiersDict();
        auto it = counts.find(Kind(kind));
        return it == counts.end() ? -1 : it->second->Value();
    }
};

TEST_F(SoldierBagTest, CountsCollectedSoldiersByKindWhenDrawingBegins) {
    Collect("Knight");
    Collect("Archer", 2);       // the soldier deep inside the inactive item
    Collect("KnightAgain", 1);  // another asset of the Knight value: the same kind
    // An item without a Soldier must be skipped with a warning that names it, not counted.
    Create("Loose", &CollectedSoldiers::Instance(&world())->Object())->SetActive(false);
    eng::log::Capture log;
    Step();
    EXPECT_TRUE(SoldierBag::Instance(&world())->CollectedSoldiersDict().empty()) << "nothing before Drawing";
    phases->SetPhase(Phase::Drawing);
    // Three items carry soldiers but give two entries, because kinds are matched by value and not
    // by asset: Knight and KnightAgain add up to 2.
    EXPECT_EQ(SoldierBag::Instance(&world())->CollectedSoldiersDict().size(), 2u);
    EXPECT_EQ(CountOf("Knight"), 2);
    EXPECT_EQ(CountOf("Archer"), 1);
    EXPECT_TRUE(log.Contains(eng::log::Level::Warning, "'Loose' carries no Soldier"));
}

TEST_F(SoldierBagTest, SelectionAndCountsDecideWhetherASoldierIsAvailable) {
    Collect("Knight");
    Step();
    phases->SetPhase(Phase::Drawing);
    SoldierBag* bag = SoldierBag::Instance(&world());
    // Records each value the subscription delivers, beginning with the current one at the moment
    // of subscribing.
    std::vector<const toolbox::Id*> told;
    auto sub = bag->SelectedId().Subscribe([&](const toolbox::Id* const& id) { told.push_back(id); });

    EXPECT_FALSE(bag->HasSelectedSoldier()) << "nothing selected at first";
    bag->DecrementSoldierCount();
    EXPECT_EQ(CountOf("Knight"), 1) << "no selection, no decrement";
    bag->SelectId(Kind("Archer"));
    EXPECT_FALSE(bag->HasSelectedSoldier()) << "a kind that was not collected";
    // Archer is selected but has no count, so this changes nothing; Knight still has its 1 for the
    // decrement further down.
    bag->DecrementSoldierCount();
    bag->SelectId(Kind("Knight"));
    EXPECT_TRUE(bag->HasSelectedSoldier());
    bag->SelectId(Kind("KnightAgain"));
    EXPECT_EQ(bag->SelectedId().Value(), Kind("Knight")) << "an equal kind is no change";
    bag->DecrementSoldierCount();
    EXPECT_EQ(CountOf("Knight"), 0);
    // No button exists in this test, so it is the count of 0 that makes the bag answer false.
    EXPECT_FALSE(bag->HasSelectedSoldier()) << "used up";
    bag->RemoveSelectedId();
    // The first nullptr is the value on subscribing and the last comes from RemoveSelectedId.
    // Selecting KnightAgain adds no entry, since it equals the current Knight.
    EXPECT_EQ(told, (std::vector<const toolbox::Id*>{nullptr, Kind("Archer"), Kind("Knight"), nullptr}));
    sub->Dispose();
}

TEST_F(SoldierBagTest, ButtonsShowTheirKindSelectItAndGoAwayWhenUsedUp) {
    Collect("Knight");
    Collect("Knight");
    test::ButtonParts knight = MakeButton("Knight");
    test::ButtonParts archer = MakeButton("Archer");
    // Starts the bag and the buttons before the phase changes, so that they are there to react to
    // it.
    Step();
    phases->SetPhase(Phase::Drawing);
    EXPECT_TRUE(archer.button->Object().ActiveSelf()) << "the buttons wait one frame for the count";
    EXPECT_FALSE(knight.ui->interactable);
    Step();
    EXPECT_FALSE(archer.button->Object().ActiveSelf()) << "a kind with no collected soldier";
    EXPECT_TRUE(knight.ui->interactable);
    EXPECT_TRUE(knight.text->Object().ActiveSelf());
    EXPECT_EQ(knight.text->Text(), "2");

    SoldierBag* bag = SoldierBag::Instance(&world());
    EXPECT_EQ(bag->SelectedId().Value(), nullptr) << "nothing selects a kind by itself";
    knight.ui->Click();
    EXPECT_EQ(bag->SelectedId().Value(), Kind("Knight"));
    bag->DecrementSoldierCount();
    EXPECT_EQ(knight.text->Text(), "1");
    // Takes the count from 1 to 0, and the button reacts within this call: it hides its text,
    // turns unusable, clears the selection and deactivates itself, all without another Step.
    bag->DecrementSoldierCount();
    EXPECT_EQ(knight.text->Text(), "0");
    EXPECT_FALSE(knight.text->Object().ActiveSelf());
    EXPECT_FALSE(knight.ui->interactable);
    EXPECT_EQ(bag->SelectedId().Value(), nullptr);
    EXPECT_FALSE(knight.button->Object().ActiveSelf());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using BagMadeOnFirstUse = test::BattleFixture;

// Unlike SoldierBagTest, this fixture never asks for the bag itself. The button has to bring it
// into being during the two frames before Drawing; a bag made after the phase change would miss
// the moment to count.
TEST_F(BagMadeOnFirstUse, AButtonAloneBringsTheBagInTimeToCount) {
    Collect("Knight");
    test::ButtonParts knight = MakeButton("Knight");
    Step(2);
    phases->SetPhase(Phase::Drawing);
    Step();
    EXPECT_TRUE(knight.button->Object().ActiveSelf());
    EXPECT_EQ(knight.text->Text(), "1");
}

}  // namespace
}  // namespace game
