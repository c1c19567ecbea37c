/*
 * Checks the command-line runner from its arguments to its printed trace. The first tests call the
 * parsers and the assets search directly, with tables of inputs and the messages they must give.
 * The fixture tests then run the whole game headless on small script files and read its output and
 * exit code. The last test holds the usage text against the shipped scenes and the parser's own
 * defaults. Application context, save path, console logging and working folder are shared by the
 * process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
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

#include <nlohmann/json.hpp>

namespace game {
namespace {

// Each case holds an argument list and a piece of the message it must give. The one case with no
// error is also the one whose parsed values are checked, so a second accepted case would have to
// carry the same values.
TEST(GameRunnerArguments, AreReadOrRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    // The refused --dt values mark the range: above 0 and at most 1. A nan compares false with
    // both bounds, so a test for "too small or too large" alone would let it through. "3x" shows
    // that a number followed by other characters is refused, not cut short.
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "12", "--dt", "0.05", "--seed", "42", "--save", "/tmp/s.db", "--input", "in.txt",
          "--trace"},
         ""},
        {{"--frames"}, "--frames needs a number of frames"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a whole number"},
        {{"--frames", "3x"}, "--frames: \"3x\" is not a whole number"},
        {{"--dt", "0"}, "--dt: \"0\" is not a number of seconds above 0 and at most 1"},
        {{"--dt", "nan"}, "--dt: \"nan\" is not a number"},
        {{"--dt", "1e30"}, "--dt: \"1e30\" is not a number"},
        {{"--seed", "-3"}, "--seed: \"-3\" is not a whole number"},
        {{"--save", ""}, "--save needs a file path"},
        {{"--input"}, "--input needs a file"},
        {{"--frames", "1", "--frames", "2"}, "--frames is given twice"},
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"--headless", "--profile", "p.csv"}, "--profile times the drawing"},
        {{"--profile"}, "--profile needs a CSV file path"},
    };
    for (const Case& c : cases) {
        RunParse parsed = ParseRunArguments(c.args);
        if (c.error.empty()) {
            ASSERT_TRUE(parsed.options) << parsed.error;
            EXPECT_EQ(parsed.options->frames, 12);
            EXPECT_TRUE(parsed.options->framesGiven);
            EXPECT_EQ(parsed.options->dt, 0.05f);
            EXPECT_EQ(parsed.options->seed, 42u);
            EXPECT_EQ(parsed.options->save, "/tmp/s.db");
            EXPECT_EQ(parsed.options->input, "in.txt");
            EXPECT_TRUE(parsed.options->trace && parsed.options->headless);
        } else {
            EXPECT_FALSE(parsed.options) << c.error;
            // Only a part of the message is looked for, so its wording around that part may
            // change.
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        }
    }
    RunParse defaults = ParseRunArguments({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->dt, 1.0f / 60.0f);
    // Without --seed the option stays empty, which differs from a seed of 0.
    EXPECT_FALSE(defaults.options->seed);
}

// The good script covers each kind of step once, with an empty line and a finger line without "id"
// among them. Each bad line is then tried alone behind a good one.
TEST(GameRunnerInput, ReadsEveryKindAndNamesTheLineOfABadOne) {
    std::istringstream good(
        "{\"frame\": 30, \"click\": \"TapToPlay\"}\n"
        "\n"
        "{\"frame\": 40, \"finger\": \"down\", \"x\": 120, \"y\": 300, \"id\": 0}\n"
        "{\"frame\": 41, \"finger\": \"move\", \"x\": 130.5, \"y\": 300}\n"
        "{\"frame\": 42, \"finger\": \"up\", \"x\": 130, \"y\": 300, \"id\": 0}\n"
        "{\"frame\": 43, \"joystick\": [1, -0.5]}\n");
    InputParse parsed = ParseInputScript(good, "in.txt");
    ASSERT_EQ(parsed.error, "");
    // The script has six lines, one of them empty: an empty line makes no step and is no error.
    ASSERT_EQ(parsed.steps.size(), 5u);
    EXPECT_EQ(parsed.steps[0].kind, InputStep::Kind::Click);
    EXPECT_EQ(parsed.steps[0].target, "TapToPlay");
    EXPECT_EQ(parsed.steps[1].kind, InputStep::Kind::FingerDown);
    EXPECT_EQ(parsed.steps[2].x, 130.5f);
    EXPECT_EQ(parsed.steps[3].kind, InputStep::Kind::FingerUp);
    // A joystick step keeps its two axes in x and y, so [1, -0.5] gives y = -0.5.
    EXPECT_EQ(parsed.steps[4].y, -0.5f);

    // Entries with a short message, such as "in.txt:2: \"frame\"", pin only the line and the key
    // at fault. The cases with a key given twice need their own detection, because a parsed JSON
    // object holds just one value for each key.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"{\"frame\": 3, \"click\": \"A\"", "in.txt:2: not a JSON object"},
        {"[1, 2]", "in.txt:2: expected a JSON object"},
        {"{\"click\": \"A\"}", "in.txt:2: \"frame\": expected a whole frame number of 1 or more"},
        {"{\"frame\": 0, \"click\": \"A\"}", "in.txt:2: \"frame\""},
        {"{\"frame\": 2.5, \"click\": \"A\"}", "in.txt:2: \"frame\""},
        {"{\"frame\": 2}", "in.txt:2: expected exactly one of"},
        {"{\"frame\": 2, \"click\": \"A\", \"joystick\": [0, 0]}", "in.txt:2: expected exactly one of"},
        {"{\"frame\": 2, \"finger\": \"press\", \"x\": 1, \"y\": 1}", "in.txt:2: \"finger\": expected"},
        {"{\"frame\": 2, \"finger\": \"down\", \"y\": 1}", "in.txt:2: \"x\": expected a number"},
        {"{\"frame\": 2, \"finger\": \"down\", \"x\": 1, \"y\": 1, \"id\": -1}", "in.txt:2: \"id\""},
        {"{\"frame\": 2, \"joystick\": [2, 0]}", "in.txt:2: \"joystick\": each axis"},
        {"{\"frame\": 2, \"joystick\": [0, 1e300]}", "in.txt:2: \"joystick\": each axis"},
        {"{\"frame\": 2, \"joystick\": [1]}", "in.txt:2: \"joystick\": expected [horizontal, vertical]"},
        {"{\"frame\": 2, \"click\": \"A\", \"when\": 1}", "in.txt:2: unknown key \"when\""},
        {"{\"frame\": 2, \"click\": \"A\", \"frame\": 3}", "in.txt:2: \"frame\" is given twice"},
        {"{\"frame\": 2, \"finger\": \"down\", \"x\": 1, \"y\": 1, \"x\": 5}", "in.txt:2: \"x\" is given twice"},
    };
    for (const auto& [line, error] : bad) {
        std::istringstream in("{\"frame\": 1, \"click\": \"A\"}\n" + line + "\n");
        InputParse result = ParseInputScript(in, "in.txt");
        // One bad line drops the whole script: the good step before it is not handed out either.
        EXPECT_TRUE(result.steps.empty());
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the expected text.
        EXPECT_EQ(result.error.rfind(error, 0), 0u) << line << " -> " << result.error;
    }
}

namespace fs = std::filesystem;

using eng::test::TempDir;

// Writes `text` to `name` in `dir`; the file's path.
std::string Write(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string file = (dir / name).string();
    // The unnamed stream is destroyed at the end of this statement, so the text is written and the
    // file closed before the path is returned.
    std::ofstream(file) << text;
    return file;
}

// The table covers the named folders and the source tree while the assets folder in b has no
// build.json. That file is then added, and the two calls after the loop show the order between the
// working folder and the executable's folder.
TEST(GameRunnerAssets, AreLookedForInTurnAndANamedFolderIsNeverPassedOver) {
    TempDir a("holearmy-runner"), b("holearmy-runner");
    const std::string holdsBuild = a.Path().string();  // holds a build.json
    Write(a, "build.json", "{}");
    const std::string besideExe = b.Path().string();  // holds assets/ with no build.json yet
    fs::create_directories(b / "assets");
    struct Case {
        const char* name;
        std::string given;
        // A null pointer stands for a variable that is not set.
        const char* environment;
        std::string exeDir, source;
        std::string root;   // empty: refused
        std::string error;  // part of the message
    };
    const std::string missing = (b / "nothing").string();
    // In both refused cases the source tree would do, yet the root must stay empty: a mistyped
    // folder gives an error, not a run with other assets. In the last two cases an assets folder
    // beside the executable is passed over because it holds no build.json.
    const std::vector<Case> cases = {
        {"--assets first", holdsBuild, "/elsewhere", "", "", holdsBuild, ""},
        {"a wrong --assets is refused", missing, nullptr, "", holdsBuild, "", "--assets: \"" + missing + "\" holds no build.json"},
        {"then HA_ASSETS", "", holdsBuild.c_str(), "", "", holdsBuild, ""},
        {"a wrong HA_ASSETS is refused", "", missing.c_str(), "", holdsBuild, "", "HA_ASSETS: \"" + missing + "\""},
        {"the source tree last", "", nullptr, besideExe, holdsBuild, holdsBuild, ""},
        {"none anywhere", "", nullptr, besideExe, missing, "", "no assets folder with a build.json was found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run from a folder with no assets of its own.
        const fs::path before = fs::current_path();
        fs::current_path(besideExe);
        const AssetsSearch found = FindAssets(c.given, c.environment, c.exeDir, c.source);
        // The working folder belongs to the whole process, so it is put back straight after the
        // call.
        fs::current_path(before);
        EXPECT_EQ(found.root, c.root);
        if (!c.error.empty()) {
            EXPECT_NE(found.error.find(c.error), std::string::npos) << found.error;
        }
    }
    std::ofstream((fs::path(besideExe) / "assets" / "build.json").string()) << "{}";
    const fs::path before = fs::current_path();
    fs::current_path(besideExe);
    // The working folder and the executable's folder are the same here, so the form of the path
    // tells which search found it: "./assets" comes from the working folder, a full path from the
    // executable's.
    EXPECT_EQ(FindAssets("", nullptr, besideExe, holdsBuild).root, "./assets") << "the working folder's assets first";
    // This folder holds a build.json itself but has no assets folder, so the search has to go on
    // to the executable's.
    fs::current_path(holdsBuild);
    EXPECT_EQ(FindAssets("", nullptr, besideExe, holdsBuild).root, (fs::path(besideExe) / "assets").string())
        << "then the executable's";
    fs::current_path(before);
}

class GameRunnerRun : public ::testing::Test {
protected:
    void TearDown() override {
        eng::AppContext::ResetForTests();
        // The save path is kept outside the fixture, so it is cleared here; the test's folder goes
        // away with the fixture.
        eng::save::SetSavePath({});
    }
    // Parses the arguments and plays one game in a fresh context, keeping what it printed in out
    // and err; a second call in the same test replaces both. Arguments that do not parse give 2,
    // the code a refused script gives too.
    int Run(std::vector<std::string> args) {
        eng::AppContext::ResetForTests();
        eng::log::SetConsoleEnabled(false);
        // Appended to each run, so a test should not pass these itself. Runs within one test share
        // save.db, and a later one starts from what an earlier one saved there.
        args.insert(args.end(), {"--headless", "--trace", "--save", (dir / "save.db").string()});
        RunParse parsed = ParseRunArguments(args);
        EXPECT_TRUE(parsed.options) << parsed.error;
        std::ostringstream o, e;
        const int code = parsed.options ? RunGame(*parsed.options, o, e) : 2;
        // The context is reset while the console is still off, so anything logged on the way down
        // stays out of the test output.
        eng::AppContext::ResetForTests();
        eng::log::SetConsoleEnabled(true);
        out = o.str();
        err = e.str();
        return code;
    }
    // Compares whole lines. A plain search for "11 state InGame" would also accept "111 state
    // InGame".
    bool HasLine(const std::string& line) const {
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    }
    TempDir dir{"holearmy-runner"};
    std::string out, err;
};

TEST_F(GameRunnerRun, ScriptLinesRunInFrameOrderWhateverTheirOrderInTheFile) {
    // The lift is written before the touch; the touch on the button still taps to play.
    const std::string input = Write(dir, "tap.txt",
                                    "{\"frame\": 11, \"finger\": \"up\", \"x\": 360, \"y\": 580, \"id\": 0}\n"
                                    "{\"frame\": 10, \"finger\": \"down\", \"x\": 360, \"y\": 580, \"id\": 0}\n"
                                    "{\"frame\": 40, \"click\": \"TapToPlay\"}\n"
                                    "{\"frame\": 30, \"click\": \"TapToPlay\"}\n");
    // Of the four lines, the touches at frames 10 and 11 lie within the 20 frames and the clicks
    // at 30 and 40 do not; those are the 2 lines of the warning below. Played in file order, the
    // finger would be lifted before it was put down and nothing would be tapped.
    ASSERT_EQ(Run({"--input", input, "--frames", "20"}), 0) << err;
    EXPECT_TRUE(HasLine("11 state InGame")) << out;
    EXPECT_TRUE(HasLine("11 phase Collect")) << out;
    EXPECT_NE(err.find("warning: --input: 2 lines at frames 30 to 40 lie past the last frame (20)"),
              std::string::npos)
        << err;
    // The menu's clickable names, then none once the collect phase runs.
    EXPECT_NE(out.find(" buttons TapToPlay"), std::string::npos) << out;
    EXPECT_TRUE(HasLine("11 buttons (none)")) << out;
    EXPECT_NE(out.find("20 player "), std::string::npos) << out;
}

TEST_F(GameRunnerRun, AFolderOrALineWithAKeyTwiceIsRefusedWithCodeTwo) {
    // On Linux a folder can be opened for reading and fail only at the first read, so without a
    // check of its own it would look like an empty script.
    EXPECT_EQ(Run({"--input", dir.Path().string()}), 2);
    EXPECT_NE(err.find("is a folder, not a script file"), std::string::npos) << err;
    // The repeated key names two different buttons, so quietly keeping one of them would click
    // something the writer may not have meant.
    const std::string twice = Write(dir, "twice.txt", "{\"frame\": 5, \"click\": \"TapToPlay\", \"click\": \"Retry\"}\n");
    EXPECT_EQ(Run({"--input", twice}), 2);
    EXPECT_NE(err.find(twice + ":1: \"click\" is given twice"), std::string::npos) << err;
}

TEST(GameRunnerUsage, SaysTheDefaultsWhereFingersCountFromAndWhatClicksName) {
    std::ostringstream usage;
    PrintRunUsage(usage);
    const std::string text = usage.str();
    for (const char* part : {"a script 300 frames", "until its countdown ends", "from its bottom left",
                             "TapToPlay", "StartBattle", "\"buttons\" line", "HA_ASSETS"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // Every button of the shipped levels is named, so a script writer need not read the scenes.
    const char* root = std::getenv("HA_ASSETS");
    // This test needs HA_ASSETS to be set in its environment and stops here without it.
    ASSERT_NE(root, nullptr);
    int buttons = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "scenes")) {
        std::ifstream file(entry.path());
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // line turns into a failure naming the file.
        const nlohmann::json scene = nlohmann::json::parse(file, nullptr, false);
        ASSERT_FALSE(scene.is_discarded()) << entry.path();
        std::vector<const nlohmann::json*> objects;
        // contains() has to come before the index: [] on a const object requires the key to exist.
        if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) continue;
        for (const auto& o : scene.at("objects")) objects.push_back(&o);
        // Walks the object tree with a list of pointers instead of recursion, so buttons nested at
        // any depth are found. The pointers lead into `scene`, which is const and outlives the
        // walk.
        while (!objects.empty()) {
            const nlohmann::json& o = *objects.back();
            objects.pop_back();
            if (!o.is_object()) continue;
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c.is_object() && c.value("class", "") == "Button") {
                    ++buttons;
                    // A button without a name is looked up as "?".
                    EXPECT_NE(text.find(o.value("name", "?")), std::string::npos) << o.value("name", "?");
                }
            if (o.contains("children") && o.at("children").is_array())
                for (const auto& child : o.at("children")) objects.push_back(&child);
        }
    }
    // Without this the test would also pass if the walk found no buttons at all.
    EXPECT_GT(buttons, 0);
    // What the usage says is what the parse does.
    RunParse defaults = ParseRunArguments({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->frames, 300);
    EXPECT_FALSE(defaults.options->framesGiven);
}

}  // namespace
}  // namespace game
