#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/app/game_runner.h"

namespace game {
namespace {

TEST(GameRunnerArguments, AreReadOrRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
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
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        }
    }
    RunParse defaults = ParseRunArguments({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->dt, 1.0f / 60.0f);
    EXPECT_FALSE(defaults.options->seed);
}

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
    ASSERT_EQ(parsed.steps.size(), 5u);
    EXPECT_EQ(parsed.steps[0].kind, InputStep::Kind::Click);
    EXPECT_EQ(parsed.steps[0].target, "TapToPlay");
    EXPECT_EQ(parsed.steps[1].kind, InputStep::Kind::FingerDown);
    EXPECT_EQ(parsed.steps[2].x, 130.5f);
    EXPECT_EQ(parsed.steps[3].kind, InputStep::Kind::FingerUp);
    EXPECT_EQ(parsed.steps[4].y, -0.5f);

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
    };
    for (const auto& [line, error] : bad) {
        std::istringstream in("{\"frame\": 1, \"click\": \"A\"}\n" + line + "\n");
        InputParse result = ParseInputScript(in, "in.txt");
        EXPECT_TRUE(result.steps.empty());
        EXPECT_EQ(result.error.rfind(error, 0), 0u) << line << " -> " << result.error;
    }
}

}  // namespace
}  // namespace game
