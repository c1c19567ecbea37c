/*
 * Boots a world over small data folders and checks which services come up, when the game leaves
 * Initializing, and where a failing custom step is reported. Boot prepares a clean context,
 * attaches the startup hooks, boots the world and then runs frames until the state changes or the
 * limit is reached. The configuration, the scene loader and Boot itself append to one log, which
 * shows the order of the startup steps. The hooks must be attached before the world boots, because
 * the services have to exist when the first scene loads.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/task/task.h"
#include "engine/text/enum_name.h"
#include "toolbox/config/app_config.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/persistence/preferences_persistency.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {
namespace {

// The tests do not create TestConfig themselves and so cannot hand it their log; it writes through
// this pointer, which is set only from SetUp to TearDown.
std::vector<std::string>* trace = nullptr;

// Registered by the custom step alone, so finding it, or not, tells whether that step ran.
struct Marker {};

// A derived configuration, as a game writes one.
class TestConfig : public AppConfig {
public:
    int delayFrames = 0;
    bool failAfterScene = false;

    // The base call keeps AppConfig's own fields readable from the data next to the two added
    // here.
    void Describe(eng::FieldVisitor& v) override {
        AppConfig::Describe(v);
        v.Field("delayFrames", delayFrames);
        v.Field("failAfterScene", failAfterScene);
    }

protected:
    // Runs before the first scene loads: in the expected logs its line stands ahead of "load
    // Boot".
    eng::task::Task<void> CustomConfigureAfterAssembliesLoaded() override {
        trace->push_back("custom after assemblies");
        ServiceLocator::AddService<Marker>(std::make_shared<Marker>());
        return eng::task::CompletedTask();
    }
    eng::task::Task<void> CustomConfigureAfterSceneLoaded() override {
        trace->push_back("custom after scene");
        // Thrown straight from the call, not through a returned task; the message must still reach
        // the unobserved failure handler.
        if (failAfterScene) throw std::runtime_error("custom step failed");
        eng::task::TaskCompletionSource<void> done;
        // The callback holds its own copy of the completion source, which outlives this function.
        // With a delay of 0 it is scheduled too, but nobody waits on it, since a completed task is
        // returned instead.
        eng::World::Current()->GetScheduler().DelayFrames(delayFrames, [done]() mutable { done.SetResult(); });
        return delayFrames > 0 ? done.GetTask() : eng::task::CompletedTask();
    }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace = &log;
        previousHandler = eng::task::SetUnobservedFailureHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                unobserved.push_back(ex.what());
            }
        });
    }
    // The world goes first, while the handler and the trace pointer are still valid for anything
    // its teardown sets off. The handler captures this fixture, so the previous one must be back
    // before the fixture is destroyed.
    void TearDown() override {
        world.reset();
        eng::AppContext::ResetForTests();
        eng::task::SetUnobservedFailureHandler(previousHandler);
        trace = nullptr;
    }

    // Boots a world over the data folder `dataCase`; returns the frame at
    // which the state left Initializing, if it did within `frames` frames.
    std::optional<int64_t> Boot(const std::string& dataCase, int frames = 120, std::function<void()> afterBoot = {}) {
        // A test may boot several times; without the reset the services of the last boot would
        // collide with the new ones.
        eng::AppContext::ResetForTests();
        eng::AppContext::Get().SetAssetsRoot("tests/toolbox/config/data/" + dataCase);
        // The data names its configuration class by this string, so the class must be known before
        // the startup hooks run.
        eng::AppContext::Get().Classes().Register<TestConfig, AppConfig>("TestConfig");
        world = std::make_unique<eng::World>();
        world->SetRethrowExceptions(true);
        eng::BuildList list;
        list.scenes = {"Boot", "Level01"};
        world->Scenes().SetBuildList(list);
        // Stands in for real scene loading: it accepts any name and records whether the EventBus
        // was already registered at that point.
        world->Scenes().SetSceneLoader([this](eng::World&, eng::Scene&, const std::string& name) {
            log.push_back("load " + name + (ServiceLocator::HasService<EventBus>() ? " with services" : ""));
            return true;
        });
        ServiceLocator::AttachStartupHooks(*world);
        world->Boot();
        log.push_back("booted");
        // Runs when the services exist but no frame has passed, so handlers added here hear the
        // first state changes.
        if (afterBoot) afterBoot();

        std::optional<int64_t> initialized;
        auto game = ServiceLocator::GetService<Game>();
        // Keeps the frame of the first state other than Initializing; later changes do not
        // overwrite it, and the loop below stops after that frame.
        auto sub = game->ObserveState().Subscribe([&](const GameState& s) {
            if (s != GameState::Initializing && !initialized) initialized = world->GetTime().FrameCount();
        });
        for (int i = 0; i < frames && !initialized; ++i) world->Frame(1.0f / 60.0f);
        // The handler refers to locals of this function, so it must be gone before the function
        // returns.
        sub->Dispose();
        return initialized;
    }

    std::unique_ptr<eng::World> world;
    std::vector<std::string> log;
    std::vector<std::string> unobserved;
    eng::task::FailureHandler previousHandler;
};

TEST_F(StartupTest, WithoutAConfigurationAssetTheBaseServicesComeUpAndTheGameNeverStarts) {
    eng::log::Capture capture;
    EXPECT_EQ(Boot("none", 300), std::nullopt);
    EXPECT_NE(ServiceLocator::GetService<Game>(), nullptr);
    EXPECT_NE(ServiceLocator::GetService<EventBus>(), nullptr);
    // The persistence service is registered under its interface alone: the object is a
    // PreferencesPersistency, but the next line shows that the concrete type is not a key.
    EXPECT_NE(dynamic_cast<PreferencesPersistency*>(ServiceLocator::GetService<IPersistency>().get()), nullptr);
    EXPECT_THROW(ServiceLocator::GetService<PreferencesPersistency>(), KeyNotFoundError);
    EXPECT_THROW(ServiceLocator::GetService<Marker>(), KeyNotFoundError);
    EXPECT_EQ(ServiceLocator::GetService<Game>()->CurrentState(), GameState::Initializing);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 0);
}

TEST_F(StartupTest, GameStartsAtTheFrameTheFirstSceneIsSeenActive) {
    struct Case {
        const char* data;
        std::optional<int64_t> initializedAt;
        std::vector<std::string> log;
        std::vector<std::string> unobserved;
    };
    // In "lettercase" the game never starts, as scene names are compared with regard to case. In
    // "failing" the scene loads, but the thrown step keeps the game from starting. "custom after
    // scene" stands before "booted" because that step begins inside the world's own boot.
    const Case cases[] = {
        {"exact", 1, {"load Boot with services", "booted"}, {}},
        {"lettercase", std::nullopt, {"load Boot with services", "booted"}, {}},
        // The custom step ends in frame 3; the first name test is one frame later.
        {"delayed",
         4,
         {"custom after assemblies", "load Boot with services", "custom after scene", "booted"},
         {}},
        {"failing",
         std::nullopt,
         {"custom after assemblies", "load Boot with services", "custom after scene", "booted"},
         {"custom step failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        log.clear();
        unobserved.clear();
        EXPECT_EQ(Boot(c.data), c.initializedAt);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(unobserved, c.unobserved);
        // Ends this case's world before the next Boot resets the context it was using.
        world.reset();
    }
}

TEST_F(StartupTest, FirstLevelLoadEndsInTheMenuWithinItsCompletion) {
    // A level sequence: loads on LoadingLevel and reports the completion.
    std::vector<std::string> states;
    eng::CompositeDisposable subs;
    auto afterBoot = [&] {
        auto game = ServiceLocator::GetService<Game>();
        // The load starts in frame 1 and takes 3 frames, hence the completion in frame 4.
        world->Scenes().SetLoadLatencyFrames(3);
        subs.Add(ServiceLocator::GetService<EventBus>()->AsObservable<AfterGameStateChanged>().Subscribe(
            [this, game, &states](const AfterGameStateChanged& e) {
                // An entry is the frame number and the new state, such as "4 MainMenu".
                states.push_back(std::to_string(world->GetTime().FrameCount()) + " " +
                                 std::string(eng::text::EnumName(e.NewState)));
                if (e.NewState == GameState::LoadingLevel)
                    world->Scenes().LoadSceneAsync(1)->OnCompleted([game] { game->CompleteLevelLoading(); });
            }));
    };
    // Boot stops after frame 1, where LoadingLevel is the first state other than Initializing. The
    // five frames that follow reach frame 6, past the end of the load in frame 4.
    EXPECT_EQ(Boot("exact", 120, afterBoot), 1);
    for (int i = 0; i < 5; ++i) world->Frame(1.0f / 60.0f);
    // Subscribed before the game's own wait: hears the completion, then the menu.
    EXPECT_EQ(states, (std::vector<std::string>{"1 Initializing", "1 LoadingLevel", "4 LevelLoadingComplete",
                                                "4 MainMenu"}));
    EXPECT_EQ(ServiceLocator::GetService<Game>()->CurrentState(), GameState::MainMenu);
    EXPECT_EQ(world->Scenes().ActiveSceneName(), "Level01");
    subs.Dispose();
}

TEST_F(StartupTest, BrokenConfigurationIsReportedAndTheBlankOneUsed) {
    eng::log::Capture capture;
    EXPECT_EQ(Boot("broken", 10), std::nullopt);
    // Exactly one error is expected, and it must name both the file and the faulty field. Startup
    // goes on regardless: the bus is there, but with a blank configuration the game does not
    // start.
    ASSERT_EQ(capture.Count(eng::log::Level::Error), 1);
    const std::string line = capture.Texts(eng::log::Level::Error).front();
    EXPECT_NE(line.find("resources/AppConfig.json"), std::string::npos) << line;
    EXPECT_NE(line.find("FirstSceneName"), std::string::npos) << line;
    EXPECT_NE(ServiceLocator::GetService<EventBus>(), nullptr);
}

TEST_F(StartupTest, RuntimeTypeRegistrationCollidesWithTheBaseServices) {
    Boot("none", 1);
    try {
        // Startup already registered a Game, and the run-time form arrives at the same key, so the
        // second one is refused.
        ServiceLocator::AddServiceByRuntimeType(std::make_shared<Game>());
        FAIL() << "Game is already a key";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Service already registered: toolbox::Game");
    }
}

}  // namespace
}  // namespace toolbox
