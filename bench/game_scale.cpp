// deps: game_classes game_config game_items game_phases engine_assets engine_save engine_ui engine_input engine_physics engine_core engine_log toolbox_config toolbox_events toolbox_state nlohmann_json::nlohmann_json fmt::fmt
// The whole game at scale, headless on the simulated clock: the first level's
// scene with its items multiplied (collect) or with N soldiers a side (battle),
// each loaded through the game's own level load. Prints one table: load and
// unload, collect frames, the FIGHT! frame and the one after it, battle frames,
// leaving the scene after the battle, in ms and in µs per item or soldier.
//
// The level load happens inside one frame, which also runs the old scene's
// last physics steps and the new scene's first hooks. Leaving (the unload and
// leave columns) is what the old scene's going costs in that frame: from the
// scene-replacing signal to the replaced one (its objects destroyed, their
// hooks run), plus step 9 freeing them at the frame's end. Loading is from
// the replaced signal to the loaded one. The whole frame is in the notes, and
// so are the next 30 frames (the world frees the old scene's objects in
// slices there): the slowest of them and their sum.
//
//   bench_game_scale [--soldiers 50,250,1000] [--items 2000,10000]
//                    [--battle-frames 600] [--collect-frames 300] [--reps 1] [--cpu 1]
//
// The scaled scene is written into a private copy of the asset root (links to
// the real folders, its own scenes folder), so the load is the game's real
// file load. Items sit on a jittered 1.5 m grid around the hole's start (kept
// 5 m clear), the plate grown to hold them; soldiers on a 1.5 m grid per side,
// 8 m between the sides on the level's arena centre, the grounds and the
// arena grown to hold them (never below the level's sizes) and the arena's
// kerbs moved to its new edges.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/args.h"
#include "bench/median.h"
#include "engine/anim/animator.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/core/cpu_clock.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/save/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "game/app/game_classes.h"
#include "game/config/save_store.h"
#include "game/items/item_events.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
// Wall time by default; with --cpu, the thread's own processor time, which a
// machine busy with other work disturbs less.
bool g_cpuTime = false;
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        if (!g_cpuTime) return time_point(std::chrono::steady_clock::now().time_since_epoch());
        return time_point(eng::ThreadCpuTime());
    }
};
using toolbox::ServiceLocator;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpacing = 1.5f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// With BENCH_PERF_CONTROL naming perf's control fifo (perf record --control
// fifo:...), the profiler records only the part named by BENCH_PERF_PART
// ("fight", "battle", "collect", "load", "collect-load", "leave").
void Profile(const char* part, bool on) {
    const char* fifo = std::getenv("BENCH_PERF_CONTROL");
    const char* wanted = std::getenv("BENCH_PERF_PART");
    if (!fifo || !wanted || std::string(wanted) != part) return;
    std::ofstream(fifo) << (on ? "enable\n" : "disable\n");
}

double Median(std::vector<double> v) { return bench::Median(std::move(v), std::nan("")); }

// --- the scaled scene ------------------------------------------------------------

json* FindByName(json& objects, const std::string& name) {
    for (json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (json* found = FindByName(o["children"], name)) return found;
    }
    return nullptr;
}

// A copy of a tree with its ids (and the references to them) made unique.
json Renamed(const json& tree, const std::string& prefix) {
    std::set<std::string> ids;
    std::function<void(const json&)> collect = [&](const json& o) {
        if (o.contains("id")) ids.insert(o["id"].get<std::string>());
        for (const json& c : o.value("components", json::array()))
            if (c.contains("id")) ids.insert(c["id"].get<std::string>());
        for (const json& ch : o.value("children", json::array())) collect(ch);
    };
    collect(tree);
    std::function<json(const json&, const std::string&)> rename = [&](const json& v, const std::string& key) -> json {
        if (v.is_object()) {
            json out = json::object();
            for (auto it = v.begin(); it != v.end(); ++it)
                out[it.key()] = it.key() == "id" ? json(prefix + it.value().get<std::string>()) : rename(it.value(), it.key());
            return out;
        }
        if (v.is_array()) {
            json out = json::array();
            for (const json& e : v) out.push_back(rename(e, ""));
            return out;
        }
        if (v.is_string() && key != "name" && key != "class" && key != "tag" && ids.count(v.get<std::string>()))
            return prefix + v.get<std::string>();
        return v;
    };
    return rename(tree, "");
}

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return json::parse(in);
}

// The level with n items on a jittered grid, kinds in the generator's order.
json ScaleItems(json level, int n, std::mt19937& rnd) {
    json& objects = level["objects"];
    json* props = FindByName(objects, "Props");
    json* ground = FindByName(objects, "Ground");
    if (!props || !ground || (*props)["children"].size() < 3) throw std::runtime_error("Level01 has no props or ground");
    const std::vector<json> kinds((*props)["children"].begin(), (*props)["children"].begin() + 3);
    const float clear = 5.0f;
    const int side = static_cast<int>(std::ceil(std::sqrt(n + 3.2 * clear * clear / (kSpacing * kSpacing)))) + 1;
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::uniform_int_distribution<int> yaw(0, 359);
    json items = json::array();
    for (int gz = 0; gz < side && static_cast<int>(items.size()) < n; ++gz)
        for (int gx = 0; gx < side && static_cast<int>(items.size()) < n; ++gx) {
            const float x = (static_cast<float>(gx) - 0.5f * static_cast<float>(side - 1)) * kSpacing + jitter(rnd);
            const float z = (static_cast<float>(gz) - 0.5f * static_cast<float>(side - 1)) * kSpacing + jitter(rnd);
            if (x * x + z * z < clear * clear) continue;
            const size_t i = items.size();
            json item = Renamed(kinds[i % 3], fmt::format("s{}_", i));
            item["name"] = fmt::format("Item{:05d}", i);
            item["position"] = {x, item["position"][1].get<float>(), z};
            item["rotation"] = {0, yaw(rnd), 0};
            items.push_back(std::move(item));
        }
    (*props)["children"] = std::move(items);
    for (json& c : (*ground)["components"])
        if (c["class"] == "GroundPlateMesh") c["size"] = std::max(30.0f, static_cast<float>(side) * kSpacing + 6.0f);
    return level;
}

// The level with n soldiers a side on grids facing each other.
json ScaleBattle(json level, int n, const fs::path& templates) {
    json& objects = level["objects"];
    json* attack = FindByName(objects, "AttackPhase");
    json* enemies = FindByName(objects, "Enemies");
    json* arena = FindByName(objects, "Arena");
    json* playerGround = FindByName(objects, "PlayerGround");
    json* enemyGround = FindByName(objects, "EnemyGround");
    json* kerbs = attack ? FindByName((*attack)["children"], "Kerbs") : nullptr;
    if (!attack || !enemies || !arena || !playerGround || !enemyGround || !kerbs || (*kerbs)["children"].size() != 4)
        throw std::runtime_error("Level01 has no attack phase, arena, grounds or four kerbs");
    const char* order[] = {"SoldierMelee", "SoldierArcher", "SoldierMelee", "SoldierBomber", "SoldierArcher"};
    std::vector<json> kinds;
    for (const char* kind : order) kinds.push_back(ReadJson(templates / (std::string(kind) + ".json")));
    const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(2.0 * n))));
    const int rows = (n + cols - 1) / cols;
    const float width = static_cast<float>(cols) * kSpacing, depth = static_cast<float>(rows) * kSpacing;
    // On the level's own arena centre, which is never made smaller than the
    // level's; the kerbs move to its new edges so that it stays walled.
    const float centre = (*arena)["position"][2].get<float>(), gap = 8.0f;
    auto side = [&](bool enemy) {
        json list = json::array();
        for (int i = 0; i < n; ++i) {
            const int c = i % cols, r = i / cols;
            const float x = (static_cast<float>(c) - 0.5f * static_cast<float>(cols - 1)) * kSpacing;
            const float along = 0.5f * gap + (static_cast<float>(r) + 0.5f) * kSpacing;
            const float z = enemy ? centre + along : centre - along;
            json s = Renamed(kinds[static_cast<size_t>(i) % kinds.size()], fmt::format("{}{}_", enemy ? "e" : "p", i));
            s["position"] = {x, 0.02f, z};
            s["rotation"] = {0, enemy ? 180 : 0, 0};
            for (json& comp : s["components"])
                if (comp.contains("isEnemy")) comp["isEnemy"] = enemy;
            list.push_back(std::move(s));
        }
        return list;
    };
    (*enemies)["children"] = side(true);
    (*attack)["children"].push_back({{"id", "allies"}, {"name", "Allies"}, {"children", side(false)}});
    const float groundZ = 0.5f * gap + 0.5f * depth;
    (*playerGround)["position"] = {0, 0.02f, centre - groundZ};
    (*enemyGround)["position"] = {0, 0.02f, centre + groundZ};
    const json groundScale = (*playerGround)["scale"];
    for (json* g : {playerGround, enemyGround})
        (*g)["scale"] = {std::max(groundScale[0].get<float>(), (width + 4.0f) / 10.0f), 1,
                         std::max(groundScale[2].get<float>(), (depth + 4.0f) / 10.0f)};
    const json arenaScale = (*arena)["scale"];
    const float sx = std::max(arenaScale[0].get<float>(), (width + 10.0f) / 10.0f);
    const float sz = std::max(arenaScale[2].get<float>(), (2.0f * depth + gap + 10.0f) / 10.0f);
    (*arena)["scale"] = {sx, 1, sz};
    // Left, right, near and far, as in the level: just outside the arena's edges.
    json& walls = (*kerbs)["children"];
    if (!(walls[0]["position"][0].get<float>() < 0 && walls[1]["position"][0].get<float>() > 0 &&
          walls[2]["position"][2].get<float>() < centre && walls[3]["position"][2].get<float>() > centre))
        throw std::runtime_error("Level01's kerbs are not left, right, near and far");
    const float halfX = 5.0f * sx + 0.25f, halfZ = 5.0f * sz + 0.25f;
    const float kerbY = walls[0]["position"][1].get<float>();
    walls[0]["position"] = {-halfX, kerbY, centre};
    walls[1]["position"] = {halfX, kerbY, centre};
    walls[2]["position"] = {0, kerbY, centre - halfZ};
    walls[3]["position"] = {0, kerbY, centre + halfZ};
    for (int k = 0; k < 2; ++k) walls[k]["scale"][2] = 10.0f * sz + 1.0f;
    for (int k = 2; k < 4; ++k) walls[k]["scale"][0] = 10.0f * sx;
    return level;
}

// A private asset root: the real folders linked, the scenes folder its own.
class ScaledAssets {
public:
    explicit ScaledAssets(const fs::path& real) : real_(real) {
        std::string pattern = (fs::temp_directory_path() / "holearmy-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "scenes") fs::create_symlink(fs::absolute(entry.path()), root_ / entry.path().filename());
        fs::create_directory(root_ / "scenes");
        for (const auto& entry : fs::directory_iterator(real / "scenes"))
            fs::create_symlink(fs::absolute(entry.path()), root_ / "scenes" / entry.path().filename());
    }
    ~ScaledAssets() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void WriteLevel01(const json& level) {
        const fs::path path = root_ / "scenes" / "Level01.json";
        fs::remove(path);
        std::ofstream(path) << level.dump();
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path real_, root_;
};

// --- the game ----------------------------------------------------------------------

struct LoadTimes {
    double load = 0, unload = 0, frame = 0;
    double laterMax = 0, laterTotal = 0;  // the next frames, which free the old scene's memory
};

class Game {
public:
    explicit Game(const fs::path& assets) {
        eng::AppContext::ResetForTests();
        eng::AppContext& app = eng::AppContext::Get();
        app.SetAssetsRoot(assets.string());
        game::RegisterGameClasses(app);
        game::UseSaveStore(&store_);
        world_ = std::make_unique<eng::World>();
        world_->GetModule<eng::Screen>().SetSize(720, 1280);
        if (!eng::assets::SetUpScenes(*world_)) throw std::runtime_error("no build list");
        ServiceLocator::AttachStartupHooks(*world_);
        world_->AddStartupHook(eng::StartupStage::BeforeFirstScene, [this] {
            subs_.push_back(ServiceLocator::GetService<toolbox::EventBus>()
                                ->AsObservable<game::ItemSwallowedEvent>()
                                .Subscribe([this](const game::ItemSwallowedEvent&) { ++swallowed; }));
            subs_.push_back(ServiceLocator::GetService<game::GamePhaseManager>()->ObservePhase().Subscribe(
                [this](const game::Phase& p) { attackEnded += p == game::Phase::AttackEnded; }));
        });
        subs_.push_back(world_->Scenes().SceneReplacing().Connect([this] { replacingAt_ = Clock::now(); }));
        subs_.push_back(world_->Scenes().SceneReplaced().Connect([this](eng::Scene&) { replacedAt_ = Clock::now(); }));
        subs_.push_back(world_->Scenes().SceneLoaded().Connect([this](eng::Scene&) { loadedAt_ = Clock::now(); }));
        // Last of the frame's systems: what follows is step 9, which frees
        // the objects destroyed in the frame.
        subs_.push_back(world_->AddSystem(eng::FrameStage::LateUpdate, std::numeric_limits<int>::max(),
                                          [this](float) { lastSystemAt_ = Clock::now(); }));
    }
    ~Game() {
        for (auto& s : subs_) s->Dispose();
        world_.reset();
        game::UseSaveStore(nullptr);
        eng::AppContext::ResetForTests();
    }
    eng::World& World() { return *world_; }
    toolbox::Game& State() { return *ServiceLocator::GetService<toolbox::Game>(); }
    game::GamePhaseManager& Phases() { return *ServiceLocator::GetService<game::GamePhaseManager>(); }

    double Frame() {
        const auto t0 = Clock::now();
        world_->Frame(kDt);
        return Ms(Clock::now() - t0);
    }
    // The same, under names a profiler can be told to look at alone
    // (valgrind --tool=callgrind --toggle-collect='*BattleFrame*').
    [[gnu::noinline]] double BattleFrame() { return Frame(); }
    // The FIGHT! click's own work and the frame after it.
    [[gnu::noinline]] double FightFrame() {
        const auto t0 = Clock::now();
        Phases().SetPhase(game::Phase::Attack);
        return Ms(Clock::now() - t0) + Frame();
    }
    // The frame in which every soldier chooses its targets and scans its range.
    [[gnu::noinline]] double FightNextFrame() { return Frame(); }
    [[gnu::noinline]] LoadTimes LeaveScene() { return Reload(); }
    [[gnu::noinline]] double CollectFrame() { return Frame(); }
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frame();
        return done();
    }
    void BootToMenu() {
        if (!world_->Boot()) throw std::runtime_error("boot failed");
        if (!StepUntil([this] { return State().CurrentState() == toolbox::GameState::MainMenu; }, 600))
            throw std::runtime_error("no main menu after boot");
    }
    // The game's own level load: the scene is left and loaded again. The
    // frame that completes it is split at the replacement's signals.
    LoadTimes Reload() {
        State().LoadLevel();
        LoadTimes t;
        for (int i = 0; i < 600 && State().CurrentState() != toolbox::GameState::MainMenu; ++i) {
            replacingAt_.reset();
            replacedAt_.reset();
            loadedAt_.reset();
            lastSystemAt_.reset();
            const auto t0 = Clock::now();
            world_->Frame(kDt);
            const auto t1 = Clock::now();
            if (replacingAt_ && replacedAt_ && loadedAt_ && lastSystemAt_) {
                t.load = Ms(*loadedAt_ - *replacedAt_);
                t.unload = Ms(*replacedAt_ - *replacingAt_) + Ms(t1 - *lastSystemAt_);
                t.frame = Ms(t1 - t0);
            }
        }
        for (int i = 0; i < kLaterFrames; ++i) {
            const double ms = Frame();
            t.laterMax = std::max(t.laterMax, ms);
            t.laterTotal += ms;
        }
        return t;
    }
    static constexpr int kLaterFrames = 30;
    // From the menu into the collect phase, as the player's tap does.
    void TapToPlay() {
        Frame();  // the menu's objects start
        if (!Click("TapToPlay") || Phases().CurrentPhase() != game::Phase::Collect)
            throw std::runtime_error("the tap to play did not start the collect phase");
        Frame();
    }
    bool Click(const std::string& name) {
        eng::SceneObject* o = world_->FindObjectByName(name);
        eng::ui::Button* b = o ? o->GetComponent<eng::ui::Button>() : nullptr;
        return b && b->Click();
    }
    void Steer(float x, float y) {
        for (eng::ui::Joystick* stick : world_->FindAll<eng::ui::Joystick>()) stick->SetAxesForTests(x, y);
    }

    int swallowed = 0;
    int attackEnded = 0;

private:
    eng::save::MemorySaveStore store_;
    std::unique_ptr<eng::World> world_;
    std::vector<eng::DisposablePtr> subs_;
    std::optional<Clock::time_point> replacingAt_, replacedAt_, loadedAt_, lastSystemAt_;
};

struct Row {
    std::string work;
    int n = 0;
    double per = 0;  // items or soldiers the per-unit figures divide by
    LoadTimes load;
    double frame = 0;
    double fight = 0, firstAttack = 0, leave = 0, leaveFrame = 0, leaveLaterMax = 0, leaveLaterTotal = 0;
    std::string note;
};

Row Collect(const fs::path& real, int n, int frames, std::mt19937& rnd) {
    ScaledAssets assets(real);
    assets.WriteLevel01(ScaleItems(ReadJson(real / "scenes" / "Level01.json"), n, rnd));
    Game g(assets.Root());
    g.BootToMenu();
    Row row;
    row.work = "collect";
    row.n = n;
    row.per = n;
    Profile("collect-load", true);
    row.load = g.Reload();
    Profile("collect-load", false);
    g.TapToPlay();
    std::vector<double> times;
    Profile("collect", true);
    for (int i = 0; i < frames + 30; ++i) {
        // Round and round: the opening passes under items, pulls and swallows.
        const float a = static_cast<float>(i) * 0.02f;
        g.Steer(std::cos(a), std::sin(a));
        const double ms = g.CollectFrame();
        if (i >= 30) times.push_back(ms);
        if (g.Phases().CurrentPhase() != game::Phase::Collect) break;
    }
    Profile("collect", false);
    row.frame = Median(times);
    const LoadTimes leave = g.Reload();
    row.leave = leave.unload;
    row.leaveFrame = leave.frame;
    row.leaveLaterMax = leave.laterMax;
    row.leaveLaterTotal = leave.laterTotal;
    row.note = fmt::format("{} frames, {} swallowed", times.size(), g.swallowed);
    return row;
}

Row Battle(const fs::path& real, int n, int frames) {
    ScaledAssets assets(real);
    assets.WriteLevel01(ScaleBattle(ReadJson(real / "scenes" / "Level01.json"), n, real / "templates"));
    Game g(assets.Root());
    g.BootToMenu();
    Row row;
    row.work = "battle";
    row.n = n;
    row.per = 2.0 * n;
    Profile("load", true);
    row.load = g.Reload();
    Profile("load", false);
    // Straight to the drawing phase: no collect countdown runs beside the
    // battle (its end would reload the level, nothing having been collected).
    g.Frame();
    g.Phases().SetPhase(game::Phase::Drawing);
    for (int i = 0; i < 30; ++i) g.Frame();
    // FIGHT!: the click's own work and its frame, then the frame in which every
    // soldier chooses its targets and scans its range.
    Profile("fight", true);
    row.fight = g.FightFrame();
    row.firstAttack = g.FightNextFrame();
    Profile("fight", false);
    Profile("battle", true);
    std::vector<double> times;
    int ended = -1;
    std::set<const void*> fell;
    struct {
        int samples = 0;
        long living = 0, fighting = 0, awake = 0, touching = 0, running = 0;
    } sampled;
    auto& physics = eng::physics::PhysicsWorld::Of(g.World());
    const uint64_t tests0 = physics.Native().TriggerPairTests();
    const int steps0 = physics.StepCount();
    for (int i = 0; i < frames; ++i) {
        times.push_back(g.BattleFrame());
        if (i % 30 == 0 || i + 1 == frames) {
            for (game::Soldier* s : g.World().FindAll<game::Soldier>(true)) {
                if (s->IsDead()) continue;
                if (s->GetTransform().Position().y < -1.0f) fell.insert(s);
                if (!s->Object().ActiveInHierarchy()) continue;
                ++sampled.living;
                if (s->AttackTarget.Value().Get()) ++sampled.fighting;
                if (auto* a = s->Animator.Get(); a && a->GetBool("run")) ++sampled.running;
                if (eng::physics::Rigidbody* b = s->_rigidbody.Get(); b && !b->IsSleeping()) ++sampled.awake;
            }
            // Bullet's manifolds with a contact point: pairs of solids touching (triggers make none).
            btDispatcher* d = physics.Native().Native().getDispatcher();
            for (int m = 0; m < d->getNumManifolds(); ++m)
                if (d->getManifoldByIndexInternal(m)->getNumContacts() > 0) ++sampled.touching;
            ++sampled.samples;
        }
        if (g.Phases().CurrentPhase() == game::Phase::AttackEnded) {
            ended = i;
            break;
        }
    }
    Profile("battle", false);
    const double pairsPerStep = static_cast<double>(physics.Native().TriggerPairTests() - tests0) /
                                std::max(1, physics.StepCount() - steps0);
    row.frame = Median(times);
    const toolbox::GameState outcome = g.State().CurrentState();
    const int attackEnded = g.attackEnded;  // leaving ends the phase too
    Profile("leave", true);
    const LoadTimes leave = g.LeaveScene();
    Profile("leave", false);
    row.leave = leave.unload;
    row.leaveFrame = leave.frame;
    row.leaveLaterMax = leave.laterMax;
    row.leaveLaterTotal = leave.laterTotal;
    const double samples = std::max(1, sampled.samples);
    row.note = fmt::format("{} frames, {}, ended {}x, {} fell, {:.0f} trigger pairs tested per step; on average "
                           "{:.0f} living, {:.0f} awake, {:.0f} running, {:.0f} with a target to attack, {:.0f} pairs of "
                           "bodies touching",
                           times.size(), ended < 0 ? "not over" : outcome == toolbox::GameState::Success ? "won" : "lost",
                           attackEnded, fell.size(), pairsPerStep, sampled.living / samples, sampled.awake / samples,
                           sampled.running / samples, sampled.fighting / samples, sampled.touching / samples);
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> soldiers{50, 250, 1000}, items{2000, 10000};
    int battleFrames = 600, collectFrames = 300, reps = 1;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        // The least of each: no items is a collect phase of its own, the rest need one.
        const long least = a == "--items" || a == "--cpu" ? 0 : 1;
        const long most = a == "--cpu" ? 1 : 100000;
        const bool list = a == "--soldiers" || a == "--items";
        if (!list && a != "--battle-frames" && a != "--collect-frames" && a != "--reps" && a != "--cpu") {
            fmt::print(stderr,
                       "bench_game_scale: unknown argument '{}' (--soldiers, --items, --battle-frames, "
                       "--collect-frames, --reps, --cpu)\n",
                       a);
            return 2;
        }
        std::vector<int> counts;
        if (!bench::ReadCounts("bench_game_scale", a, v, least, most, list, counts)) return 2;
        if (a == "--soldiers") soldiers = counts;
        else if (a == "--items") items = counts;
        else if (a == "--battle-frames") battleFrames = counts[0];
        else if (a == "--collect-frames") collectFrames = counts[0];
        else if (a == "--reps") reps = counts[0];
        else g_cpuTime = counts[0] != 0;
    }
    const char* env = std::getenv("HA_ASSETS");
    const fs::path real = fs::absolute(env ? env : "assets");
    if (!fs::exists(real / "scenes" / "Level01.json")) {
        fmt::print(stderr, "bench_game_scale: no assets at {} (set HA_ASSETS)\n", real.string());
        return 2;
    }
    eng::log::SetConsoleEnabled(false);
    // Every repetition runs each size once, forwards and backwards in turn,
    // and each figure is the median over the repetitions.
    std::vector<std::vector<Row>> runs;
    std::mt19937 rnd(7);
    for (int r = 0; r < reps; ++r) {
        std::vector<std::function<Row()>> work;
        for (int n : soldiers) work.push_back([&, n] { return Battle(real, n, battleFrames); });
        for (int n : items) work.push_back([&, n] { return Collect(real, n, collectFrames, rnd); });
        std::vector<Row> rows(work.size());
        for (size_t k = 0; k < work.size(); ++k) {
            const size_t at = r % 2 ? work.size() - 1 - k : k;
            rows[at] = work[at]();
        }
        runs.push_back(std::move(rows));
    }
    fmt::print("\n| work | N | load ms | unload ms | frame ms | µs per unit | FIGHT! ms | next frame ms | leave ms | notes |\n");
    fmt::print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (size_t k = 0; k < runs.front().size(); ++k) {
        auto med = [&](auto get) {
            std::vector<double> v;
            for (auto& rows : runs) v.push_back(get(rows[k]));
            return Median(v);
        };
        const Row& first = runs.front()[k];
        const double frame = med([](const Row& r) { return r.frame; });
        const bool battle = first.work == "battle";
        fmt::print("| {} | {} | {:.1f} | {:.1f} | {:.3f} | {} | {} | {} | {:.1f} | {} |\n", first.work, first.n,
                   med([](const Row& r) { return r.load.load; }), med([](const Row& r) { return r.load.unload; }),
                   frame, first.per > 0 ? fmt::format("{:.2f}", 1000.0 * frame / first.per) : "",
                   battle ? fmt::format("{:.1f}", med([](const Row& r) { return r.fight; })) : "",
                   battle ? fmt::format("{:.1f}", med([](const Row& r) { return r.firstAttack; })) : "",
                   med([](const Row& r) { return r.leave; }),
                   fmt::format("{}; whole frames: load {:.1f} ms, leave {:.1f} ms; the 30 after leaving: slowest "
                               "{:.2f} ms, all {:.1f} ms",
                               first.note, med([](const Row& r) { return r.load.frame; }),
                               med([](const Row& r) { return r.leaveFrame; }),
                               med([](const Row& r) { return r.leaveLaterMax; }),
                               med([](const Row& r) { return r.leaveLaterTotal; })));
    }
    return 0;
}
