/*
 * Plays whole runs of the game inside the test process and checks what each leaves behind: the
 * exit code, the two output streams and the save file. The fixture gives a test its own folder and
 * save path, and its run helper parses an argument list as the command line would, resets the
 * process-wide context before and after, and hands back the captured text. The tests then filter
 * that text to the trace lines they care about and compare order, frame or wording. Input scripts
 * and earlier saves are written to disk and closed before the run that reads them. The last test,
 * built only when the executable's path is defined, starts the real program through a shell
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "engine/save/save_file.h"
#include "game/app/game_runner.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class GameE2E : public ::testing::Test {
protected:
    // Only the save path is built here; no file is made at it, so a test that needs earlier
    // progress has to write it before its run.
    void SetUp() override {
        temp = std::make_unique<eng::test::TempDir>(
            "holearmy-e2e-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        dir = temp->Path();
        save = (dir / "save.db").string();
    }
    // The context is reset before the folder goes, because the reset closes the save file that
    // lies in it.
    void TearDown() override {
        eng::AppContext::ResetForTests();
        eng::save::SetSavePath({});
        temp.reset();
    }

    // One run of the game as the command line gives it, in a fresh process context.
    int Run(std::vector<std::string> args, std::string& out, std::string& err) {
        eng::AppContext::ResetForTests();
        eng::log::SetConsoleEnabled(false);
        game::RunParse parsed = game::ParseRunArguments(args);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a refused argument
        // list is recorded as a failure here and the next line leaves before the empty options are
        // dereferenced.
        EXPECT_TRUE(parsed.options) << parsed.error;
        if (!parsed.options) return 2;
        std::ostringstream o, e;
        const int code = game::RunGame(*parsed.options, o, e);
        eng::AppContext::ResetForTests();  // closes the save file as a process exit would
        eng::log::SetConsoleEnabled(true);
        // Assigned, not appended: a second run in the same test replaces the text of the first.
        out = o.str();
        err = e.str();
        return code;
    }

    // An ending newline adds no empty line, and a last line without one is still kept.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The lines' texts after the frame number, for the ones of the given kinds.
    static std::vector<std::string> Trace(const std::string& text, std::initializer_list<const char*> kinds) {
        std::vector<std::string> out;
        for (const std::string& line : Lines(text)) {
            const auto space = line.find(' ');
            // Keeps only lines whose leading digits run right up to the first space. In "11 state
            // InGame" both searches give 2, so it stays; in "demo: frame" they give 0 and 5, so it
            // is dropped.
            if (space == std::string::npos || line.find_first_not_of("0123456789") != space) continue;
            const std::string rest = line.substr(space + 1);
            // The added space makes a kind match whole words, and a kind may itself hold a space:
            // "log error" takes the error lines and leaves the warnings.
            for (const char* kind : kinds)
                if (rest.rfind(std::string(kind) + " ", 0) == 0) out.push_back(rest);
        }
        return out;
    }

    std::unique_ptr<eng::test::TempDir> temp;
    fs::path dir;
    std::string save;
};

TEST_F(GameE2E, TraceDemoGoesFromLoadingToTheEndOfTheCountdown) {
    std::string out, err;
    ASSERT_EQ(Run({"--headless", "--trace", "--save", save, "--seed", "7"}, out, err), 0) << err;
    // The whole filtered trace is compared, so an extra or missing step fails as much as a wrong
    // order. No save file exists beforehand, so the five save lines show the starting values:
    // level index 1 and the rest 0.
    EXPECT_EQ(Trace(out, {"state", "phase", "save"}),
              (std::vector<std::string>{"state Initializing", "phase None", "state LoadingLevel",
                                        "state LevelLoadingComplete", "save Money 0", "save LevelIndex 1",
                                        "save HoleSpeedLevel 0", "save HoleSizeLevel 0", "save CollectPhaseTimeLevel 0",
                                        "state MainMenu", "state InGame", "phase Collect", "phase CollectEnded"}));
    EXPECT_EQ(Trace(out, {"log error"}), std::vector<std::string>{}) << out;
    EXPECT_NE(out.find("demo: frame"), std::string::npos);
    EXPECT_NE(out.find("the countdown has ended at"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(save));
    // Setting this environment variable prints the run's output for reading; the result does not
    // depend on it.
    if (std::getenv("HA_E2E_SHOW")) std::cout << out;
}

// --autoplay hands the run to the player bot instead of the demo: the bot taps
// to play itself (its levels are played out in the bot's own tests).
TEST_F(GameE2E, AutoplayHandsTheRunToThePlayerBot) {
    std::string out, err;
    ASSERT_EQ(Run({"--headless", "--autoplay", "--trace", "--save", save, "--frames", "240"}, out, err), 0) << err;
    EXPECT_EQ(out.find("tap to play"), std::string::npos) << "the demo tapped:\n" << out;
    EXPECT_EQ(out.find("bot: problem"), std::string::npos) << out;
    const auto trace = Trace(out, {"state", "phase"});
    EXPECT_NE(std::find(trace.begin(), trace.end(), "state InGame"), trace.end()) << out;
    // The 240 frames run out while the bot is still collecting, so the start of that phase is the
    // last step traced.
    EXPECT_EQ(trace.back(), "phase Collect") << out;
    EXPECT_EQ(Trace(out, {"log error", "log warning"}), std::vector<std::string>{}) << out;
}

TEST_F(GameE2E, SecondRunStartsFromWhatTheFirstSaved) {
    {
        // The inner scope closes this save file before the run opens the same path.
        eng::save::SaveFile file(save);
        file.Store().SaveInt("Money", 500);
        file.Store().SaveInt("LevelIndex", 2);
    }
    const std::string input = (dir / "input.txt").string();
    // The temporary stream is destroyed at the end of the statement, so the script is flushed and
    // closed before the run reads it.
    std::ofstream(input) << "{\"frame\": 10, \"click\": \"SpeedUpgrade\"}\n";
    std::string out, err;
    ASSERT_EQ(Run({"--headless", "--trace", "--save", save, "--input", input, "--frames", "20"}, out, err), 0) << err;
    // The first five values are those loaded. The click at frame 10 takes 100 from the 500 and
    // raises the speed level from 0 to 0.1, and the save that follows writes all five values
    // again, changed or not.
    EXPECT_EQ(Trace(out, {"save"}),
              (std::vector<std::string>{"save Money 500", "save LevelIndex 2", "save HoleSpeedLevel 0",
                                        "save HoleSizeLevel 0", "save CollectPhaseTimeLevel 0", "save Money 400",
                                        "save LevelIndex 2", "save HoleSpeedLevel 0.1", "save HoleSizeLevel 0",
                                        "save CollectPhaseTimeLevel 0"}));

    ASSERT_EQ(Run({"--headless", "--trace", "--save", save}, out, err), 0) << err;
    const auto saves = Trace(out, {"save"});
    ASSERT_GE(saves.size(), 5u);
    // Only the first five saves are compared: they show what this run loaded, which must equal
    // what the run before wrote last.
    EXPECT_EQ(std::vector<std::string>(saves.begin(), saves.begin() + 5),
              (std::vector<std::string>{"save Money 400", "save LevelIndex 2", "save HoleSpeedLevel 0.1",
                                        "save HoleSizeLevel 0", "save CollectPhaseTimeLevel 0"}));
    EXPECT_NE(out.find("the main menu shows in \"Level02\""), std::string::npos) << out;
}

TEST_F(GameE2E, ScriptedFingerTapsToPlayAndALaterClickFindsTheMenuGone) {
    const std::string input = (dir / "tap.txt").string();
    // The button's centre on the 720 x 1280 screen, origin bottom left.
    std::ofstream(input) << "{\"frame\": 10, \"finger\": \"down\", \"x\": 360, \"y\": 580, \"id\": 0}\n"
                            "{\"frame\": 11, \"finger\": \"up\", \"x\": 360, \"y\": 580, \"id\": 0}\n"
                            "{\"frame\": 12, \"click\": \"TapToPlay\"}\n";
    std::string out, err;
    ASSERT_EQ(Run({"--headless", "--trace", "--save", save, "--input", input, "--frames", "15"}, out, err), 0) << err;
    const auto lines = Lines(out);
    // Whole lines are matched, frame number included, because the timing is the point: the button
    // answers to the lift at frame 11, not to the touch at frame 10.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "11 state InGame"), lines.end()) << out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "11 phase Collect"), lines.end()) << out;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "12 log warning input: click \"TapToPlay\": no active object of that name"),
              lines.end())
        << out;
}

TEST_F(GameE2E, NothingCollectedReplaysTheLevelBackToTheMenu) {
    const std::string input = (dir / "play.txt").string();
    std::ofstream(input) << "{\"frame\": 5, \"click\": \"TapToPlay\"}\n";
    std::string out, err;
    ASSERT_EQ(Run({"--headless", "--trace", "--save", save, "--input", input, "--frames", "1400"}, out, err), 0) << err;
    const auto trace = Trace(out, {"state", "phase"});
    // With nothing collected the road skips Drawing and Attack and goes straight from CollectEnded
    // to AttackEnded, then through a second load. Only the end of the trace is compared, so the
    // startup steps don't matter here.
    const std::vector<std::string> tail = {"phase Collect",      "phase CollectEnded",         "phase AttackEnded",
                                           "state LoadingLevel", "state LevelLoadingComplete", "state MainMenu"};
    ASSERT_GE(trace.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(trace.end() - static_cast<std::ptrdiff_t>(tail.size()), trace.end()), tail) << out;
    // Two loads of five values each.
    EXPECT_EQ(Trace(out, {"save"}).size(), 10u) << "one save per load";
    EXPECT_EQ(Trace(out, {"log error", "log warning"}), std::vector<std::string>{}) << out;
}

TEST_F(GameE2E, ConfigurationThatCannotStartEndsTheRunWithItsReason) {
    std::string out, err;
    // A configuration that cannot start gives code 1, while bad arguments or a bad input file give
    // 2.
    EXPECT_EQ(Run({"--headless", "--save", save, "--assets", "tests/game/core/data/too_many_levels"}, out, err), 1);
    EXPECT_NE(err.find("the game did not start: "), std::string::npos) << err;
    EXPECT_NE(err.find("AppConfig.json: maxCircularIndexCount: must be between 1 and 2"), std::string::npos) << err;
}

TEST_F(GameE2E, BadInputFileIsRefusedNamingItsLine) {
    const std::string input = (dir / "bad.txt").string();
    std::ofstream(input) << "{\"frame\": 10, \"click\": \"TapToPlay\"}\n{\"frame\": \"soon\"}\n";
    std::string out, err;
    EXPECT_EQ(Run({"--headless", "--input", input}, out, err), 2);
    EXPECT_NE(err.find(input + ":2: \"frame\""), std::string::npos) << err;
}

#ifdef HA_GAME_EXECUTABLE
TEST_F(GameE2E, ExecutableRefusesWrongArgumentsWithCodeTwo) {
    // popen reads only the standard output, so the shell sends the error stream there too.
    const std::string command = std::string(HA_GAME_EXECUTABLE) + " --frames lots 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the program and returns a wait status, from which the exit code still has
    // to be taken.
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(output.find("--frames: \"lots\""), std::string::npos) << output;
}
#endif

}  // namespace
