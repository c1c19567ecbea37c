/*
 * Runs the game from the command line. RunGameMain parses the arguments and hands them to RunGame,
 * which checks the script and the assets folder, sets up the save store and the world, and boots
 * the first scene. Frames are then driven by the window runner or, without one, by a plain loop.
 * Scripted input, the demo tap and the trace hang on the world as systems and subscriptions, so
 * they work under either driver. Exit codes are 2 for bad arguments or input, 1 for a failed start
 * or bot problems and 0 for a good run; a window run returns its own code.
 */
#include "game/app/game_runner.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <map>
#include <set>

#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/save/save_file.h"
#include "engine/task/task.h"
#include "engine/text/enum_name.h"
#include "engine/text/number_text.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_module.h"
#include "game/app/game_classes.h"
#include "game/app/player_bot.h"
#include "game/config/save_store.h"
#include "game/levels/player_level.h"
#include "game/levels/vorla_scene_based_game_levels.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/player_money.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"

namespace game {
namespace {

using toolbox::ServiceLocator;

// The whole text must be the number: from_chars skips no spaces and takes no plus sign, so " 12",
// "+12" and "12x" give nothing, as does a value too large for long long.
std::optional<long long> ParseWhole(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// strtof must stop exactly at the end, so "0.5s" is refused. It does accept "inf" and "nan", which
// leaves the range test to the caller.
std::optional<float> ParseSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// Writes through to the real store; with the trace on, every write is a line.
class TracingSaveStore : public eng::save::ISaveStore {
public:
    // Takes the address of the world pointer, not the world, because the store is built before the
    // world exists; lines written until then carry frame 0. The inner store, the stream and that
    // pointer are only borrowed.
    TracingSaveStore(eng::save::ISaveStore& inner, std::ostream* out, const eng::World* const* world)
        : inner_(inner), out_(out), world_(world) {}

    int LoadInt(std::string_view key, int defaultValue) override { return inner_.LoadInt(key, defaultValue); }
    float LoadFloat(std::string_view key, float defaultValue) override { return inner_.LoadFloat(key, defaultValue); }
    bool LoadBool(std::string_view key, bool defaultValue) override { return inner_.LoadBool(key, defaultValue); }
    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    void SaveInt(std::string_view key, int value) override {
        // The inner store gets the value first. The line records the call alone and says nothing
        // about whether the value was committed. A null stream turns the lines off.
        inner_.SaveInt(key, value);
        Line(key, std::to_string(value));
    }
    void SaveFloat(std::string_view key, float value) override {
        inner_.SaveFloat(key, value);
        Line(key, eng::text::FloatText(value));
    }
    void SaveBool(std::string_view key, bool value) override {
        inner_.SaveBool(key, value);
        Line(key, value ? "true" : "false");
    }
    void BeginBatch() override { inner_.BeginBatch(); }
    bool EndBatch() override { return inner_.EndBatch(); }
    bool Commit() override { return inner_.Commit(); }
    bool HasUncommitted() const override { return inner_.HasUncommitted(); }

private:
    void Line(std::string_view key, const std::string& value) {
        if (!out_) return;
        const long long frame = *world_ ? (*world_)->GetTime().FrameCount() : 0;
        *out_ << frame << " save " << key << " " << value << "\n";
    }

    eng::save::ISaveStore& inner_;
    std::ostream* out_;
    const eng::World* const* world_;
};

}  // namespace

// Several numbers in this text are set elsewhere: the 100000 frame limit and the bot's three
// levels in RunGame, the range of --dt in ParseRunArguments. Change them together.
void PrintRunUsage(std::ostream& out) {
    out << "Usage: holearmy [--headless] [--frames N] [--dt S] [--seed N] [--save PATH] [--input FILE] [--trace]\n"
           "                [--assets DIR] [--screenshot PATH] [--profile PATH] [--autoplay]\n"
           "  --headless    run without a window (without a display the game runs headless anyway)\n"
           "  --frames N    frames to run. Without it a window runs until it is closed; headless, the demo\n"
           "                runs until its countdown ends (at most 100000 frames) and a script 300 frames\n"
           "  --dt S        seconds per frame, above 0 and at most 1 (default 1/60)\n"
           "  --seed N      seed of the run's random numbers\n"
           "  --save PATH   the save file (default: the player's data folder)\n"
           "  --input FILE  scripted input, one JSON object a line, in any order; it acts the same in a\n"
           "                window, in a --screenshot run and headless:\n"
           "                {\"frame\": 30, \"click\": \"TapToPlay\"}\n"
           "                {\"frame\": 40, \"finger\": \"down\", \"x\": 120, \"y\": 300, \"id\": 0}  (down, move, up)\n"
           "                {\"frame\": 40, \"joystick\": [1, 0]}\n"
           "                frames count from 1; finger x and y are pixels of the 720 x 1280 screen\n"
           "                from its bottom left (y grows upwards), scaled to the window's size;\n"
           "                a click names an active object with a usable button: TapToPlay,\n"
           "                SpeedUpgrade, SizeUpgrade, TimeUpgrade, MeleeButton, ArcherButton,\n"
           "                BomberButton, StartBattle, NextLevel, Retry (--trace lists the ones\n"
           "                usable on each screen); without --input the demo taps to play and runs\n"
           "                until the countdown ends\n"
           "  --trace       print state, phase, save and log events, one line each, a \"buttons\" line\n"
           "                with the names a click can use whenever they change, and where the\n"
           "                player is at the end (\"player X Y Z\")\n"
           "  --screenshot PATH  draw --frames N frames offscreen and write the last as PNG\n"
           "  --profile PATH  write where each frame's time went as CSV (a window or --screenshot\n"
           "                run, drawn with one sample as the interactive window draws)\n"
           "  --assets DIR  the assets folder; without it HA_ASSETS, else the first of ./assets,\n"
           "                assets next to the executable and the source tree it was built from\n"
           "  --autoplay    the player bot plays (headless: three level results, then its problems)\n"
           "  --help        show this text\n";
}

// Returns either options or an error, never both; the first bad argument ends the parse. Rules
// that involve two options are checked after the loop, because options may come in any order.
RunParse ParseRunArguments(const std::vector<std::string>& args) {
    RunOptions options;
    auto fail = [](std::string message) { return RunParse{std::nullopt, std::move(message)}; };
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Gives nothing when the option is the last argument.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        // Only option names get here, since value() has consumed the values. A repeated --help is
        // allowed; any other repeated option is refused, so that two values for one setting cannot
        // silently compete.
        if (arg.rfind("--", 0) == 0 && arg != "--help" && !seen.insert(arg).second)
            return fail(fmt::format("{} is given twice", arg));
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--frames") {
            auto text = value();
            if (!text) return fail("--frames needs a number of frames");
            auto n = ParseWhole(*text);
            // The upper bound is tested on the long long, so the cast to int below cannot
            // overflow.
            if (!n || *n < 0 || *n > 100000000) return fail(fmt::format("--frames: \"{}\" is not a whole number of frames from 0 to 100000000", *text));
            options.frames = static_cast<int>(*n);
            options.framesGiven = true;
        } else if (arg == "--dt") {
            auto text = value();
            if (!text) return fail("--dt needs a number of seconds");
            auto dt = ParseSeconds(*text);
            // Timers fire every tick a frame passes, so a frame longer than a second is refused.
            if (!dt || !(*dt > 0.0f && *dt <= 1.0f))
                return fail(fmt::format("--dt: \"{}\" is not a number of seconds above 0 and at most 1", *text));
            options.dt = *dt;
        } else if (arg == "--seed") {
            auto text = value();
            if (!text) return fail("--seed needs a number");
            std::uint64_t seed = 0;
            const char* end = text->data() + text->size();
            // Parsing into an unsigned type refuses "-1", and a number above 64 bits sets ec
            // instead of wrapping.
            auto [ptr, ec] = std::from_chars(text->data(), end, seed);
            if (text->empty() || ec != std::errc() || ptr != end)
                return fail(fmt::format("--seed: \"{}\" is not a whole number from 0 to 18446744073709551615", *text));
            options.seed = seed;
        } else if (arg == "--save") {
            auto text = value();
            if (!text || text->empty()) return fail("--save needs a file path");
            options.save = *text;
        } else if (arg == "--input") {
            auto text = value();
            if (!text || text->empty()) return fail("--input needs a file");
            options.input = *text;
        } else if (arg == "--screenshot") {
            auto text = value();
            if (!text || text->empty()) return fail("--screenshot needs a PNG file path");
            options.screenshot = *text;
        } else if (arg == "--profile") {
            auto text = value();
            if (!text || text->empty()) return fail("--profile needs a CSV file path");
            options.profile = *text;
        } else if (arg == "--assets") {
            auto text = value();
            if (!text || text->empty()) return fail("--assets needs a folder");
            options.assets = *text;
        } else {
            return fail(fmt::format("unknown argument \"{}\"", arg));
        }
    }
    if (!options.profile.empty() && options.headless)
        return fail("--profile times the drawing, so it cannot go with --headless");
    if (!options.screenshot.empty()) {
        if (options.headless) return fail("--screenshot draws a frame, so it cannot go with --headless");
        // Tests the flag and not the number, because options.frames holds a value even when
        // --frames was not given.
        if (!options.framesGiven) return fail("--screenshot needs --frames N: the frame to write");
    }
    return RunParse{options, {}};
}

// Reads one JSON object a line and stops at the first bad one. Blank lines are skipped but still
// counted, so the number in a message matches the file: a mistake on the third line reads "name:3:
// ...".
InputParse ParseInputScript(std::istream& in, const std::string& fileName) {
    InputParse result;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        // Clears the steps already read, so a caller never gets half a script along with an error.
        result.steps.clear();
        result.error = fmt::format("{}:{}: {}", fileName, number, what);
        return result;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A key given twice would otherwise keep its last value without a word.
        std::vector<std::set<std::string>> keys;
        std::string duplicate;
        // Keeps a stack with one key set for each open object, so a key counts as repeated only
        // within its own object: {"a": {"x": 1}, "x": 2} has no duplicate. The callback only
        // watches; returning true keeps every parsed value. Just the first duplicate is remembered
        // for the message.
        const nlohmann::json::parser_callback_t noteKeys = [&](int, nlohmann::json::parse_event_t event,
                                                                 nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            if (event == Event::object_start) keys.emplace_back();
            if (event == Event::object_end && !keys.empty()) keys.pop_back();
            if (event == Event::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second &&
                duplicate.empty())
                duplicate = parsed.get<std::string>();
            return true;
        };
        // The false argument turns parse exceptions off; a malformed line comes back as a
        // discarded value, which has to be tested before anything else is asked of it.
        nlohmann::json data = nlohmann::json::parse(line, noteKeys, false);
        if (data.is_discarded()) return fail("not a JSON object: " + line);
        if (!duplicate.empty()) return fail("\"" + duplicate + "\" is given twice");
        if (!data.is_object()) return fail("expected a JSON object, got " + line);
        InputStep step;
        // The type is tested before the value is read, so a string or a fraction such as 30.5
        // gives this message instead of an exception.
        if (!data.contains("frame") || !data["frame"].is_number_integer() || data["frame"].get<long long>() < 1)
            return fail("\"frame\": expected a whole frame number of 1 or more");
        step.frame = data["frame"].get<long long>();
        // Counts the kinds present, so a line with none and a line with both a click and a finger
        // fail the same way.
        const int kinds = static_cast<int>(data.contains("click")) + static_cast<int>(data.contains("finger")) +
                          static_cast<int>(data.contains("joystick"));
        if (kinds != 1) return fail("expected exactly one of \"click\", \"finger\" and \"joystick\"");
        std::set<std::string> allowed = {"frame"};
        // Leaves the target untouched on failure. The presence test comes first because [] on a
        // missing key would add that key to the object. Values beyond ten million in either
        // direction are refused along with non-finite ones.
        auto number_of = [&](const char* key, float& into) -> bool {
            if (!data.contains(key) || !data[key].is_number()) return false;
            const double value = data[key].get<double>();
            if (!std::isfinite(value) || std::fabs(value) > 1e7) return false;
            into = static_cast<float>(value);
            return true;
        };
        if (data.contains("click")) {
            allowed.insert("click");
            if (!data["click"].is_string() || data["click"].get<std::string>().empty())
                return fail("\"click\": expected the name of an object");
            step.kind = InputStep::Kind::Click;
            step.target = data["click"].get<std::string>();
        } else if (data.contains("finger")) {
            allowed.insert({"finger", "x", "y", "id"});
            // A value that is not a string becomes empty text and so falls through to the error
            // branch below.
            const std::string what = data["finger"].is_string() ? data["finger"].get<std::string>() : "";
            if (what == "down") {
                step.kind = InputStep::Kind::FingerDown;
            } else if (what == "move") {
                step.kind = InputStep::Kind::FingerMove;
            } else if (what == "up") {
                step.kind = InputStep::Kind::FingerUp;
            } else {
                return fail("\"finger\": expected \"down\", \"move\" or \"up\"");
            }
            if (!number_of("x", step.x)) return fail("\"x\": expected a number of pixels");
            if (!number_of("y", step.y)) return fail("\"y\": expected a number of pixels");
            // The id may be left out; the step then keeps the default of InputStep.
            if (data.contains("id")) {
                if (!data["id"].is_number_integer() || data["id"].get<long long>() < 0 ||
                    data["id"].get<long long>() > 1000)
                    return fail("\"id\": expected a finger id from 0 to 1000");
                step.id = data["id"].get<int>();
            }
        } else {
            allowed.insert("joystick");
            const auto& axes = data["joystick"];
            if (!axes.is_array() || axes.size() != 2 || !axes[0].is_number() || !axes[1].is_number())
                return fail("\"joystick\": expected [horizontal, vertical]");
            step.kind = InputStep::Kind::Joystick;
            const double x = axes[0].get<double>(), y = axes[1].get<double>();
            // Each axis is judged by itself, so [1, 1] passes although its length is above 1,
            // while [1.2, 0] is refused.
            if (!(std::fabs(x) <= 1) || !(std::fabs(y) <= 1))
                return fail("\"joystick\": each axis must be from -1 to 1");
            step.x = static_cast<float>(x);
            step.y = static_cast<float>(y);
        }
        // Each kind has added its own keys to the allowed set by now, so a finger's key on another
        // kind is caught: {"frame": 1, "click": "A", "x": 3} fails on "x".
        for (const auto& [key, value] : data.items()) {
            if (!allowed.count(key)) return fail("unknown key \"" + key + "\"");
        }
        result.steps.push_back(step);
    }
    return result;
}

// Picks the assets folder: the one given, else the one from the environment, else the first
// candidate that fits. An empty environment value counts as unset here. Either the root or the
// error is filled in, never both.
AssetsSearch FindAssets(const std::string& given, const char* environment, const std::string& executableDir,
                        const std::string& sourceAssets) {
    namespace fs = std::filesystem;
    // The error_code overload makes a missing or unreadable folder answer false instead of
    // throwing, so the search can go on to the next candidate.
    auto holdsAssets = [](const fs::path& folder) {
        std::error_code ec;
        return fs::is_regular_file(folder / "build.json", ec);
    };
    // A folder named on purpose is used or refused; it is never passed over for another.
    if (!given.empty()) {
        if (holdsAssets(given)) return {given, {}};
        return {{}, fmt::format("--assets: \"{}\" holds no build.json", given)};
    }
    if (environment && *environment) {
        if (holdsAssets(environment)) return {environment, {}};
        return {{}, fmt::format("HA_ASSETS: \"{}\" holds no build.json", environment)};
    }
    // The plain "assets" is relative to the working directory and goes first; the other two join
    // only when the caller knows them.
    std::vector<std::string> candidates{"assets"};
    if (!executableDir.empty()) candidates.push_back((fs::path(executableDir) / "assets").string());
    if (!sourceAssets.empty()) candidates.push_back(sourceAssets);
    std::string tried;
    for (const std::string& candidate : candidates) {
        if (holdsAssets(candidate)) return {candidate == "assets" ? "./assets" : candidate, {}};
        // Gathers the failed candidates for the message, as in "assets, /opt/game/assets".
        tried += (tried.empty() ? "" : ", ") + candidate;
    }
    return {{}, fmt::format("no assets folder with a build.json was found (looked in {}); name one with --assets DIR "
                            "or HA_ASSETS",
                            tried)};
}

namespace {

// Follows the /proc link that Linux keeps to the running program. Where it cannot be read the
// result is empty, and FindAssets then leaves that candidate out.
std::string ExecutableDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

// Lists the usable buttons from bottom to top in draw order. Names with a space are put in quotes
// so that the list can be split again, and "(none)" stands for no usable button; only a world
// without a UI module gives empty text.
std::string ButtonNames(eng::World& world) {
    std::string names;
    auto* ui = world.FindModule<eng::ui::UiModule>();
    if (!ui) return names;
    for (eng::ui::UiElement* element : ui->ElementsInDrawOrder()) {
        auto* button = dynamic_cast<eng::ui::Button*>(element);
        if (!button || !button->IsUsable()) continue;
        const std::string& name = button->Object().Name();
        names += (names.empty() ? "" : " ") + (name.find(' ') == std::string::npos ? name : "\"" + name + "\"");
    }
    return names.empty() ? "(none)" : names;
}

}  // namespace

// Checks everything the user supplied before a world is created. The seed, save path, class
// registration, failure handler and save store come next, since booting already runs game code
// that may use them. Hooks and input systems are added before Boot, so they see the first scene
// from its start. After Boot the window gets the first chance to drive the frames, and the loop
// below is the fallback.
int RunGame(const RunOptions& options, std::ostream& out, std::ostream& err, const WindowRunner& window) {
    const auto startedAt = std::chrono::steady_clock::now();
    InputParse script;
    const bool scripted = !options.input.empty();
    if (scripted) {
        std::error_code ec;
        // Checked by hand because opening a folder as a file stream can succeed on Linux, and the
        // failed read would then look like an empty script.
        if (std::filesystem::is_directory(options.input, ec)) {
            err << "holearmy: --input: \"" << options.input << "\" is a folder, not a script file\n";
            return 2;
        }
        std::ifstream file(options.input);
        if (!file) {
            err << "holearmy: --input: cannot read \"" << options.input << "\"\n";
            return 2;
        }
        script = ParseInputScript(file, options.input);
        if (!script.error.empty()) {
            err << "holearmy: --input: " << script.error << "\n";
            return 2;
        }
    }

#ifdef HA_SOURCE_ASSETS
    const std::string sourceAssets = HA_SOURCE_ASSETS;
#else
    const std::string sourceAssets;
#endif
    const AssetsSearch assets = FindAssets(options.assets, std::getenv("HA_ASSETS"), ExecutableDir(), sourceAssets);
    if (assets.root.empty()) {
        err << "holearmy: " << assets.error << "\n";
        // Returns 1 when neither --assets nor HA_ASSETS is set, and otherwise 2, as for other bad
        // arguments.
        return options.assets.empty() && !std::getenv("HA_ASSETS") ? 1 : 2;
    }
    eng::AppContext& context = eng::AppContext::Get();
    context.SetAssetsRoot(assets.root);
    // Seeded before the world is built and booted, so the random numbers drawn during start-up
    // follow the seed as well.
    if (options.seed) eng::SharedRandom().SetSeed(*options.seed);
    if (!options.save.empty()) eng::save::SetSavePath(options.save);
    RegisterGameClasses(context);

    std::unique_ptr<eng::World> world;
    // A plain pointer that the save store and the trace can refer to before there is a world;
    // while it is null, frameNow answers 0.
    const eng::World* worldView = nullptr;
    std::ostream* trace = options.trace ? &out : nullptr;
    auto frameNow = [&]() -> long long { return worldView ? worldView->GetTime().FrameCount() : 0; };

    // Stays -1 without a trace, which tells the cleanup below that there is no listener to remove.
    int logListener = -1;
    if (trace) {
        logListener = eng::log::AddListener([&](eng::log::Level level, std::string_view text) {
            *trace << frameNow() << " log " << eng::log::LevelName(level) << " " << text << "\n";
        });
    }
    std::string startFailure;
    // Logs every failure but keeps only the text of the first, since later ones are often its
    // consequences. The text is tested after Boot and again after each frame of the loop.
    auto previousHandler = eng::task::SetUnobservedFailureHandler([&](std::exception_ptr e) {
        std::string what = "unknown failure";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
        eng::log::Error("{}", what);
        if (startFailure.empty()) startFailure = what;
    });
    // Runs on every way out from here on, early returns included, so the handler, the save store
    // and the log listener do not stay set after the run. The handler that was there before is put
    // back.
    struct Restore {
        std::function<void()> fn;
        ~Restore() { fn(); }
    } restore{[&] {
        world.reset();
        UseSaveStore(nullptr);
        eng::task::SetUnobservedFailureHandler(previousHandler);
        if (logListener >= 0) eng::log::RemoveListener(logListener);
    }};

    TracingSaveStore store(context.Singleton<eng::save::SaveFile>().Store(), trace, &worldView);
    UseSaveStore(&store);

    world = std::make_unique<eng::World>();
    worldView = world.get();
    // The screen the scenes are laid out for; scripted fingers are in its pixels.
    world->GetModule<eng::Screen>().SetSize(720, 1280);
    if (!eng::assets::SetUpScenes(*world)) {
        err << "holearmy: cannot start: the build list " << context.AssetsRoot() << "/build.json did not load (see the log)\n";
        return 1;
    }
    ServiceLocator::AttachStartupHooks(*world);

    std::vector<eng::DisposablePtr> subscriptions;
    toolbox::GameState state = toolbox::GameState::Initializing;
    Phase phase = Phase::None;
    bool havePhases = false;
    // Runs during Boot, before the first scene. Each service is looked up only if it is
    // registered; without the phase manager havePhases stays false and the demo reports no
    // countdown. The callbacks keep state and phase up to date for the input system and the loop
    // below.
    world->AddStartupHook(eng::StartupStage::BeforeFirstScene, [&] {
        if (ServiceLocator::HasService<toolbox::Game>()) {
            if (auto game = ServiceLocator::GetService<toolbox::Game>()) {
                subscriptions.push_back(game->ObserveState().Subscribe([&](const toolbox::GameState& s) {
                    state = s;
                    if (trace) *trace << frameNow() << " state " << eng::text::EnumName(s) << "\n";
                }));
            }
        }
        if (ServiceLocator::HasService<GamePhaseManager>()) {
            if (auto phases = ServiceLocator::GetService<GamePhaseManager>()) {
                havePhases = true;
                subscriptions.push_back(phases->ObservePhase().Subscribe([&](const Phase& p) {
                    phase = p;
                    if (trace) *trace << frameNow() << " phase " << eng::text::EnumName(p) << "\n";
                }));
            }
        }
    });

    // Each frame's lines, in file order within the frame; a file need not be in frame order.
    std::map<long long, std::vector<const InputStep*>> stepsByFrame;
    // The map holds pointers into script.steps, which must not change from here on. Being sorted
    // by frame, it also gives the last scripted frame directly.
    for (const InputStep& step : script.steps) stepsByFrame[step.frame].push_back(&step);
    auto stepsOf = [&](long long frame) -> const std::vector<const InputStep*>* {
        auto it = stepsByFrame.find(frame);
        return it == stepsByFrame.end() ? nullptr : &it->second;
    };
    bool warnedPastEnd = false;
    // With steps at frames 10, 310 and 320 and a last frame of 300, it warns about 2 lines at
    // frames 310 to 320. The flag keeps it to one warning when a window run falls back to the
    // loop, which calls it again.
    auto warnPastEnd = [&](long long lastFrame) {
        if (warnedPastEnd || stepsByFrame.empty() || stepsByFrame.rbegin()->first <= lastFrame) return;
        warnedPastEnd = true;
        std::size_t count = 0;
        for (auto it = stepsByFrame.upper_bound(lastFrame); it != stepsByFrame.end(); ++it) count += it->second.size();
        err << fmt::format("holearmy: warning: --input: {} line{} at frames {} to {} lie past the last frame ({}) and "
                           "will not run; give --frames {} or more\n",
                           count, count == 1 ? "" : "s", stepsByFrame.upper_bound(lastFrame)->first,
                           stepsByFrame.rbegin()->first, lastFrame, stepsByFrame.rbegin()->first);
    };

    bool windowed = false;  // a player is at the window: no demo taps
    bool demoClicked = false;
    bool menuShown = false;
    std::optional<long long> countdownEndedAt;
    float collectTime = 0.0f;
    auto report = [&](const std::string& text) { out << "demo: " << text << "\n"; };

    // Clicks the button directly, without a finger or a hit test, so an element lying on top does
    // not block it. Only a click the button accepts returns true; each other case logs its own
    // warning and the run goes on.
    auto clickNamed = [&](const std::string& name) {
        eng::SceneObject* object = world->FindObjectByName(name);
        eng::ui::Button* button = object ? object->GetComponent<eng::ui::Button>() : nullptr;
        if (!object) {
            eng::log::Warning("input: click \"{}\": no active object of that name", name);
        } else if (!button) {
            eng::log::Warning("input: click \"{}\": the object has no button", name);
        } else if (!button->Click()) {
            eng::log::Warning("input: click \"{}\": the button is not usable now", name);
        } else {
            return true;
        }
        return false;
    };

    // Scripted fingers go in before the fingers' own input step (order 0) of
    // their frame, so they act alike whoever drives the frames: this loop or
    // the window host. Their pixels are the layout's, scaled to the screen.
    auto fingerSystem = world->AddSystem(eng::FrameStage::Input, -100, [&](float) {
        const auto* steps = stepsOf(world->GetTime().FrameCount());
        if (!steps) return;
        auto& touch = world->GetModule<eng::input::Touch>();
        const eng::Screen& screen = world->GetModule<eng::Screen>();
        // Scales from script pixels to the current screen: at half the script's width, a finger at
        // x 120 goes in at 60. The factors are taken anew on each frame that has steps, so a
        // resized window is followed.
        const float sx = float(screen.Width()) / float(kScriptWidth);
        const float sy = float(screen.Height()) / float(kScriptHeight);
        for (const InputStep* step : *steps) {
            if (step->kind == InputStep::Kind::FingerDown) touch.InjectDown(step->id, step->x * sx, step->y * sy);
            if (step->kind == InputStep::Kind::FingerMove) touch.InjectMove(step->id, step->x * sx, step->y * sy);
            if (step->kind == InputStep::Kind::FingerUp) touch.InjectUp(step->id, step->x * sx, step->y * sy);
        }
    });

    // Scripted clicks and joystick moves run after the fingers and the UI's own clicks.
    auto inputSystem = world->AddSystem(eng::FrameStage::Input, 150, [&](float) {
        const long long frame = world->GetTime().FrameCount();
        if (const auto* steps = stepsOf(frame)) {
            for (const InputStep* step : *steps) {
                if (step->kind == InputStep::Kind::Click) {
                    clickNamed(step->target);
                } else if (step->kind == InputStep::Kind::Joystick) {
                    auto sticks = world->FindAll<eng::ui::Joystick>();
                    if (sticks.empty()) eng::log::Warning("input: joystick: no active joystick");
                    // Every joystick found gets the same axes, as a script line cannot name one.
                    for (eng::ui::Joystick* stick : sticks) stick->SetAxesForTests(step->x, step->y);
                }
            }
        }
        // The demo taps only when nobody else plays: no script, no window and no bot. It waits for
        // the main menu and for a usable button, and since demoClicked is set only by an accepted
        // click, a refused one is tried again next frame.
        if (scripted || windowed || options.autoplay || demoClicked || state != toolbox::GameState::MainMenu) return;
        eng::SceneObject* tap = world->FindObjectByName("TapToPlay");
        eng::ui::Button* button = tap ? tap->GetComponent<eng::ui::Button>() : nullptr;
        if (!button || !button->IsUsable()) return;
        report(fmt::format("frame {}: tap to play", frame));
        demoClicked = clickNamed("TapToPlay");
        // The remaining time is read right after the accepted click, for the report of where the
        // countdown starts.
        if (demoClicked && havePhases) {
            collectTime = ServiceLocator::GetService<GamePhaseManager>()->TimeRemaining().Value();
            report(fmt::format("frame {}: the collect phase runs; the countdown starts at {} s", frame,
                               eng::text::FloatText(collectTime)));
        }
    });

    // With the trace on: the names a click can use, whenever they change
    // (after the views' pass, so a screen that began hiding has let go).
    std::string lastButtons;
    eng::DisposablePtr buttonTrace = eng::EmptyDisposable();
    if (trace) {
        buttonTrace = world->AddSystem(eng::FrameStage::LateUpdate, 1000, [&](float) {
            std::string names = ButtonNames(*world);
            // lastButtons starts empty while the list reads at least "(none)" with a UI module, so
            // the first pass prints a line.
            if (names == lastButtons) return;
            *trace << frameNow() << " buttons " << names << "\n";
            lastButtons = std::move(names);
        });
    }
    auto tracePlayer = [&] {
        if (!trace) return;
        if (eng::SceneObject* player = world->FindObjectWithTag("Player")) {
            const glm::vec3 p = player->GetTransform().Position();
            *trace << frameNow() << fmt::format(" player {:.2f} {:.2f} {:.2f}\n", p.x, p.y, p.z);
        }
    };

    // Start-up can fail in three ways, each tested in turn: the scene does not load, a task fails
    // with nobody waiting for it, or the world has counted exceptions. Any of them ends the run
    // with code 1 before the first frame.
    if (!world->Boot()) {
        err << "holearmy: the first scene failed to load (see the log)\n";
        return 1;
    }
    if (!startFailure.empty()) {
        err << "holearmy: the game did not start: " << startFailure << "\n";
        return 1;
    }
    if (world->ExceptionCount() > 0) {
        err << "holearmy: the game did not start: " << world->ExceptionCount()
            << " exceptions were logged during start-up (see the log)\n";
        return 1;
    }

    std::unique_ptr<PlayerBot> bot;
    if (options.autoplay) {
        BotOptions play;
        play.levels = options.headless || !window ? 3 : 0;
        bot = std::make_unique<PlayerBot>(*world, play, [&](const std::string& line) { out << "bot: " << line << "\n"; });
    }
    // Ends a run in order: the player's position is read while the world is still there, then the
    // subscriptions and systems, whose callbacks refer to locals of this function, are let go. The
    // bot goes last, once its problems are printed.
    auto endRun = [&] {
        tracePlayer();
        for (auto& s : subscriptions) s->Dispose();
        inputSystem->Dispose();
        fingerSystem->Dispose();
        buttonTrace->Dispose();
        if (bot) {
            for (const std::string& problem : bot->Problems()) out << "bot: problem: " << problem << "\n";
            bot.reset();
        }
    };
    if (!options.headless && window) {
        // Set before the window takes over, because the input system reads it on each frame. It
        // goes back to false if no window could be had, which lets the demo tap in the loop below.
        windowed = true;
        if (options.framesGiven) warnPastEnd(options.frames);
        // An empty result means that no window could be opened, and the run goes on without one;
        // any code, 0 included, means the window ran and ends the game here.
        if (std::optional<int> code = window(*world, options)) {
            endRun();
            return *code;
        }
        windowed = false;
        // A screenshot has to be drawn, so it fails here instead of falling back to the loop.
        if (!options.screenshot.empty()) {
            err << "holearmy: --screenshot: no window or GL 3.3 context could be had\n";
            endRun();
            return 1;
        }
    }

    // A script or an explicit --frames runs options.frames frames; the demo and the bot get 100000
    // as a stop in case they never finish.
    const long long limit = scripted || options.framesGiven ? options.frames : 100000;
    warnPastEnd(limit);
    long long ran = 0;
    while (ran < limit) {
        world->Frame(options.dt);
        ++ran;
        // Tested after each frame as well, since a start-up task can fail some frames after Boot
        // has returned.
        if (!startFailure.empty()) {
            err << "holearmy: the game did not start: " << startFailure << "\n";
            return 1;
        }
        // Reported once, on the first frame that ends in the main menu. A missing service is shown
        // as 0 and does not stop the run.
        if (!scripted && !menuShown && state == toolbox::GameState::MainMenu) {
            menuShown = true;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt).count();
            auto money = ServiceLocator::GetService<PlayerMoney>();
            auto levels = ServiceLocator::GetService<VorlaSceneBasedGameLevels>();
            auto player = ServiceLocator::GetService<PlayerLevel>();
            report(fmt::format("frame {}: the main menu shows in \"{}\" ({:.1f} ms after start); money {}, level "
                               "index {}, player level {}",
                               world->GetTime().FrameCount(), world->Scenes().ActiveSceneName(), ms,
                               money ? money->CurrentMoney() : 0, levels ? levels->CurrentSceneIndex() : 0,
                               player ? player->Current() : 0));
        }
        if (bot && bot->Done()) break;
        // The countdown ends the run only if the demo's own tap started it; a script runs for all
        // its frames and a bot until it is done.
        if (!scripted && demoClicked && phase == Phase::CollectEnded) {
            countdownEndedAt = world->GetTime().FrameCount();
            report(fmt::format("frame {}: the countdown has ended at {:.2f} s of game time", *countdownEndedAt,
                               world->GetTime().Time()));
            break;
        }
    }
    if (!scripted && !bot && !countdownEndedAt) {
        report(fmt::format("stopped after {} frames before the countdown ended (state {}, phase {})", ran,
                           eng::text::EnumName(state), eng::text::EnumName(phase)));
    }
    const int exceptions = world->ExceptionCount();
    // Has to be worked out before endRun, which destroys the bot. Exceptions counted during the
    // run appear in the summary line but do not change the exit code.
    const bool botFailed = bot && !bot->Problems().empty();
    out << fmt::format("Ran {} frames ({:.2f} s of game time) in \"{}\"; state {}, phase {}{}\n", ran,
                       world->GetTime().Time(), world->Scenes().ActiveSceneName(), eng::text::EnumName(state),
                       eng::text::EnumName(phase),
                       exceptions > 0 ? fmt::format("; {} exceptions were logged", exceptions) : std::string());
    endRun();
    return botFailed ? 1 : 0;
}

int RunGameMain(int argc, char** argv, const WindowRunner& window) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RunParse parsed = ParseRunArguments(args);
    // An error prints the usage to the error stream and returns 2, while --help prints it to
    // standard output and returns 0. Errors win: --help next to an unknown argument is still an
    // error.
    if (!parsed.options) {
        std::cerr << "holearmy: " << parsed.error << "\n";
        PrintRunUsage(std::cerr);
        return 2;
    }
    if (parsed.options->help) {
        PrintRunUsage(std::cout);
        return 0;
    }
    return RunGame(*parsed.options, std::cout, std::cerr, window);
}

}  // namespace game
