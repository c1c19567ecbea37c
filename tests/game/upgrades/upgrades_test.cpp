/*
 * Checks buying upgrades through a button, from price and level to the saved result, and the
 * limits of the money counter. The fixture registers the services, builds a button with three
 * labels and records save and upgrade events. Most tests set money and level, step a frame so that
 * the button refreshes, and then click. A click takes the money and raises the level at once,
 * while its events follow in the next frame, so checks on the two belong on different sides of a
 * step.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/app/game_classes.h"
#include "game/config/save_store.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_button.h"
#include "game/upgrades/upgrade_effect.h"
#include "game/upgrades/upgrade_resetter.h"
#include "game/upgrades/upgrade_events.h"
#include "tests/game/support/game_world.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/upgrades/curved_variable_asset.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

using toolbox::ServiceLocator;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Owns the services, assets and button that the tests share. The event handlers capture the
// fixture, so TearDown disposes them before its vectors go away.
class GameUpgrades : public eng::test::FrameFixture {
protected:
    void SetUp() override {
        RegisterGameClasses(eng::AppContext::Get());
        ServiceLocator::AddService<toolbox::EventBus>(std::make_shared<toolbox::EventBus>());
        money = std::make_shared<PlayerMoney>(0);
        attributes = std::make_shared<UpgradableAttributes>(0.0f, 0.0f, 0.0f);
        curves = std::make_shared<UpgradableAttributeCurves>();
        // A straight line from 0 to 25. One purchase moves the level by 0.01, which is worth 25 *
        // 0.01 = 0.25 of speed, the figure the gain label is expected to show.
        test::LoadFields(curves->HoleSpeed, {{"min", 0}, {"max", 25}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
        ServiceLocator::AddService<PlayerMoney>(money);
        ServiceLocator::AddService<UpgradableAttributes>(attributes);
        ServiceLocator::AddService<UpgradableAttributeCurves>(curves);

        setup = eng::assets::CreateBlank<toolbox::UpgradeSetup>("Speed");
        test::LoadFields(*setup, {{"property", "HoleSpeedLevel"}, {"cost", 100}});
        multiplier = eng::assets::CreateBlank<toolbox::CurvedFloatVariableAsset>("Multiplier");
        SetMultiplier(1, 3);
        effect = eng::assets::CreateBlank<UpgradeEffect>("SpeedEffect");
        effect->property = "HoleSpeed";

        auto& bus = *ServiceLocator::GetService<toolbox::EventBus>();
        subs.push_back(bus.AsObservable<SaveEvent>().Subscribe([this](const SaveEvent&) { saves.push_back(frame()); }));
        subs.push_back(bus.AsObservable<UpgradeEvent>().Subscribe(
            [this](const UpgradeEvent& e) { upgrades.push_back(e.LevelAfterUpgrade); }));
        // Comes last because the button takes plain pointers to the assets made above and is
        // started by a frame inside this call.
        MakeButton();
    }
    void TearDown() override {
        for (auto& s : subs) s->Dispose();
    }
    // A multiplier running straight from min at rate 0 to max at rate 1.
    void SetMultiplier(float min, float max) {
        test::LoadFields(multiplier->Variable, {{"min", min}, {"max", max}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
    }
    // The attribute stores purchases as hundredths: 5 purchases become 0.05. Fractions, NaN and
    // huge values are passed through so that tests can try them.
    void SetLevel(float purchases) { attributes->SetHoleSpeedLevel(purchases / 100.0f); }
    void MakeButton() {
        object = Create("SpeedUpgrade");
        button = object->AddComponent<eng::ui::Button>();
        level = Create("Level", object)->AddComponent<eng::ui::Label>();
        price = Create("Price", object)->AddComponent<eng::ui::Label>();
        gain = Create("Gain", object)->AddComponent<eng::ui::Label>();
        upgrade = object->AddComponent<UpgradeButton>();
        upgrade->UpgradeSetup = setup.get();
        upgrade->UpgradeEffect = effect.get();
        upgrade->CostMultiplierByLevel = multiplier.get();
        upgrade->MaxLevel = 10;
        upgrade->button = button;
        upgrade->Cost = price;
        upgrade->CurrentLevelText = level;
        upgrade->ChangeText = gain;
        // The step must follow the assignments: a button that starts without its UpgradeSetup logs
        // an error and disables itself.
        Step();  // starts and refreshes
    }

    std::shared_ptr<PlayerMoney> money;
    std::shared_ptr<UpgradableAttributes> attributes;
    std::shared_ptr<UpgradableAttributeCurves> curves;
    // The button refers to these three assets by plain pointer, so the fixture has to keep them
    // alive for as long as frames run.
    std::shared_ptr<toolbox::UpgradeSetup> setup;
    std::shared_ptr<toolbox::CurvedFloatVariableAsset> multiplier;
    std::shared_ptr<UpgradeEffect> effect;
    eng::SceneObject* object = nullptr;
    eng::ui::Button* button = nullptr;
    eng::ui::Label *level = nullptr, *price = nullptr, *gain = nullptr;
    UpgradeButton* upgrade = nullptr;
    // The frame number at which each save event arrived, which lets tests check when a save
    // happened as well as how often.
    std::vector<std::int64_t> saves;
    std::vector<int> upgrades;
    std::vector<eng::DisposablePtr> subs;
};

TEST_F(GameUpgrades, UsableOnlyWhileTheMoneyCoversThePriceBelowMaxLevel) {
    struct Case {
        int money;
        float purchases;
        int maxLevel;
        bool usable;
    };
    // With a multiplier from 1 to 3 over 10 levels, one purchase makes the price 100 * (1 + 2 *
    // 1/10) = 120, so 120 is enough and 119 is not. Reaching or passing the maximum blocks the
    // button whatever the money, and so does a maximum of zero or below.
    for (const Case& c : {Case{100, 0, 10, true}, Case{99, 0, 10, false}, Case{120, 1, 10, true},
                          Case{119, 1, 10, false}, Case{1000000, 9, 10, true}, Case{1000000, 10, 10, false},
                          Case{1000000, 12, 10, false}, Case{INT_MAX, 0, 0, false}, Case{INT_MAX, 0, -3, false},
                          Case{-5, 0, 10, false}}) {
        SCOPED_TRACE(testing::Message() << c.money << " " << c.purchases << " " << c.maxLevel);
        // Removing the current amount brings the counter to zero, so the Add that follows sets the
        // exact sum whatever the previous case left or spent.
        money->Remove(money->CurrentMoney());
        money->Add(c.money);
        SetLevel(c.purchases);
        upgrade->MaxLevel = c.maxLevel;
        Step();
        EXPECT_EQ(button->interactable, c.usable);
        EXPECT_EQ(button->Click(), c.usable);
    }
}

TEST_F(GameUpgrades, FivePurchasesEachSavedOneFrameAfterTheirClick) {
    money->Add(10000);
    Step();
    std::vector<std::int64_t> clicks;
    std::vector<std::string> levels, prices;
    for (int i = 0; i < 5; ++i) {
        // The price is read before the click and the level after the step, so the prices start at
        // the cost of the first purchase and the levels at 1.
        prices.push_back(price->Text());
        clicks.push_back(frame() + 1);  // the click's delayed work runs in the next frame
        ASSERT_TRUE(button->Click());
        EXPECT_TRUE(saves.size() == static_cast<std::size_t>(i)) << "not in the click itself";
        Step();
        levels.push_back(level->Text());
    }
    EXPECT_EQ(saves, clicks);
    EXPECT_EQ(upgrades, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(levels, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(prices, (std::vector<std::string>{"<sprite=0>100", "<sprite=0>120", "<sprite=0>140", "<sprite=0>160",
                                                "<sprite=0>180"}));
    // The five prices add up: 100 + 120 + 140 + 160 + 180 = 700.
    EXPECT_EQ(money->CurrentMoney(), 10000 - 700);

    // A won battle's reset: saved at once, shown at the next refresh.
    UpgradeResetter().ResetAllUpgrades();
    // No frame has passed since the reset, so its save event must be raised inside the call,
    // unlike the one after a click.
    EXPECT_EQ(saves.back(), frame());
    EXPECT_EQ(attributes->HoleSpeedLevel(), 0.0f);
    Step();
    EXPECT_EQ(level->Text(), "0");
    EXPECT_EQ(price->Text(), "<sprite=0>100");
}

TEST_F(GameUpgrades, PriceIsTruncatedAndNeverUndefined) {
    struct Case {
        int cost;
        float min, max;
        float purchases;
        int maxLevel;
        int level, price;
    };
    // The level is rounded before it is used: 4.6 becomes 5 and costs 100 * (1 + 2 * 5/10) = 200.
    // The price is cut, so 125.5 gives 125. NaN counts as level 0. A level beyond the int range is
    // held at its limit, and the multiplier then stays at its end value, 3 or 1. Both costs of
    // 2000000000 in size, positive and negative, are expected to end at INT_MAX.
    for (const Case& c : {Case{100, 1.255f, 1.255f, 0, 10, 0, 125}, Case{100, 1, 3, 0, 10, 0, 100},
                          Case{100, 1, 3, 5, 10, 5, 200}, Case{100, 1, 3, 4.6f, 10, 5, 200},
                          Case{100, 1, 3, kNaN, 10, 0, 100}, Case{2000000000, 3, 3, 0, 10, 0, INT_MAX},
                          Case{-2000000000, 3, 3, 0, 10, 0, INT_MAX}, Case{100, 1, 3, 1e30f, 10, INT_MAX, 300},
                          Case{100, 1, 3, -1e30f, 10, INT_MIN, 100}}) {
        SCOPED_TRACE(testing::Message() << c.cost << " " << c.purchases);
        test::LoadFields(*setup, {{"cost", c.cost}});
        SetMultiplier(c.min, c.max);
        SetLevel(c.purchases);
        upgrade->MaxLevel = c.maxLevel;
        // No frame is stepped in this loop: level and price are worked out when asked for, not
        // taken from the last refresh.
        EXPECT_EQ(upgrade->CurrentLevel(), c.level);
        EXPECT_EQ(upgrade->MultipliedCost(), c.price);
    }
}

TEST_F(GameUpgrades, TwoClicksInOneFrameBuyOnlyWhatTheRulesAllow) {
    money->Add(100);
    Step();
    EXPECT_TRUE(button->Click());
    // No refresh has run since the first click, so the purchase must check money and level itself.
    // The result of this click is left open; only its lack of effect matters.
    button->Click();
    EXPECT_EQ(money->CurrentMoney(), 0);
    EXPECT_EQ(upgrade->CurrentLevel(), 1);
    Step();

    money->Add(100000);
    SetLevel(9);
    Step();
    EXPECT_TRUE(button->Click());
    button->Click();
    EXPECT_EQ(upgrade->CurrentLevel(), 10);
    Step(2);
    // One entry for each purchase that went through: the refused second clicks raise no event.
    EXPECT_EQ(upgrades, (std::vector<int>{1, 10}));
}

TEST_F(GameUpgrades, ButtonDestroyedWithinTheFrameAfterItsClickRaisesNothing) {
    money->Add(1000);
    Step();
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(money->CurrentMoney(), 900) << "the purchase itself is done";
    // Destroying the object drops the delayed events of the click, but the money already taken is
    // not given back.
    world().Destroy(object);
    Step(3);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(upgrades.empty());
}

TEST_F(GameUpgrades, GainTextAndItsFailures) {
    EXPECT_EQ(gain->Text(), "+0.25");
    effect->Template = "{0:F1} more";
    SetLevel(5);
    Step();
    // The step from level 5 to 6 is still worth 0.25, since the curve is straight; one decimal
    // shows it as 0.3.
    EXPECT_EQ(gain->Text(), "0.3 more");

    effect->property = "Nope";
    // A marker text: seeing it replaced by 5 proves that the level label was written before the
    // gain failed.
    level->SetText("old");
    EXPECT_THROW(
        {
            try {
                upgrade->Refresh();
            } catch (const toolbox::InvalidPropertyError& e) {
                EXPECT_STREQ(e.what(), "Invalid property: Nope");
                // Thrown on so that the outer check still sees the exception type after the
                // message has been compared.
                throw;
            }
        },
        toolbox::InvalidPropertyError);
    EXPECT_EQ(level->Text(), "5") << "level and price are written first";
    EXPECT_EQ(gain->Text(), "0.3 more");

    effect->property = "HoleSpeed";
    // The property holds a float, so treating it as an int must fail instead of quietly converting
    // it.
    effect->IsInt = true;
    EXPECT_THROW(upgrade->Refresh(), toolbox::InvalidCastError);

    // Without a gain label the purchase still works.
    upgrade->ChangeText = nullptr;
    money->Add(1000);
    Step();
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(upgrade->CurrentLevel(), 6);
}

TEST_F(GameUpgrades, ButtonWithoutItsSetupSaysSoOnceAndStaysIdle) {
    eng::log::Capture capture;
    eng::SceneObject* bare = Create("BareUpgrade");
    auto* bareButton = bare->AddComponent<eng::ui::Button>();
    auto* bareUpgrade = bare->AddComponent<UpgradeButton>();
    bareUpgrade->button = bareButton;
    bareUpgrade->CostMultiplierByLevel = multiplier.get();
    // Three frames, yet a single message is expected: the component switches itself off instead of
    // reporting in every frame.
    Step(3);
    EXPECT_EQ(capture.Texts(eng::log::Level::Error),
              std::vector<std::string>{"UpgradeButton on 'BareUpgrade': UpgradeSetup is not set; the button stays idle"});
    EXPECT_FALSE(bareUpgrade->Enabled());
}

TEST(GameMoney, AddAndRemoveSaturateInsteadOfWrapping) {
    struct Case {
        int start;
        bool add;
        int amount;
        int result;
    };
    // Removing INT_MIN from 0 would give one more than INT_MAX, so it stops there; negating the
    // amount first would overflow. Adding INT_MIN to 5 still fits, giving INT_MIN + 5, while
    // adding it to -5 stops at INT_MIN.
    for (const Case& c : {Case{10, true, 5, 15}, Case{10, false, 15, -5}, Case{INT_MAX - 1, true, 5, INT_MAX},
                          Case{INT_MIN + 1, false, 5, INT_MIN}, Case{0, false, INT_MIN, INT_MAX},
                          Case{5, true, INT_MIN, INT_MIN + 5}, Case{-5, true, INT_MIN, INT_MIN}}) {
        PlayerMoney money(c.start);
        std::vector<int> seen;
        auto sub = money.ObserveMoney().Subscribe([&](const int& v) { seen.push_back(v); });
        c.add ? money.Add(c.amount) : money.Remove(c.amount);
        EXPECT_EQ(money.CurrentMoney(), c.result) << c.start << " " << c.amount;
        // A subscriber receives the current value straight away and then one value per change,
        // already limited to the int range.
        EXPECT_EQ(seen, (std::vector<int>{c.start, c.result}));
        sub->Dispose();
    }
}

}  // namespace
}  // namespace game
