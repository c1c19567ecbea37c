#pragma once
// The headless runner: command line, boot, a fixed number of frames. The
// window host will reuse the same boot.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

struct Options {
    bool headless = false;
    int frames = 300;
    float dt = 1.0f / 60.0f;
    std::string assets;  // empty: HA_ASSETS, else ./assets
    bool help = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

ParseResult ParseArguments(const std::vector<std::string>& args);
void PrintUsage(std::ostream& out);

// What the game adds before boot (class registrations, start-up hooks).
using Installer = std::function<void(eng::World&)>;

// Reads the build list, installs the scene loader, boots and runs the frames.
// Returns the process exit code; the summary line goes to `out`.
int RunHeadless(const Options& options, std::ostream& out, std::ostream& err, const Installer& install = {});

// argv in, exit code out: 0 success, 1 failed run, 2 bad arguments.
int Main(int argc, char** argv, const Installer& install = {});

}  // namespace app
