/*
 * Starts the game through game::RunGameMain. Builds with window support also pass in RunInWindow,
 * which either runs the world in a window and returns an exit code, or returns nothing to say that
 * no window run took place.
 */
#include <iostream>
#include <optional>
#include <string>

#include "game/app/game_runner.h"

#if HA_HAVE_WINDOW
#include "app/window/window_host.h"

namespace {

// Opens the window where a display is, or draws offscreen for --screenshot.
std::optional<int> RunInWindow(eng::World& world, const game::RunOptions& options) {
    const bool screenshot = !options.screenshot.empty();
    std::string why;
    // A screenshot skips this check, since it draws into a hidden window.
    if (!screenshot && !app::window::WindowAvailable(&why)) {
        std::cout << "No display for a window (" << why << "); running headless\n";
        return std::nullopt;
    }
    app::window::WindowOptions window;
    window.screenshot = options.screenshot;
    window.hidden = screenshot;
    window.frames = (options.framesGiven || screenshot) ? options.frames : 0;
    window.fixedDt = screenshot ? options.dt : 0.0f;
    // Pictures get smooth edges; a profile times what the interactive window draws.
    window.samples = screenshot && options.profile.empty() ? 4 : 1;
    window.profile = options.profile;
    const int code = app::window::RunWindow(world, window);
    // kNoWindow alone counts as not having run; another code, even a failure, is final and becomes
    // the result.
    if (code != app::window::kNoWindow) return code;
    if (!screenshot) std::cout << "No window could be opened; running headless\n";
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) { return game::RunGameMain(argc, argv, RunInWindow); }
#else
int main(int argc, char** argv) { return game::RunGameMain(argc, argv); }
#endif
