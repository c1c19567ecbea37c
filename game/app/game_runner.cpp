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
#include <set>

#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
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

std::optional<long long> ParseWhole(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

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
    TracingSaveStore(eng::save::ISaveStore& inner, std::ostream* out, const eng::World* const* world)
        : inner_(inner), out_(out), world_(world) {}

    int LoadInt(std::string_view key, int defaultValue) override { return inner_.LoadInt(key, defaultValue); }
    float LoadFloat(std::string_view key, float defaultValue) override { return inner_.LoadFloat(key, defaultValue); }
    bool LoadBool(std::string_view key, bool defaultValue) override { return inner_.LoadBool(key, defaultValue); }
    bool HasKey(std::string_view key) const override { return inner_.HasKey(key); }
    void SaveInt(std::string_view key, int value) override {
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

void PrintRunUsage(std::ostream& out) {
    out << "Usage: holearmy [--headless] [--frames N] [--dt S] [--seed N] [--save PATH] [--input FILE] [--trace]\n"
           "                [--assets DIR] [--screenshot PATH] [--autoplay]\n"
           "  --headless    run without a window (without a display the game runs headless anyway)\n"
           "  --frames N    frames to run (default 300; without --input: at most N frames of the demo)\n"
           "  --dt S        seconds per frame, above 0 and at most 1 (default 1/60)\n"
           "  --seed N      seed of the run's random numbers\n"
           "  --save PATH   the save file (default: the player's data folder)\n"
           "  --input FILE  scripted input, one JSON object a line:\n"
           "                {\"frame\": 30, \"click\": \"TapToPlay\"}\n"
           "                {\"frame\": 40, \"finger\": \"down\", \"x\": 120, \"y\": 300, \"id\": 0}  (down, move, up)\n"
           "                {\"frame\": 40, \"joystick\": [1, 0]}\n"
           "                without it the demo taps to play and runs until the countdown ends\n"
           "  --trace       print state, phase, save and log events, one line each\n"
           "  --screenshot PATH  draw --frames N frames offscreen and write the last as PNG\n"
           "  --assets DIR  the assets folder (default: HA_ASSETS, else ./assets)\n"
           "  --autoplay    the player bot plays (headless: three level results, then its problems)\n"
           "  --help        show this text\n";
}

RunParse ParseRunArguments(const std::vector<std::string>& args) {
    RunOptions options;
    auto fail = [](std::string message) { return RunParse{std::nullopt, std::move(message)}; };
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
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
        } else if (arg == "--assets") {
            auto text = value();
            if (!text || text->empty()) return fail("--assets needs a folder");
            options.assets = *text;
        } else {
            return fail(fmt::format("unknown argument \"{}\"", arg));
        }
    }
    if (!options.screenshot.empty()) {
        if (options.headless) return fail("--screenshot draws a frame, so it cannot go with --headless");
        if (!options.framesGiven) return fail("--screenshot needs --frames N: the frame to write");
    }
    return RunParse{options, {}};
}

InputParse ParseInputScript(std::istream& in, const std::string& fileName) {
    InputParse result;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        result.steps.clear();
        result.error = fmt::format("{}:{}: {}", fileName, number, what);
        return result;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        nlohmann::json data = nlohmann::json::parse(line, nullptr, false);
        if (data.is_discarded()) return fail("not a JSON object: " + line);
        if (!data.is_object()) return fail("expected a JSON object, got " + line);
        InputStep step;
        if (!data.contains("frame") || !data["frame"].is_number_integer() || data["frame"].get<long long>() < 1)
            return fail("\"frame\": expected a whole frame number of 1 or more");
        step.frame = data["frame"].get<long long>();
        const int kinds = static_cast<int>(data.contains("click")) + static_cast<int>(data.contains("finger")) +
                          static_cast<int>(data.contains("joystick"));
        if (kinds != 1) return fail("expected exactly one of \"click\", \"finger\" and \"joystick\"");
        std::set<std::string> allowed = {"frame"};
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
            if (!(std::fabs(x) <= 1) || !(std::fabs(y) <= 1))
                return fail("\"joystick\": each axis must be from -1 to 1");
            step.x = static_cast<float>(x);
            step.y = static_cast<float>(y);
        }
        for (const auto& [key, value] : data.items()) {
            if (!allowed.count(key)) return fail("unknown key \"" + key + "\"");
        }
        result.steps.push_back(step);
    }
    return result;
}

int RunGame(const RunOptions& options, std::ostream& out, std::ostream& err, const WindowRunner& window) {
    const auto startedAt = std::chrono::steady_clock::now();
    InputParse script;
    const bool scripted = !options.input.empty();
    if (scripted) {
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

    eng::AppContext& context = eng::AppContext::Get();
    if (!options.assets.empty()) context.SetAssetsRoot(options.assets);
    if (options.seed) eng::SharedRandom().SetSeed(*options.seed);
    if (!options.save.empty()) eng::save::SetSavePath(options.save);
    RegisterGameClasses(context);

    std::unique_ptr<eng::World> world;
    const eng::World* worldView = nullptr;
    std::ostream* trace = options.trace ? &out : nullptr;
    auto frameNow = [&]() -> long long { return worldView ? worldView->GetTime().FrameCount() : 0; };

    int logListener = -1;
    if (trace) {
        logListener = eng::log::AddListener([&](eng::log::Level level, std::string_view text) {
            *trace << frameNow() << " log " << eng::log::LevelName(level) << " " << text << "\n";
        });
    }
    std::string startFailure;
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

    // Scripted clicks and joystick moves run in the frame's input step, after
    // the fingers and the UI's own clicks; fingers are queued before the frame.
    std::size_t nextStep = 0;
    bool windowed = false;  // a player is at the window: no demo taps
    bool demoClicked = false;
    bool menuShown = false;
    std::optional<long long> countdownEndedAt;
    float collectTime = 0.0f;
    auto report = [&](const std::string& text) { out << "demo: " << text << "\n"; };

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

    auto inputSystem = world->AddSystem(eng::FrameStage::Input, 150, [&](float) {
        const long long frame = world->GetTime().FrameCount();
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            const InputStep& step = script.steps[i];
            if (step.frame != frame) continue;
            if (step.kind == InputStep::Kind::Click) {
                clickNamed(step.target);
            } else if (step.kind == InputStep::Kind::Joystick) {
                auto sticks = world->FindAll<eng::ui::Joystick>();
                if (sticks.empty()) eng::log::Warning("input: joystick: no active joystick");
                for (eng::ui::Joystick* stick : sticks) stick->SetAxesForTests(step.x, step.y);
            }
        }
        if (scripted || windowed || options.autoplay || demoClicked || state != toolbox::GameState::MainMenu) return;
        eng::SceneObject* tap = world->FindObjectByName("TapToPlay");
        eng::ui::Button* button = tap ? tap->GetComponent<eng::ui::Button>() : nullptr;
        if (!button || !button->IsUsable()) return;
        report(fmt::format("frame {}: tap to play", frame));
        demoClicked = clickNamed("TapToPlay");
        if (demoClicked && havePhases) {
            collectTime = ServiceLocator::GetService<GamePhaseManager>()->TimeRemaining().Value();
            report(fmt::format("frame {}: the collect phase runs; the countdown starts at {} s", frame,
                               eng::text::FloatText(collectTime)));
        }
    });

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
    auto endRun = [&] {
        for (auto& s : subscriptions) s->Dispose();
        inputSystem->Dispose();
        if (bot) {
            for (const std::string& problem : bot->Problems()) out << "bot: problem: " << problem << "\n";
            bot.reset();
        }
    };
    if (!options.headless && window) {
        windowed = true;
        if (std::optional<int> code = window(*world, options)) {
            endRun();
            return *code;
        }
        windowed = false;
        if (!options.screenshot.empty()) {
            err << "holearmy: --screenshot: no window or GL 3.3 context could be had\n";
            endRun();
            return 1;
        }
    }

    const long long limit = scripted || options.framesGiven ? options.frames : 100000;
    long long ran = 0;
    while (ran < limit) {
        const long long upcoming = world->GetTime().FrameCount() + 1;
        auto& touch = world->GetModule<eng::input::Touch>();
        for (; nextStep < script.steps.size(); ++nextStep) {
            const InputStep& step = script.steps[nextStep];
            if (step.frame > upcoming) break;
            if (step.frame < upcoming) continue;
            if (step.kind == InputStep::Kind::FingerDown) touch.InjectDown(step.id, step.x, step.y);
            if (step.kind == InputStep::Kind::FingerMove) touch.InjectMove(step.id, step.x, step.y);
            if (step.kind == InputStep::Kind::FingerUp) touch.InjectUp(step.id, step.x, step.y);
        }
        world->Frame(options.dt);
        ++ran;
        if (!startFailure.empty()) {
            err << "holearmy: the game did not start: " << startFailure << "\n";
            return 1;
        }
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
