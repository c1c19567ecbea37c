/*
 * Turns the command line into an exit code by parsing the arguments, booting a world and stepping
 * it a fixed number of times. Main drives the sequence: ParseArguments yields either complete
 * options or one error message, and RunHeadless does the work only when options exist and help was
 * not asked for. Output goes through streams handed in by the caller, so everything below Main can
 * run without touching the console. The assets root is the one piece of process-wide state and has
 * to be set before anything is loaded.
 */
#include "app/runner.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>

#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#ifdef HA_HAVE_ASSETS
#include "engine/assets/scene_loader.h"
#endif

namespace app {

namespace {

// Accepts the text only if all of it is a number that fits an int: "12x", "+5", an empty string
// and 99999999999 all give nothing. A minus sign parses, so callers check the range.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(const std::string& text) {
    // from_chars for floats is missing on some standard libraries; strtof with a full-match check.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtof also reads "inf" and "nan", and turns 1e50 into infinity, so a full match does not
    // yet mean a usable number.
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void PrintUsage(std::ostream& out) {
    out << "Usage: holearmy [--headless] [--frames N] [--dt S] [--assets DIR]\n"
           "  --headless    run without a window (the only mode in this build)\n"
           "  --frames N    frames to run (default 300)\n"
           "  --dt S        seconds per frame (default 1/60)\n"
           "  --assets DIR  the assets folder (default: HA_ASSETS, else ./assets)\n"
           "  --help        show this text\n";
}

// Reads left to right and stops at the first error, so no half-filled options get out. A repeated
// option keeps its last value.
ParseResult ParseArguments(const std::vector<std::string>& args) {
    Options options;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            // Moving i here makes the loop skip the value. The next argument is taken whatever it
            // looks like, so "--frames --dt" fails because "--dt" is not a number.
            return args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--frames") {
            auto text = value();
            if (!text) return fail("--frames needs a number of frames");
            auto n = ParseInt(*text);
            // Zero is allowed: the world boots, no frame runs and the summary is still printed.
            if (!n || *n < 0) return fail(fmt::format("--frames: \"{}\" is not a whole number of frames >= 0", *text));
            options.frames = *n;
        } else if (arg == "--dt") {
            auto text = value();
            if (!text) return fail("--dt needs a number of seconds");
            auto dt = ParseFloat(*text);
            if (!dt || !std::isfinite(*dt) || *dt <= 0.0f)
                return fail(fmt::format("--dt: \"{}\" is not a positive number of seconds", *text));
            options.dt = *dt;
        } else if (arg == "--assets") {
            auto text = value();
            if (!text || text->empty()) return fail("--assets needs a folder");
            options.assets = *text;
        } else {
            return fail(fmt::format("unknown argument \"{}\"", arg));
        }
    }
    return ParseResult{options, {}};
}

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err, const Installer& install) {
    eng::AppContext& context = eng::AppContext::Get();
    // Must come before AssetsRoot() is read below, or the build list path would point into the
    // default folder.
    if (!options.assets.empty()) context.SetAssetsRoot(options.assets);

    auto world = std::make_unique<eng::World>();
    const std::string buildList = context.AssetsRoot() + "/build.json";
#ifdef HA_HAVE_ASSETS
    const bool listed = eng::assets::SetUpScenes(*world);  // the scene loader and the build list
#else
    const bool listed = world->Scenes().LoadBuildListFile(buildList);
#endif
    if (!listed) {
        err << "holearmy: cannot start: the build list " << buildList << " did not load (see the log)\n";
        return 1;
    }
    if (install) install(*world);
    if (!world->Boot()) {
        err << "holearmy: the first scene failed to load (see the log)\n";
        return 1;
    }
    eng::Scene* first = world->Scenes().ActiveScene();
    // Name and object count are taken before the loop, so the summary describes the scene as it
    // booted, even if frames change it. With no active scene they are empty and 0.
    const std::string sceneName = first ? first->Name() : std::string();
    const int objects = first ? first->ObjectCount() : 0;
    for (int i = 0; i < options.frames; ++i) world->Frame(options.dt);
    out << fmt::format("Loaded scene {} ({} objects), ran {} frames ({:.2f} s of game time)\n", sceneName, objects,
                       options.frames, world->GetTime().Time());
    return 0;
}

int Main(int argc, char** argv, const Installer& install) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseArguments(args);
    if (!parsed.options) {
        std::cerr << "holearmy: " << parsed.error << "\n";
        PrintUsage(std::cerr);
        return 2;
    }
    // Checked after parsing, so "--help --bogus" still reports the bad argument and returns 2.
    if (parsed.options->help) {
        PrintUsage(std::cout);
        return 0;
    }
    // Until the window front end exists every run is headless.
    return RunHeadless(*parsed.options, std::cout, std::cerr, install);
}

}  // namespace app
