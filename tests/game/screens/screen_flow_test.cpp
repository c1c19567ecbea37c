/*
 * Runs the screens and camera switching against a booted game, with phases and states changed by
 * hand. ScreenFlow boots to the menu, empties the level scene and supplies builders that wire a
 * view and a button into a screen by field name. A test builds its screens, steps once so that
 * they start, then moves the phase or the state and reads back views, buttons and recorded states.
 * Transition and Cameras derive from it and add a Build that ends with that first step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/view.h"
#include "game/battle/first_soldier_placed_event.h"
#include "game/camera/scene_camera_manager.h"
#include "game/items/collected_soldiers.h"
#include "game/phases/game_phase_manager.h"
#include "game/screens/camera_button.h"
#include "game/screens/drawing_screens.h"
#include "game/screens/result_buttons.h"
#include "game/screens/screen_flow_classes.h"
#include "game/screens/transition_view.h"
#include "tests/game/camera/field_setter.h"
#include "tests/game/displays/empty_level.h"
#include "tests/game/support/game_world.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"

namespace game {
namespace {

using test::GameWorld;
using test::SetField;
using toolbox::GameState;
using ViewRef = eng::Handle<eng::ui::View>;
using ButtonRef = eng::Handle<eng::ui::Button>;

// A view still on its way in counts as shown, so callers need not wait for a transition to end.
bool Shown(const eng::ui::View& v) {
    return v.IsVisible() || v.IsShowing();
}
// The counterpart of Shown for the way out: a view that has begun to hide already counts as gone.
bool Gone(const eng::ui::View& v) {
    return v.IsHidden() || v.IsHiding();
}

// A booted game in its menu; screens are added to its level scene.
class ScreenFlow : public ::testing::Test {
  protected:
    // Classes are registered before the boot so that components can be created by type. The
    // services are fetched after it, because the booted game supplies them. A failed boot leaves
    // both pointers null.
    void SetUp() override {
        RegisterCameraClasses(eng::AppContext::Get());
        RegisterScreenFlowClasses(eng::AppContext::Get());
        ASSERT_TRUE(game.BootToMenu());
        phases = game.Service<GamePhaseManager>();
        test::EmptyActiveScene(game.world());
        state = game.Service<toolbox::Game>();
    }
    eng::SceneObject* Make(const std::string& name) { return game.world().CreateObject(name); }
    // Hidden by default, as most screens wait for their moment. Pass false to start visible, which
    // lets a test see a screen hide its view.
    eng::ui::View* View(const std::string& name, bool hidden = true) {
        eng::SceneObject* object = Make(name);
        object->SetActive(false);  // authored before the view is created
        auto* v = object->AddComponent<eng::ui::View>();
        v->startHidden = hidden;
        // No transition and zero durations in both directions, so a test's frame counts depend
        // only on the delays it sets itself.
        v->showTransition = v->hideTransition = eng::ui::ViewTransition::None;
        v->timing.showDuration = v->timing.hideDuration = 0.0f;
        object->SetActive(true);
        return v;
    }
    eng::ui::Button* Button(const std::string& name) { return Make(name)->AddComponent<eng::ui::Button>(); }
    template <class T>
    T* Screen(const std::string& name, eng::ui::View* view, eng::ui::Button* button = nullptr) {
        auto* c = Make(name)->AddComponent<T>();
        // The references are set after the component is made, so a test must not step between
        // making a screen and this point: the screen would start without its view.
        SetField<ViewRef>(*c, "view", view);
        // SoldiersViewManager is built without a button, so its field is left alone.
        if (button) SetField<ButtonRef>(*c, "button", button);
        return c;
    }

    // The battle's end as the arena reports it.
    void End(GameState result) {
        // Every value other than Success loses the game, so pass only Success or Fail.
        if (result == GameState::Success)
            state->WinGame();
        else
            state->LoseGame();
    }

    // Declared before the service pointers, so it is destroyed after they have let go.
    GameWorld game;
    std::shared_ptr<GamePhaseManager> phases;
    std::shared_ptr<toolbox::Game> state;
};

// A transition view that hides itself half a second after it shows. The end of that hide is what
// moves the phase on.
class Transition : public ScreenFlow {
  protected:
    void Build() {
        view = View("Transition");
        // Half a second is about 30 frames at 60 a second, well inside the 120 frames the tests
        // wait.
        view->timing.autoHide = true;
        view->timing.autoHideDelay = 0.5f;
        view->Object().AddComponent<TransitionView>();
        // A fatal assertion leaves only Build and not the test that called it, so the step below
        // would be skipped while the test went on.
        ASSERT_TRUE(view->IsHidden());
        game.Step();
    }
    eng::ui::View* view = nullptr;
};

// The soldier parented under CollectedSoldiers is the one difference from the next test, and it
// turns the outcome from a reload to Drawing.
TEST_F(Transition, WithACollectedSoldierTheHiddenScreenLeadsToDrawing) {
    eng::SceneObject* soldier = Make("Soldier");
    soldier->GetTransform().SetParent(&CollectedSoldiers::Instance(&game.world())->GetTransform());
    // An inactive soldier still counts as collected.
    soldier->SetActive(false);
    Build();
    EXPECT_TRUE(view->IsHidden()) << "stays hidden until the collect phase ends";
    state->StartGame();
    phases->SetPhase(Phase::CollectEnded);
    game.Step();
    EXPECT_TRUE(Shown(*view));
    EXPECT_EQ(phases->CurrentPhase(), Phase::CollectEnded) << "the decision waits for the authored hide";
    ASSERT_TRUE(game.StepUntil([&] { return phases->CurrentPhase() != Phase::CollectEnded; }, 120));
    EXPECT_EQ(phases->CurrentPhase(), Phase::Drawing);
    // Drawing belongs to the same run, so the game state must not have moved.
    EXPECT_EQ(state->CurrentState(), GameState::InGame);
}

// With no soldier under CollectedSoldiers there is nothing to draw with: the phase goes to
// AttackEnded and the level loads again.
TEST_F(Transition, WithNothingCollectedTheSameLevelLoadsAndTheMenuReturns) {
    Build();
    const std::string level = game.world().Scenes().ActiveSceneName();
    state->StartGame();
    phases->SetPhase(Phase::CollectEnded);
    // Marks the end of the states recorded so far, so that the comparison below sees only those
    // the reload adds.
    const std::size_t before = game.states().size();
    ASSERT_TRUE(game.StepUntil([&] { return phases->CurrentPhase() != Phase::CollectEnded; }, 120));
    EXPECT_EQ(phases->CurrentPhase(), Phase::AttackEnded);
    ASSERT_TRUE(game.StepUntil([&] { return state->CurrentState() == GameState::MainMenu; }, 120));
    // The whole tail is compared, so a repeated or extra state fails as well as a missing one.
    EXPECT_EQ(std::vector<GameState>(game.states().begin() + static_cast<std::ptrdiff_t>(before),
                                     game.states().end()),
              (std::vector<GameState>{GameState::LoadingLevel, GameState::LevelLoadingComplete,
                                      GameState::MainMenu}));
    EXPECT_EQ(game.world().Scenes().ActiveSceneName(), level);
}

// The phase is Drawing before the screens exist, which covers the start inside the phase. Two
// views begin hidden and one visible, and all three must end up shown.
TEST_F(ScreenFlow, DrawingScreensShowExactlyDuringTheDrawingPhase) {
    phases->SetPhase(Phase::Drawing);
    eng::ui::View* soldiers = View("SoldierButtons");
    eng::ui::View* attack = View("AttackView");
    eng::ui::View* battle = View("BattleView", false);
    Screen<SoldiersViewManager>("Soldiers", soldiers);
    Screen<StartAttackButton>("StartAttack", attack, Button("AttackButton"));
    Screen<StartBattleButton>("StartBattle", battle, Button("BattleButton"));
    game.Step();
    for (eng::ui::View* v : {soldiers, attack, battle})
        EXPECT_TRUE(Shown(*v)) << "starting while Drawing shows at once";
    for (Phase p : {Phase::Attack, Phase::AttackEnded, Phase::Collect, Phase::CollectEnded}) {
        // Back to Drawing first, so each phase is entered with the views shown. No frame is
        // stepped, so the hide has to begin inside SetPhase itself.
        phases->SetPhase(Phase::Drawing);
        phases->SetPhase(p);
        for (eng::ui::View* v : {soldiers, attack, battle}) EXPECT_TRUE(Gone(*v)) << eng::text::EnumText(p);
    }
}

// Follows the button through refused, usable, used up and usable again. The placement event
// enables it and its own click disables it.
TEST_F(ScreenFlow, StartBattleIsUsableOnlyAfterTheFirstPlacementAndOnlyOnce) {
    eng::ui::Button* button = Button("BattleButton");
    Screen<StartBattleButton>("StartBattle", View("BattleView"), button);
    game.Step();
    phases->SetPhase(Phase::Drawing);
    // A refused click must also leave the phase alone, which the next check covers.
    EXPECT_FALSE(button->Click()) << "no soldier placed yet";
    EXPECT_EQ(phases->CurrentPhase(), Phase::Drawing);
    toolbox::RequireEventBus().Raise(FirstSoldierPlacedEvent());
    EXPECT_TRUE(button->IsUsable());
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(phases->CurrentPhase(), Phase::Attack);
    EXPECT_FALSE(button->interactable);
    // A later first placement arms the button again.
    toolbox::RequireEventBus().Raise(FirstSoldierPlacedEvent());
    EXPECT_TRUE(button->interactable);
}

// Unlike StartBattleButton, this one needs no placement event: the first click in Drawing goes
// straight to Attack.
TEST_F(ScreenFlow, StartAttackStartsTheBattleWithNoSoldierPlaced) {
    eng::ui::Button* button = Button("AttackButton");
    Screen<StartAttackButton>("StartAttack", View("AttackView"), button);
    game.Step();
    phases->SetPhase(Phase::Drawing);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(phases->CurrentPhase(), Phase::Attack);
}

// Each screen gets the opposite result first and must ignore it, then its own result, and must
// then outlast a phase change and a return to the menu state.
TEST_F(ScreenFlow, ResultScreensShowOnTheirStateAndStayUntilClicked) {
    struct Case {
        bool next;
        GameState shows, other;
    };
    for (const Case& c : {Case{true, GameState::Success, GameState::Fail},
                          Case{false, GameState::Fail, GameState::Success}}) {
        SCOPED_TRACE(c.next ? "next level" : "retry");
        eng::ui::View* view = View(c.next ? "NextView" : "RetryView");
        eng::ui::Button* button = Button(c.next ? "Next" : "Retry");
        if (c.next)
            Screen<NextLevelButton>("NextLevel", view, button);
        else
            Screen<RetryButton>("RetryLevel", view, button);
        game.Step();
        End(c.other);
        game.Step();
        EXPECT_TRUE(view->IsHidden());
        End(c.shows);
        phases->SetPhase(Phase::AttackEnded);
        game.Step();
        state->MainMenu();
        // Half a second in the menu state, time enough for a wrong hide to show.
        game.Step(30);
        EXPECT_TRUE(Shown(*view)) << "only the click hides it";
        EXPECT_TRUE(button->Click());
        EXPECT_EQ(state->CurrentState(), GameState::LoadingLevel);
        EXPECT_TRUE(Gone(*view));
        // Lets the load that the click began finish, so the second case does not start in the
        // middle of it.
        ASSERT_TRUE(game.StepUntil([&] { return state->CurrentState() == GameState::MainMenu; }, 120));
        game.Step();
    }
}

// Two battle cameras under one manager. Tests tell which one is chosen by priority: 1000 for the
// chosen camera and 10 for the other.
class Cameras : public ScreenFlow {
  protected:
    // All fields are set before the closing step, so the manager and the screen start with them in
    // place.
    void Build(bool useButton) {
        std::vector<eng::Handle<eng::render::VirtualCamera>> list;
        for (const char* name : {"Battle0", "Battle1"}) {
            battle.push_back(Make(name)->AddComponent<eng::render::VirtualCamera>());
            list.push_back(battle.back());
        }
        auto* manager = Make("Cameras")->AddComponent<SceneCameraManager>();
        SetField(*manager, "attackPhaseCameras", list);
        SetField(*manager, "useCameraButton", useButton);
        // Starts visible, so a hidden view after Build proves that the screen hid it.
        view = View("CameraView", false);
        button = Button("CameraButton");
        auto* camera = Screen<CameraButton>("Camera", view, button);
        SetField(*camera, "activePhases", std::vector<Phase>{Phase::Drawing, Phase::Attack});
        game.Step();
    }
    // In order of creation, which is also the order of the manager's list.
    std::vector<int> Priorities() { return {battle[0]->Priority(), battle[1]->Priority()}; }

    std::vector<eng::render::VirtualCamera*> battle;
    eng::ui::View* view = nullptr;
    eng::ui::Button* button = nullptr;
};

TEST_F(Cameras, WithTheButtonItShowsInItsPhasesAndEachClickSwitches) {
    Build(true);
    EXPECT_TRUE(Gone(*view)) << "AttackEnded is not one of its phases";
    struct Case {
        Phase phase;
        bool shown;
    };
    // Goes from outside to inside, between two active phases, and out again, so both edges and the
    // stay are covered.
    for (const Case& c : {Case{Phase::Collect, false}, Case{Phase::Drawing, true}, Case{Phase::Attack, true},
                          Case{Phase::AttackEnded, false}}) {
        phases->SetPhase(c.phase);
        game.Step();
        EXPECT_EQ(Shown(*view), c.shown) << eng::text::EnumText(c.phase);
    }
    phases->SetPhase(Phase::Drawing);
    game.Step();
    ASSERT_TRUE(button->Click());
    // The first click raises Battle1 and lowers Battle0; the second wraps round to Battle0.
    EXPECT_EQ(Priorities(), (std::vector<int>{10, 1000}));
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(Priorities(), (std::vector<int>{1000, 10}));
}

TEST_F(Cameras, WithoutTheButtonTheViewKeepsItsLookAndClicksStillSwitch) {
    Build(false);
    // Neither phase is among the active ones, so a screen that still followed its phases would
    // hide the view here.
    for (Phase p : {Phase::Collect, Phase::AttackEnded}) {
        phases->SetPhase(p);
        game.Step();
        EXPECT_TRUE(view->IsVisible()) << eng::text::EnumText(p);
    }
    // The phase is still AttackEnded, so the click works outside the active phases too.
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(Priorities(), (std::vector<int>{10, 1000}));
}

}  // namespace
}  // namespace game
