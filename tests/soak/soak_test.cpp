// Many levels played in one process, won and lost in turn, by a driver that
// plays as the level road test does (tap to play, steer the hole onto items,
// place the soldiers collected by taps on the player's ground, start the
// attack) and settles each battle by striking down one side. After every
// level, back at the menu, the counts of objects, bodies, colliders, Bullet
// objects and the world's handlers must be the level's own, as on its first
// visit; with the engine's bounded recorders emptied, the heap at the last
// menu is what it was at that level's first menu after the warm-up.
//
// HA_SOAK_LEVELS sets the number of levels (12 by default, the CI's short
// run); HA_SOAK_REPORT=1 prints a line per level.

#include <gtest/gtest.h>
#include <malloc.h>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/save/save_file.h"
#include "engine/task/task.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "game/app/game_classes.h"
#include "game/battle/territory.h"
#include "game/config/constants.h"
#include "game/config/save_store.h"
#include "game/items/collectable_item.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "tests/support/temp_dir.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"

#if defined(__SANITIZE_ADDRESS__)
#define HA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HA_SOAK_ASAN 1
#endif
#endif
#ifdef HA_SOAK_ASAN
// The sanitizer runtime's count (its header does not ship with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

namespace fs = std::filesystem;
using toolbox::GameState;
using toolbox::ServiceLocator;
constexpr float kDt = 1.0f / 60.0f;

// Bytes the program holds on the heap now.
std::size_t HeapInUse() {
#ifdef HA_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

struct Counts {
    int objects = 0;
    int bodies = 0;
    int colliders = 0;
    int bulletObjects = 0;
    std::size_t frameHandlers = 0;
    std::size_t stepHandlers = 0;
    std::size_t afterFrameHandlers = 0;
    std::size_t fingerHandlers = 0;
    bool operator==(const Counts&) const = default;
};

std::string Text(const Counts& c) {
    return fmt::format("{} objects, {} bodies, {} colliders, {} Bullet objects, handlers: {} frame, {} step, "
                              "{} after-frame, {} finger",
                              c.objects, c.bodies, c.colliders, c.bulletObjects, c.frameHandlers, c.stepHandlers,
                              c.afterFrameHandlers, c.fingerHandlers);
}

std::ostream& operator<<(std::ostream& out, const Counts& c) { return out << Text(c); }

// The world's recorders keep up to 10,000 entries each, so they grow for
// thousands of levels; the heap is compared with them emptied (made afresh,
// so that their deques' maps go too). Nothing but tests reads them, and they
// are read-only to their users, hence the cast.
template <typename R>
void Empty(const R& recorder) {
    const_cast<R&>(recorder) = R();
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AppContext::ResetForTests();
        eng::SharedRandom().SetSeed(23);
        eng::save::SetSavePath(dir.Path() / "save.db");
        eng::AppContext& context = eng::AppContext::Get();
        game::RegisterGameClasses(context);
        game::UseSaveStore(&context.Singleton<eng::save::SaveFile>().Store());
        previous = eng::task::SetUnobservedFailureHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                failures.push_back(ex.what());
            }
        });
        world = std::make_unique<eng::World>();
        world->SetRethrowExceptions(true);
        world->GetModule<eng::Screen>().SetSize(720, 1280);
        ASSERT_TRUE(eng::assets::SetUpScenes(*world));
        ServiceLocator::AttachStartupHooks(*world);
    }
    void TearDown() override {
        world.reset();
        game::UseSaveStore(nullptr);
        eng::AppContext::ResetForTests();
        eng::save::SetSavePath({});
        eng::task::SetUnobservedFailureHandler(previous);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Frame(kDt);
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each = {}) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (each) each();
            Step();
        }
        return done();
    }
    GameState State() { return ServiceLocator::GetService<toolbox::Game>()->CurrentState(); }
    game::Phase Phase() { return ServiceLocator::GetService<game::GamePhaseManager>()->CurrentPhase(); }
    eng::ui::Button* ButtonNamed(const std::string& name) {
        eng::SceneObject* object = world->FindObjectByName(name);
        return object ? object->GetComponent<eng::ui::Button>() : nullptr;
    }
    bool Click(const std::string& name) {
        eng::ui::Button* button = ButtonNamed(name);
        return button && button->Click();
    }
    void Tap(glm::vec2 at) {
        auto& touch = world->GetModule<eng::input::Touch>();
        touch.InjectDown(0, at.x, at.y);
        Step();
        touch.InjectUp(0, at.x, at.y);
        Step();
    }
    void SteerToNearestItem() {
        eng::SceneObject* hole = world->FindObjectByName("Hole");
        if (!hole) return;
        const glm::vec3 from = hole->GetTransform().Position();
        glm::vec2 best{0.0f};
        float bestDistance = std::numeric_limits<float>::max();
        for (game::CollectableItem* item : world->FindAll<game::CollectableItem>()) {
            const glm::vec3 at = item->Object().GetTransform().Position();
            const glm::vec2 to{at.x - from.x, at.z - from.z};
            const float distance = glm::length(to);
            if (at.y > -0.5f && distance > 1e-3f && distance < bestDistance) {
                bestDistance = distance;
                best = to / distance;
            }
        }
        for (eng::ui::Joystick* stick : world->FindAll<eng::ui::Joystick>()) stick->SetAxesForTests(best.x, best.y);
    }
    // Screen points over the player's ground, clear of the drawing screen's buttons.
    std::vector<glm::vec2> PlayerGroundSpots() {
        std::vector<glm::vec2> spots;
        eng::render::Camera* camera = eng::render::Camera::Main(*world);
        if (!camera) return spots;
        for (game::Territory* territory : world->FindAll<game::Territory>()) {
            if (territory->OwnerId() != game::OwnerIds::PlayerId) continue;
            auto* collider = territory->Object().GetComponent<eng::physics::Collider>();
            if (!collider) continue;
            const eng::physics::Bounds bounds = collider->WorldBounds();
            for (float fz = 0.1f; fz < 1.0f; fz += 0.1f)
                for (float fx = 0.1f; fx < 1.0f; fx += 0.1f) {
                    const glm::vec3 at{bounds.min.x + fx * (bounds.max.x - bounds.min.x), bounds.max.y,
                                       bounds.min.z + fz * (bounds.max.z - bounds.min.z)};
                    const glm::vec3 screen = camera->WorldToScreenPoint(at);
                    if (screen.z > 0.0f && screen.x > 60.0f && screen.x < 660.0f && screen.y > 270.0f &&
                        screen.y < 840.0f)
                        spots.emplace_back(screen.x, screen.y);
                }
        }
        return spots;
    }
    std::vector<game::Soldier*> SoldiersOf(std::uint32_t owner) {
        std::vector<game::Soldier*> out;
        for (game::Soldier* soldier : world->FindAll<game::Soldier>())
            if (soldier->OwnerId() == owner && !soldier->IsDead()) out.push_back(soldier);
        return out;
    }

    Counts Count() {
        Counts c;
        for (int i = 0; i < world->Scenes().SceneCount(); ++i) c.objects += world->Scenes().SceneAt(i)->ObjectCount();
        c.bodies = static_cast<int>(world->FindAll<eng::physics::Rigidbody>(true).size());
        c.colliders = static_cast<int>(world->FindAll<eng::physics::Collider>(true).size());
        c.bulletObjects = eng::physics::PhysicsWorld::Of(*world).Native().Native().getNumCollisionObjects();
        c.frameHandlers = world->FrameSignal().HandlerCount();
        c.stepHandlers = world->PhysicsStepSignal().HandlerCount();
        c.afterFrameHandlers = world->AfterFrameSignal().HandlerCount();
        auto& touch = world->GetModule<eng::input::Touch>();
        c.fingerHandlers = touch.FingerDown().HandlerCount() + touch.FingerUp().HandlerCount() +
                           touch.FingerUpdate().HandlerCount() + touch.FingerTap().HandlerCount() +
                           touch.FingerSwipe().HandlerCount();
        return c;
    }

    struct RecorderSizes {
        std::size_t particles = 0, feedbacks = 0, popups = 0, liveChanges = 0, parameters = 0, events = 0, states = 0;
    };
    RecorderSizes Recorders() {
        RecorderSizes r;
        r.particles = world->GetModule<eng::render::Effects>().ParticlePlays().size();
        r.feedbacks = world->GetModule<eng::render::Effects>().FeedbackPlays().size();
        r.popups = world->GetModule<eng::render::Popups>().Shown().size();
        r.liveChanges = world->GetModule<eng::render::CameraRig>().LiveChanges().size();
        r.parameters = world->GetModule<eng::anim::AnimationSystem>().ParameterChanges().size();
        r.events = world->GetModule<eng::anim::AnimationSystem>().EventsFired().size();
        r.states = world->GetModule<eng::anim::AnimationSystem>().StateChanges().size();
        return r;
    }
    // The heap with the recorders emptied.
    std::size_t HeapWithoutRecorders() {
        auto& effects = world->GetModule<eng::render::Effects>();
        auto& anim = world->GetModule<eng::anim::AnimationSystem>();
        Empty(effects.ParticlePlays());
        Empty(effects.FeedbackPlays());
        Empty(world->GetModule<eng::render::Popups>().Shown());
        Empty(world->GetModule<eng::render::CameraRig>().LiveChanges());
        Empty(anim.ParameterChanges());
        Empty(anim.EventsFired());
        Empty(anim.StateChanges());
        return HeapInUse();
    }

    // One level from the menu to the next level's menu; false (with a
    // failure recorded) when the road was not the expected one.
    bool PlayLevel(bool win) {
        if (!StepUntil([&] { return ButtonNamed("TapToPlay") && ButtonNamed("TapToPlay")->IsUsable(); }, 600)) {
            ADD_FAILURE() << "no usable tap-to-play button";
            return false;
        }
        Click("TapToPlay");
        Step();
        if (!StepUntil([&] { return Phase() != game::Phase::Collect; }, 60 * 60, [&] { SteerToNearestItem(); })) {
            ADD_FAILURE() << "the collect phase did not end";
            return false;
        }
        if (!StepUntil([&] { return Phase() == game::Phase::Drawing; }, 600)) {
            ADD_FAILURE() << "nothing collected: no drawing phase";
            return false;
        }
        Step(90);  // the screen slides in and the camera blends to the arena
        const std::vector<glm::vec2> spots = PlayerGroundSpots();
        std::size_t spot = 0;
        for (const char* kind : {"MeleeButton", "ArcherButton", "BomberButton"}) {
            if (!world->FindObjectByName(kind) || !Click(kind)) continue;
            Step();
            while (world->FindObjectByName(kind) && spot < spots.size()) {
                Tap(spots[spot++]);
                Step(2);
            }
        }
        placed = SoldiersOf(game::OwnerIds::PlayerId).size();
        if (placed == 0) {
            ADD_FAILURE() << "no soldier placed on " << spots.size() << " spots";
            return false;
        }
        if (!Click("StartAttack")) {
            ADD_FAILURE() << "no attack button";
            return false;
        }
        const std::uint32_t struck = win ? game::OwnerIds::EnemyId : game::OwnerIds::PlayerId;
        if (!StepUntil([&] { return State() == GameState::Success || State() == GameState::Fail; }, 60 * 120, [&] {
                for (game::Soldier* soldier : SoldiersOf(struck)) soldier->TakeDamage(1.0e6f);
            })) {
            ADD_FAILURE() << "the battle did not end";
            return false;
        }
        const bool won = State() == GameState::Success;
        EXPECT_EQ(won, win);
        Step(30);
        if (!Click(won ? "NextLevel" : "Retry")) {
            ADD_FAILURE() << "no " << (won ? "NextLevel" : "Retry") << " button";
            return false;
        }
        if (!StepUntil([&] { return State() == GameState::MainMenu; }, 600)) {
            ADD_FAILURE() << "the next level's menu did not come";
            return false;
        }
        return true;
    }

    std::size_t placed = 0;  // soldiers the last level placed
    eng::test::TempDir dir{"holearmy-soak"};
    std::unique_ptr<eng::World> world;
    eng::task::FailureHandler previous;
    std::vector<std::string> failures;
};

TEST_F(Soak, LevelsWonAndLostInTurnLeaveEachLevelAsItCameAndTheHeapFlat) {
    const char* levelsSetting = std::getenv("HA_SOAK_LEVELS");
    const int levels = levelsSetting ? std::max(7, std::atoi(levelsSetting)) : 12;
    const bool report = std::getenv("HA_SOAK_REPORT") != nullptr;
    // Three levels, each won and lost once, take in every scene and path: what
    // the run holds for good (caches, services) is there after that.
    constexpr int kWarmUp = 6;

    // Errors and warnings are kept; the info lines a level writes would grow the heap.
    std::vector<std::string> problems;
    eng::log::SetConsoleEnabled(false);
    const int listener = eng::log::AddListener([&](eng::log::Level level, std::string_view text) {
        if (level != eng::log::Level::Info && problems.size() < 20) problems.emplace_back(text);
    });
    ASSERT_TRUE(world->Boot());
    ASSERT_TRUE(StepUntil([&] { return State() == GameState::MainMenu; }, 600));
    std::map<std::string, Counts> own;
    std::map<std::string, std::size_t> heapOf;
    std::size_t peakHeap = 0;
    for (int level = 0; level <= levels; ++level) {
        Step(30);  // destroyed objects of the last level are freed, the menu is up
        const std::string scene = world->Scenes().ActiveSceneName();
        const Counts counts = Count();
        // The very first menu also shows the tutorial hint, which waits for a finger.
        if (level == 0) {
        } else if (auto it = own.find(scene); it == own.end()) {
            own.emplace(scene, counts);
        } else {
            EXPECT_EQ(counts, it->second) << "after level " << level << ", back in " << scene;
        }
        const std::size_t heap = HeapInUse();
        peakHeap = std::max(peakHeap, heap);
        // Each level's own heap, taken at its first menu after the warm-up.
        if (level >= kWarmUp && !heapOf.count(scene)) heapOf.emplace(scene, HeapWithoutRecorders());
        if (report) {
            const RecorderSizes r = Recorders();
            std::cout << fmt::format(
                "level {:4} {:8} frame {:7} placed {:3}  heap {:7.2f} MB  rss {:7.2f} MB  {}; recorders {} {} {} {} "
                "{} {} {}\n",
                level, scene, world->GetTime().FrameCount(), placed, heap / 1048576.0, ResidentBytes() / 1048576.0,
                Text(counts), r.particles, r.feedbacks, r.popups, r.liveChanges, r.parameters, r.events, r.states);
        }
        if (level == levels) break;
        if (!PlayLevel(level % 2 == 0)) break;
    }
    const std::size_t heapAtEnd = HeapInUse();
    const std::string lastScene = world->Scenes().ActiveSceneName();
    const std::size_t heapAtEndWithoutRecorders = HeapWithoutRecorders();
    const std::size_t heapOfLastScene = heapOf.count(lastScene) ? heapOf[lastScene] : 0;
#ifdef HA_SOAK_ASAN
    constexpr std::size_t kSlack = 4 * 1024;  // the sanitizer counts live bytes exactly
#else
    constexpr std::size_t kSlack = 256 * 1024;  // glibc counts the chunks its thread cache holds as in use
#endif
    EXPECT_LE(heapAtEndWithoutRecorders, heapOfLastScene + kSlack)
        << fmt::format("without the recorders, the heap in {} grew by {} bytes from its first menu after level {} to "
                       "level {}",
                       lastScene,
                       static_cast<long long>(heapAtEndWithoutRecorders) - static_cast<long long>(heapOfLastScene),
                       kWarmUp, levels);
    if (report)
        std::cout << fmt::format("heap at the end {:.2f} MB (peak {:.2f} MB); without the recorders in {} {:.3f} MB "
                                 "after the warm-up, {:.3f} MB at the end\n",
                                 heapAtEnd / 1048576.0, peakHeap / 1048576.0, lastScene, heapOfLastScene / 1048576.0,
                                 heapAtEndWithoutRecorders / 1048576.0);
    eng::log::RemoveListener(listener);
    eng::log::SetConsoleEnabled(true);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
