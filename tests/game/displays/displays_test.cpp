/*
 * Puts the money, timer, player level and progress displays into a booted game one at a time and
 * checks what their labels, bars and views show. A test makes the interface objects, fills the
 * component's fields, and then steps once so that the component starts with its references in
 * place. After that the game's services, phases or events are changed and the display is read
 * back, in some tests without a step to prove that the change shows at once. Timings matter in the
 * timer and progress tests, which step a chosen number of frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/tween/tween_player.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/view.h"
#include "game/displays/displays_classes.h"
#include "game/displays/level_progress_change_event.h"
#include "game/displays/money_view.h"
#include "game/displays/player_level_view.h"
#include "game/displays/progress_view.h"
#include "game/displays/timer_view.h"
#include "game/items/collectable_item.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "tests/game/camera/field_setter.h"
#include "tests/game/displays/empty_level.h"
#include "tests/game/support/game_world.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

using test::GameWorld;
using test::SetField;

// A booted game in its menu with display components added to its scene.
class Displays : public ::testing::Test {
  protected:
    // The saved rows go to the game before it boots, so a derived fixture picks its starting
    // progress here and not in SetUp.
    explicit Displays(eng::save::Rows saved = {}) : game(std::move(saved)) {}
    void SetUp() override {
        RegisterDisplaysClasses(eng::AppContext::Get());
        ASSERT_TRUE(game.BootToMenu());
        // Fetched after the boot, because the service is registered during it.
        phases = game.Service<GamePhaseManager>();
        test::EmptyActiveScene(game.world());
    }
    eng::SceneObject* Make(const std::string& name) { return game.world().CreateObject(name); }
    template <class T>
    T* Ui(const std::string& name) {
        // Each element gets an object of its own, so hiding one object does not touch another
        // element.
        return Make(name)->AddComponent<T>();
    }
    void StartCollect() {
        // The game state changes first and the countdown starts second, so the phase begins in a
        // game that is already running.
        game.Service<toolbox::Game>()->StartGame();
        phases->StartCollectPhase();
    }

    GameWorld game;
    std::shared_ptr<GamePhaseManager> phases;
};

TEST_F(Displays, MoneyShowsTheAmountAndEveryChangeAtOnce) {
    auto* text = Ui<eng::ui::Label>("Money");
    auto* view = Make("MoneyView")->AddComponent<MoneyView>();
    SetField<eng::Handle<eng::ui::Label>>(*view, "moneyText", text);
    auto money = game.Service<PlayerMoney>();
    // Adds the difference to the current amount, so the result is 1234 whatever the game started
    // with.
    money->Add(1234 - money->CurrentMoney());
    game.Step();
    EXPECT_EQ(text->Text(), "1234");
    // No step follows this or the removal below: the label has to change inside the call. 1234 +
    // 66 gives 1300.
    money->Add(66);
    EXPECT_EQ(text->Text(), "1300");
    money->Remove(1300);
    EXPECT_EQ(text->Text(), "0");
}

class Timer : public Displays {
  protected:
    // Called by the test and not by SetUp, because the view reads the collect length when it
    // starts. A test that wants another length changes the curve first.
    void Build() {
        label = Ui<eng::ui::Label>("Timer");
        bar = Ui<eng::ui::Image>("Filler");
        warning = Make("Warning")->AddComponent<eng::tween::TweenPlayer>();
        // Without this the animation could run from its own start, and IsPlaying would say nothing
        // about the view.
        warning->playOnStart = false;
        warning->property = eng::tween::TweenProperty::Scale;
        warning->loops = -1;
        setup = std::make_unique<toolbox::UpgradeSetup>();
        // One purchase raises the level by 1 / 10 = 0.1. On the collect curve from 20 to 40 that
        // adds 2 s, so the label goes from 20.0 to 22.0.
        test::LoadFields(*setup, {{"className", "UpgradableAttributes"},
                                  {"property", "CollectPhaseTimeLevel"},
                                  {"increasePerUpgrade", 1},
                                  {"increaseDividend", 10}});
        // A setup for a different property of the same class, used to show that the view tells
        // purchases apart.
        other = std::make_unique<toolbox::UpgradeSetup>();
        test::LoadFields(*other, {{"className", "UpgradableAttributes"}, {"property", "HoleSpeedLevel"}});
        view = Make("TimerView")->AddComponent<TimerView>();
        SetField<eng::Handle<eng::ui::Label>>(*view, "timer", label);
        SetField<eng::Handle<eng::ui::Image>>(*view, "filler", bar);
        SetField<eng::Handle<eng::tween::TweenPlayer>>(*view, "tweenAnimation", warning);
        // The view is given a plain pointer; the fixture keeps ownership of the setup.
        SetField<toolbox::UpgradeSetup*>(*view, "upgradeSetup", setup.get());
        game.Step();
    }
    void Buy(toolbox::UpgradeSetup& which) { which.Apply(game.Service<UpgradableAttributes>().get()); }

    eng::ui::Label* label = nullptr;
    eng::ui::Image* bar = nullptr;
    eng::tween::TweenPlayer* warning = nullptr;
    std::unique_ptr<toolbox::UpgradeSetup> setup, other;
    TimerView* view = nullptr;
};

TEST_F(Timer, MenuShowsTheFullLengthAndItsOwnUpgradeRefreshesIt) {
    Build();
    EXPECT_EQ(label->Text(), "20.0");
    // An arbitrary fill that the view would not choose itself. It shows whether a purchase made
    // the view write to the bar: it stays at 0.3 after the other upgrade and returns to 1 after
    // the timer's own.
    bar->SetFillAmount(0.3f);
    Buy(*other);
    EXPECT_EQ(label->Text(), "20.0") << "another upgrade's purchase is not the timer's";
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.3f);
    Buy(*setup);
    EXPECT_EQ(label->Text(), "22.0");
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
}

TEST_F(Timer, CountdownStepsDownWarnsFromFiveAndEndsOnTheFixedText) {
    Build();
    StartCollect();
    EXPECT_EQ(label->Text(), "20.0");
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i) {
        game.Step(1, 0.1f);
        texts.push_back(label->Text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"19.9", "19.8", "19.7"}));
    // The fill is the remaining time divided by the full length, here 19.7 / 20 = 0.985.
    EXPECT_NEAR(bar->FillAmount(), 19.7f / 20.0f, 1e-5f);
    EXPECT_FALSE(warning->IsPlaying());
    // Stops in the first frame in which 5 s or less remain, so the check below sees the warning at
    // its start and not some time into it.
    ASSERT_TRUE(game.StepUntil([&] { return phases->TimeRemaining().Value() <= 5.0f; }, 2000));
    EXPECT_TRUE(warning->IsPlaying()) << "restarted at the first value of 5 or less";
    EXPECT_GT(phases->TimeRemaining().Value(), 4.9f);
    ASSERT_TRUE(game.StepUntil([&] { return phases->CurrentPhase() == Phase::CollectEnded; }, 2000));
    // The end text is fixed and has a comma, unlike the running values, which are written with a
    // point.
    EXPECT_EQ(label->Text(), "0,0");
    EXPECT_FALSE(warning->IsPlaying());
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
}

TEST_F(Timer, ShortCollectWarnsOneFrameAfterItsStartAndOnlyOnce) {
    auto curves = game.Service<UpgradableAttributeCurves>();
    // Both bounds are 3, so the collect phase begins below the warning limit of 5 s. This has to
    // come before Build.
    test::LoadFields(curves->CollectPhaseTimeCurve,
                     {{"min", 3}, {"max", 3}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
    Build();
    StartCollect();
    EXPECT_EQ(label->Text(), "3.0");
    // The first value is already under the limit, yet the warning waits for the next frame.
    EXPECT_FALSE(warning->IsPlaying());
    game.Step(1, 0.01f);
    EXPECT_TRUE(warning->IsPlaying());
    // Forty steps of 0.1 s make 4 s, enough to run out the 3 s phase.
    game.Step(40, 0.1f);
    ASSERT_EQ(phases->CurrentPhase(), Phase::CollectEnded);
    EXPECT_EQ(label->Text(), "0,0");
    // The second phase is just as short and would warn again if the view had not used up its
    // single warning.
    phases->StartCollectPhase();
    game.Step(3, 0.01f);
    EXPECT_FALSE(warning->IsPlaying()) << "a later collect phase of the scene starts no warning";
}

TEST_F(Timer, LabelIsHiddenThroughoutTheAttack) {
    Build();
    struct Case {
        Phase phase;
        bool shown;
    };
    // The cases run in this order on one view, so AttackEnded also proves that the label comes
    // back after being hidden.
    for (const Case& c : {Case{Phase::Drawing, true}, Case{Phase::Attack, false},
                          Case{Phase::AttackEnded, true}, Case{Phase::Collect, true}}) {
        phases->SetPhase(c.phase);
        EXPECT_EQ(label->Object().ActiveSelf(), c.shown) << eng::text::EnumText(c.phase);
    }
}

// The menu's title: the saved player level, not the scene's number.
class PlayerLevelTitle : public Displays {
  protected:
    // The saved level differs from the number of the scene, so a title that took the scene's
    // number would fail.
    PlayerLevelTitle() : Displays({{"PlayerLevel", 7}}) {}
};

TEST_F(PlayerLevelTitle, ShowsThePlayersLevelThroughItsFormat) {
    auto* text = Ui<eng::ui::Label>("Title");
    auto* view = Make("LevelTitle")->AddComponent<PlayerLevelView>();
    view->levelText = text;
    // The view replaces {0} with the level and leaves the markup as it is.
    view->format = "<b>LEVEL {0}</b>";
    game.Step();
    EXPECT_EQ(text->Text(), "<b>LEVEL 7</b>");

    // Has no format set, so the bare number is shown. It writes to the same label as the first
    // view, whose text is replaced when this one starts.
    auto* bare = Make("Bare")->AddComponent<PlayerLevelView>();
    bare->levelText = text;
    game.Step();
    EXPECT_EQ(text->Text(), "7");
}

class Progress : public Displays {
  protected:
    Progress() : Displays({{"PlayerLevel", 4}}) {}
    void Build() {
        collectBar = Ui<eng::ui::Image>("CollectBar");
        collectText = Ui<eng::ui::Label>("CollectText");
        collectView = Ui<eng::ui::View>("CollectView");
        pourBar = Ui<eng::ui::Image>("PourBar");
        pourText = Ui<eng::ui::Label>("PourText");
        pourView = Ui<eng::ui::View>("PourView");
        current = Ui<eng::ui::Label>("Current");
        next = Ui<eng::ui::Label>("Next");
        // Set before the first step, so both views begin hidden and a later appearance is the work
        // of the progress view.
        for (eng::ui::View* v : {collectView, pourView}) v->startHidden = true;
        view = Make("Progress")->AddComponent<ProgressView>();
        SetField<eng::Handle<eng::ui::Image>>(*view, "collectPhaseProgressBar", collectBar);
        SetField<eng::Handle<eng::ui::Label>>(*view, "collectPhaseProgressBarText", collectText);
        SetField<eng::Handle<eng::ui::View>>(*view, "collectPhaseView", collectView);
        SetField<eng::Handle<eng::ui::Image>>(*view, "pourPhaseProgressBar", pourBar);
        SetField<eng::Handle<eng::ui::Label>>(*view, "pourPhaseProgressBarText", pourText);
        SetField<eng::Handle<eng::ui::View>>(*view, "pourPhaseView", pourView);
        SetField<eng::Handle<eng::ui::Label>>(*view, "currentLevelText", current);
        SetField<eng::Handle<eng::ui::Label>>(*view, "nextLevelText", next);
        game.Step();
    }
    void Collected(int count) {
        CollectableItem::CollectedItemCountOnScene.SetValue(count);
        // Sixty frames are one second, so 15 frames give 0.25 s.
        game.Step(15);  // past the 0.15 s fill
    }

    eng::ui::Image *collectBar = nullptr, *pourBar = nullptr;
    eng::ui::Label *collectText = nullptr, *pourText = nullptr, *current = nullptr, *next = nullptr;
    eng::ui::View *collectView = nullptr, *pourView = nullptr;
    ProgressView* view = nullptr;
};

TEST_F(Progress, CollectBarSharesTheScenesItemsAndStopsAtTheCollectEnd) {
    // These counters are static and outlive the test. The item count is put back and the collected
    // count is set to zero at the end, so that other tests do not see the values used here.
    const int savedCount = CollectableItem::ItemCountOnScene;
    CollectableItem::ItemCountOnScene = 12;
    CollectableItem::AllItemsWorthOnScene = 340;
    Collected(0);
    Build();
    // Opened after Build so that it holds just the message logged on entering the collect phase.
    eng::log::Capture capture;
    phases->SetPhase(Phase::Collect);
    EXPECT_EQ(capture.Texts(eng::log::Level::Info),
              (std::vector<std::string>{"All items` worth : 340 \n Item Count : 12"}));
    game.Step();
    EXPECT_TRUE(collectView->IsVisible() || collectView->IsShowing());
    struct Case {
        int items, count;
        float fill;
        std::string text;
    };
    // The text rounds to whole percent, so 2 of 3 becomes 67%. With 4 of 3 the bar stops at full
    // while the text goes on to 133%. With no items at all the result is 0 and not a division by
    // zero.
    for (const Case& c : {Case{12, 3, 0.25f, "25%"}, Case{3, 1, 1.0f / 3.0f, "33%"},
                          Case{3, 2, 2.0f / 3.0f, "67%"}, Case{3, 4, 1.0f, "133%"}, Case{0, 0, 0.0f, "0%"}}) {
        // The item count is a plain value that announces nothing; the view recalculates when the
        // collected count changes. The new total is therefore set first, and each case uses a
        // collected count different from the one before.
        CollectableItem::ItemCountOnScene = c.items;
        Collected(c.count);
        EXPECT_NEAR(collectBar->FillAmount(), c.fill, 1e-6f) << c.count << "/" << c.items;
        EXPECT_EQ(collectText->Text(), c.text) << c.count << "/" << c.items;
    }
    CollectableItem::ItemCountOnScene = 12;
    phases->SetPhase(Phase::CollectEnded);
    game.Step();
    EXPECT_TRUE(collectView->IsHidden() || collectView->IsHiding());
    // 6 of 12 would read 50% if the view were still listening; the text stays at the last case's
    // 0%.
    Collected(6);
    EXPECT_EQ(collectText->Text(), "0%") << "no longer following";
    // A second collect phase must not bring the view back.
    phases->SetPhase(Phase::Collect);
    game.Step();
    EXPECT_TRUE(collectView->IsHidden() || collectView->IsHiding()) << "one collect phase per component";
    CollectableItem::ItemCountOnScene = savedCount;
    CollectableItem::CollectedItemCountOnScene.SetValue(0);
}

TEST_F(Progress, AttackShowsTheLevelNumbersAndAnEmptyBar) {
    Build();
    // A fill other than zero makes the reset on entering the attack visible.
    pourBar->SetFillAmount(0.7f);
    phases->SetPhase(Phase::Attack);
    game.Step();
    EXPECT_TRUE(pourView->IsVisible() || pourView->IsShowing());
    // The current level is the saved 4, and the next is one more.
    EXPECT_EQ(current->Text(), "4");
    EXPECT_EQ(next->Text(), "5");
    // No level requirement has been given, so both the amount and the target read zero.
    EXPECT_EQ(pourText->Text(), "0/0");
    EXPECT_FLOAT_EQ(pourBar->FillAmount(), 0.0f);
}

TEST_F(Progress, LevelProgressIsTakenAfterTheTruckPathAndEndsForGoodOnceFilled) {
    Build();
    phases->SetPhase(Phase::Attack);
    auto& bus = toolbox::RequireEventBus();
    // The event carries an amount of 2, but the bar takes it after a delay and not when it is
    // raised.
    bus.Raise(LevelProgressChangeEvent(2));
    game.Step(60);  // 1 s: still on its way
    EXPECT_FLOAT_EQ(pourBar->FillAmount(), 0.0f);
    // With the 60 frames before, this makes 1.75 s, by which time the amount has arrived.
    game.Step(45);
    // Without a requirement any amount fills the bar.
    EXPECT_FLOAT_EQ(pourBar->FillAmount(), 1.0f);
    EXPECT_EQ(pourText->Text(), "0/0");
    bus.Raise(LevelProgressChangeEvent(1));  // after the fill: ends the level progress
    // Hidden by hand, so that the view would visibly return if a later attack still showed it.
    pourView->Hide();
    // Two seconds, longer than the first amount needed, so a late reaction to the second event
    // would show as well.
    game.Step(120);
    // The phase has to leave Attack first, since setting the same phase again notifies no
    // observer.
    phases->SetPhase(Phase::AttackEnded);
    phases->SetPhase(Phase::Attack);
    game.Step();
    EXPECT_TRUE(pourView->IsHidden() || pourView->IsHiding()) << "a later attack neither shows nor resets";
    // A reset by the later attack would have emptied the bar, as it does on the first attack.
    EXPECT_FLOAT_EQ(pourBar->FillAmount(), 1.0f);
}

}  // namespace
}  // namespace game
