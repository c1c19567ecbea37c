#pragma once
// The game's headless run: the command line, scripted input, the trace and
// the demo that plays tap-to-play to the end of the countdown.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace game {

struct RunOptions {
    bool headless = false;
    int frames = 300;
    bool framesGiven = false;
    float dt = 1.0f / 60.0f;
    std::optional<std::uint64_t> seed;
    std::string save;   // empty: the default save path
    std::string input;  // scripted input file; empty: the demo
    bool trace = false;
    std::string assets;  // empty: HA_ASSETS, else ./assets
    std::string screenshot;  // write the last of --frames N frames here as PNG (window host)
    bool autoplay = false;   // the player bot plays (headless: three level results)
    bool help = false;
};

// Runs the booted world in a window until it closes and gives the exit code;
// nothing when no window can be had (it says why), and the run goes on headless. The
// executable passes one in; tests and the headless build pass none.
using WindowRunner = std::function<std::optional<int>(eng::World&, const RunOptions&)>;

struct RunParse {
    std::optional<RunOptions> options;
    std::string error;  // set when options is empty
};

RunParse ParseRunArguments(const std::vector<std::string>& args);
void PrintRunUsage(std::ostream& out);

// One scripted input line.
struct InputStep {
    enum class Kind { Click, FingerDown, FingerMove, FingerUp, Joystick };
    std::int64_t frame = 0;
    Kind kind = Kind::Click;
    std::string target;  // click: the object's name
    float x = 0.0f, y = 0.0f;
    int id = 0;
};

struct InputParse {
    std::vector<InputStep> steps;  // in file order
    std::string error;             // "<file>:<line>: ..." when a line is bad
};

// One JSON object a line; blank lines are skipped.
InputParse ParseInputScript(std::istream& in, const std::string& fileName);

// 0 done, 1 the game failed to start or run, 2 a bad input file.
int RunGame(const RunOptions& options, std::ostream& out, std::ostream& err, const WindowRunner& window = {});

// argv in, exit code out: 0 success, 1 failed run, 2 bad arguments.
int RunGameMain(int argc, char** argv, const WindowRunner& window = {});

}  // namespace game
