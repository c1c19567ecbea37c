/*
 * Runs command lists cloned from JSON templates and checks what they do, in what order, and how
 * bad lists are reported. The fixture writes log lines and game state events into one list, so a
 * test can compare the order of both kinds together. Commands look up their services while the
 * template is being instantiated, so a test that needs the Game must register it before it clones.
 * Executing is a separate step: a run repeats the whole list and stops at the first command that
 * throws.
 */
#include "toolbox/commands/command_runner.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/text/enum_name.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/commands/log_command.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {
namespace {

std::string Name(GameState s) {
    return std::string(eng::text::EnumName(s));
}

// Records log lines and state events in one ordered list.
class CommandRunnerTest : public eng::test::FrameFixture {
  protected:
    // Game is not registered here: one test relies on its absence, and the others that need it
    // call RegisterGame before Clone.
    CommandRunnerTest() {
        RegisterCommandsClasses(eng::AppContext::Get());
        eng::AppContext::Get().SetAssetsRoot("tests/toolbox/commands/data");
        ServiceLocator::AddService<EventBus>(bus);
        // A line is kept as level name and text, for instance "info first".
        listener = eng::log::AddListener([this](eng::log::Level level, std::string_view text) {
            heard.push_back(fmt::format("{} {}", eng::log::LevelName(level), text));
        });
        // The old state is read from the game at the moment of the event, so this entry is right
        // only if the event is raised before the state changes.
        subs.Add(bus->AsObservable<BeforeGameStateChanged>().Subscribe([this](const BeforeGameStateChanged&) {
            heard.push_back(fmt::format("before {}", Name(game->CurrentState())));
        }));
        subs.Add(bus->AsObservable<AfterGameStateChanged>().Subscribe([this](const AfterGameStateChanged& e) {
            heard.push_back(fmt::format("after {}>{}", Name(e.OldState), Name(e.NewState)));
        }));
    }
    // The listener and the handlers hold `this` and write to `heard`, so both are detached here,
    // while the members still exist.
    ~CommandRunnerTest() override {
        eng::log::RemoveListener(listener);
        subs.Dispose();
    }

    void RegisterGame() { ServiceLocator::AddService<Game>(game); }

    // Gives null when the template does not load or no object comes out of it, so callers assert
    // on the result before they run it.
    CommandRunner* Clone(const char* name) {
        const eng::Template* tmpl = eng::assets::LoadTemplate(name);
        if (!tmpl) return nullptr;
        eng::SceneObject* object = eng::Instantiate(*tmpl, {}, eng::kIdentityRotation);
        return object ? object->GetComponent<CommandRunner>() : nullptr;
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    std::shared_ptr<Game> game = std::make_shared<Game>();
    eng::CompositeDisposable subs;
    std::vector<std::string> heard;
    int listener = 0;
    eng::log::Capture quiet;
};

TEST_F(CommandRunnerTest, RunsEveryCommandInOrderEachTime) {
    RegisterGame();
    CommandRunner* runner = Clone("Sequence");
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(heard.empty()) << "preparing executes nothing";

    runner->Run();
    // The tags and the "{0}" in the second text must come out as written: a command's text is not
    // used as a format string.
    const std::vector<std::string> once = {"info first", "before Initializing", "after Initializing>InGame",
                                           "warning <b>second</b> {0}"};
    EXPECT_EQ(heard, once);

    // Again: the state does not change, the events are raised again.
    heard.clear();
    // The game is already in InGame, so the same command now reports InGame as both the old and
    // the new state.
    runner->Run();
    EXPECT_EQ(heard, (std::vector<std::string>{"info first", "before InGame", "after InGame>InGame",
                                               "warning <b>second</b> {0}"}));
}

TEST_F(CommandRunnerTest, EmptyListDoesNothing) {
    CommandRunner* runner = Clone("Empty");
    ASSERT_NE(runner, nullptr);
    runner->Run();
    EXPECT_TRUE(heard.empty());
}

// The bad level gets through Clone and surfaces as an exception from Run. The empty list and the
// untouched state show that nothing took effect before or after it.
TEST_F(CommandRunnerTest, UnwrittenLevelStopsTheRun) {
    RegisterGame();
    CommandRunner* runner = Clone("AssertBeforeWin");
    ASSERT_NE(runner, nullptr);
    try {
        runner->Run();
        FAIL() << "Assert is not a written level";
    } catch (const LogTypeOutOfRange& e) {
        EXPECT_EQ(e.Value(), LogType::Assert);
        EXPECT_STREQ(e.what(), "LogType out of range: Assert (1)");
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(game->CurrentState(), GameState::Initializing);
}

TEST_F(CommandRunnerTest, LogWritesOnlyItsThreeLevels) {
    struct Case {
        LogType type;
        const char* written;  // null: fails
    };
    // Assert and Exception are named levels that are still refused; 7 and -1 test numbers cast
    // into the enum.
    const Case cases[] = {{LogType::Log, "info x"},           {LogType::Warning, "warning x"},
                          {LogType::Error, "error x"},        {LogType::Assert, nullptr},
                          {LogType::Exception, nullptr},      {static_cast<LogType>(7), nullptr},
                          {static_cast<LogType>(-1), nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        heard.clear();
        Log command;
        command.LogType = c.type;
        command.Text = "x";
        // Preparing must accept even a bad level, since a throw here would fail the case; the
        // refusal belongs to Execute.
        command.Initializa();
        if (c.written) {
            command.Execute();
            EXPECT_EQ(heard, std::vector<std::string>{c.written});
        } else {
            // Callers may catch the standard out_of_range type; the more specific
            // LogTypeOutOfRange also carries the value.
            EXPECT_THROW(command.Execute(), std::out_of_range);
            EXPECT_TRUE(heard.empty());
        }
    }
    Log outside;
    outside.LogType = static_cast<LogType>(7);
    try {
        outside.Execute();
    } catch (const LogTypeOutOfRange& e) {
        // A value without a name is printed as its bare number, whereas a named one gives both, as
        // in "Assert (1)".
        EXPECT_STREQ(e.what(), "LogType out of range: 7");
    }
}

// Loading the template succeeds without a Game. The lookup, and so the exception, comes with
// Instantiate, before anything is run.
TEST_F(CommandRunnerTest, MissingGameFailsTheRunnersCreation) {
    const eng::Template* tmpl = eng::assets::LoadTemplate("GameOnly");
    ASSERT_NE(tmpl, nullptr);
    try {
        eng::Instantiate(*tmpl, {}, eng::kIdentityRotation);
        FAIL() << "no Game is registered";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Service type not found: Game");
    }
}

TEST_F(CommandRunnerTest, GameCommandsSetTheirStates) {
    RegisterGame();
    CommandRunner* runner = Clone("GameOnly");
    ASSERT_NE(runner, nullptr);
    runner->Run();
    // One log line and two state changes make five entries; the second change starts from Fail,
    // where the first one left the game.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"error prepared", "before Initializing", "after Initializing>Fail",
                                        "before Fail", "after Fail>Success"}));
    EXPECT_EQ(game->CurrentState(), GameState::Success);

    // A runner bound by name runs the same way.
    heard.clear();
    // The call names the component class and the method as strings, and Resolve looks them up on
    // the object. The state is Success by now, so the test compares the number of entries, again
    // five, and not their texts.
    eng::BoundCall call{eng::Handle<eng::SceneObject>(&runner->Object()), "CommandRunner", "Run"};
    std::string error;
    auto resolved = eng::AppContext::Get().BoundCalls().Resolve(call, &error);
    ASSERT_TRUE(resolved.has_value()) << error;
    EXPECT_TRUE(resolved->Invoke());
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(CommandRunnerTest, BadElementsAreNamed) {
    {
        // The capture must be in place before Clone, because the empty element is reported while
        // the runner is being prepared.
        eng::log::Capture capture;
        CommandRunner* runner = Clone("NullElement");
        ASSERT_NE(runner, nullptr);
        EXPECT_TRUE(capture.Contains(eng::log::Level::Error,
                                     "CommandRunner on 'Holey': commands[0] holds no command"));
        // Drops whatever preparing logged, so that the comparison below covers the run alone.
        heard.clear();
        runner->Run();
        // A hole in the list is skipped and the command after it still runs.
        EXPECT_EQ(heard, std::vector<std::string>{"info after the hole"});
    }
    struct Case {
        const char* name;
        const char* fragment;
    };
    // Each fragment is what the message must point at: the path of the missing class field, or the
    // class name that cannot be used.
    const Case cases[] = {
        {"NoClass", "commands[0].class"}, {"UnknownClass", "Teleport"}, {"AbstractClass", "GameCommand"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::log::Capture capture;
        auto loaded = eng::assets::LoadTemplateShared(c.name);
        std::string message;
        // A bad element may be refused on loading or on instantiation. Either is accepted, as long
        // as the message names the file, the field and the fragment.
        if (!loaded) {
            message = loaded.Error().Text();
        } else {
            auto clone = eng::assets::TryInstantiate(world(), *loaded.Value(), {}, eng::kIdentityRotation);
            ASSERT_FALSE(clone) << "the element cannot be built";
            message = clone.Error().Text();
        }
        EXPECT_NE(message.find(fmt::format("templates/{}.json", c.name)), std::string::npos) << message;
        EXPECT_NE(message.find("(CommandRunner).commands"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace toolbox
