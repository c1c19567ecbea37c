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
    std::string assets;  // empty: found by FindAssets
    std::string screenshot;  // write the last of --frames N frames here as PNG (window host)
    std::string profile;     // per-frame timings of a window run as CSV (window host)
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
    std::vector<InputStep> steps;  // in file order (lines may come in any frame order)
    std::string error;             // "<file>:<line>: ..." when a line is bad
};

// One JSON object a line; blank lines are skipped; a key given twice in a
// line is refused.
InputParse ParseInputScript(std::istream& in, const std::string& fileName);

// The layout the scenes are made for; scripted fingers are in its pixels,
// x from the left, y from the bottom, and scaled to the screen's own size.
inline constexpr int kScriptWidth = 720;
inline constexpr int kScriptHeight = 1280;

// Where the assets are: `given` (--assets) when set, else the folder named by
// HA_ASSETS when set; either must hold a build.json. Otherwise the first of
// ./assets, assets next to the executable and the source tree it was built
// from that holds one. `searched` lists what was tried, for the message.
struct AssetsSearch {
    std::string root;   // empty when none was found
    std::string error;  // set when `root` is empty
};
AssetsSearch FindAssets(const std::string& given, const char* environment, const std::string& executableDir,
                        const std::string& sourceAssets);

// 0 done, 1 the game failed to start or run, 2 a bad input file.
int RunGame(const RunOptions& options, std::ostream& out, std::ostream& err, const WindowRunner& window = {});

// argv in, exit code out: 0 success, 1 failed run, 2 bad arguments.
int RunGameMain(int argc, char** argv, const WindowRunner& window = {});

}  // namespace game
