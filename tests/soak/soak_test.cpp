// Many levels played in one process by the player bot, lost and won in turn:
// a collection that stops steering after a moment loses and retries the
// level, a full collection wins and goes on to the next. Back at every menu,
// before the bot taps to play, the counts of objects, bodies, colliders,
// Bullet objects and the world's handlers must be the level's own, as on its
// earlier visits; with the engine's bounded recorders emptied, the heap at
// every menu after the warm-up is what it was at that level's first one.
// Under AddressSanitizer the blocks from operator new are counted too: a
// table or list that grows with the biggest battle so far trades one block
// for a bigger one, a leak adds blocks, so a long run's byte check may allow
// for capacities while its block count stays exact. Growth is judged once,
// after the run: a failure's own record would grow the heap it measures.
//
// HA_SOAK_LEVELS sets the number of level results (the CI's short run by
// default); HA_SOAK_REPORT=1 prints a line per level (frames, heap, RSS).

#include <gtest/gtest.h>
#include <malloc.h>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/block_pool.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/effects.h"
#include "game/app/player_bot.h"
#include "tests/support/game_session.h"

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

// Live blocks from the plain (not over-aligned) forms of operator new. The
// engine's block pool is off under the sanitizer, so every object is one.
namespace {
std::atomic<long long> g_liveBlocks{0};
void* CountedNew(std::size_t size) {
    for (;;) {
        if (void* block = std::malloc(size ? size : 1)) {
            g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
void* CountedNewNoThrow(std::size_t size) noexcept {
    try {
        return CountedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void CountedDelete(void* block) noexcept {
    if (!block) return;
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedNewNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedNewNoThrow(size); }
void operator delete(void* block) noexcept { CountedDelete(block); }
void operator delete[](void* block) noexcept { CountedDelete(block); }
void operator delete(void* block, std::size_t) noexcept { CountedDelete(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedDelete(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedDelete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedDelete(block); }
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;
// The bot stops steering after this long in a level it is to lose: a handful
// of soldiers against the enemy's army, a short battle.
constexpr float kPoorSteerSeconds = 2.5f;
// Lost and won in turn, the road goes Level01 lost, Level01 won, Level02
// lost, Level02 won, Level03 lost, ... After the first two a battle has ended
// both ways, and what the run keeps for good (caches, services) is in: each
// level's first menu from then on is its reference.
constexpr int kWarmUp = 2;
// A run that comes back to a level after the others warms up over a whole
// round of them, each lost and won: lists that keep their capacity (the draw
// registry, subscriber lists, the popups' deque) and materials first used in
// a later level reach their high-water mark there, and what a yet bigger
// battle grows later is allowed for by kLongRunSlack.
constexpr int kLongWarmUp = 6;
// The short run (CI's): Level02's menu is seen again after a loss.
constexpr int kShortRun = 3;

// Bytes the program holds on the heap now and uses: the engine's block pool
// keeps the slabs of the biggest battle so far, and what waits on its free
// lists is not counted, so that a later, bigger battle is not taken for a
// leak (a pooled block still held is counted).
std::size_t HeapInUse() {
#ifdef HA_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd - eng::detail::PoolIdleBytes();
#endif
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

#ifdef HA_SOAK_ASAN
constexpr std::size_t kSlack = 4 * 1024;  // the sanitizer counts live bytes exactly
// A long run meets bigger battles than its warm-up did: the physics module's
// table of watched transforms, the scheduler's and the tweens' lists keep
// the capacity of the biggest (about 15 KB over 100 levels).
constexpr std::size_t kLongRunSlack = 64 * 1024;
long long LiveBlocks() { return g_liveBlocks.load(std::memory_order_relaxed); }
constexpr bool kBlocksCounted = true;
#else
constexpr std::size_t kSlack = 256 * 1024;  // glibc counts the chunks its thread cache holds as in use
constexpr std::size_t kLongRunSlack = kSlack;
long long LiveBlocks() { return 0; }  // not counted: the block pool keeps its slabs
constexpr bool kBlocksCounted = false;
#endif

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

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
// many levels; the heap is compared with them emptied (made afresh, so that
// their deques' maps go too). Nothing but tests reads them, and they are
// read-only to their users, hence the cast.
template <typename R>
void Empty(const R& recorder) {
    const_cast<R&>(recorder) = R();
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        world = session.MakeWorld();
        ASSERT_TRUE(world);
    }
    void TearDown() override {
        bot.reset();
        world.reset();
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

    std::string RecorderSizes() {
        auto& effects = world->GetModule<eng::render::Effects>();
        auto& anim = world->GetModule<eng::anim::AnimationSystem>();
        return fmt::format("{} {} {} {} {} {} {}", effects.ParticlePlays().size(), effects.FeedbackPlays().size(),
                           world->GetModule<eng::render::Popups>().Shown().size(),
                           world->GetModule<eng::render::CameraRig>().LiveChanges().size(),
                           anim.ParameterChanges().size(), anim.EventsFired().size(), anim.StateChanges().size());
    }
    // The heap with the recorders emptied and the draw registry walked (as
    // a window's every frame does, dropping what was destroyed).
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
        eng::render::CollectDrawList(*world);
        return HeapInUse();
    }

    game::test::GameSession session{23, "holearmy-soak"};
    std::unique_ptr<eng::World> world;
    std::unique_ptr<game::PlayerBot> bot;
};

TEST_F(Soak, LevelsLostAndWonInTurnByTheBotLeaveEachLevelAsItCameAndTheHeapFlat) {
    const char* levelsSetting = std::getenv("HA_SOAK_LEVELS");
    const int levels = levelsSetting ? std::max(1, std::atoi(levelsSetting)) : kShortRun;
    const bool report = std::getenv("HA_SOAK_REPORT") != nullptr;
    const bool longRun = levels > kLongWarmUp;
    const int warmUp = longRun ? kLongWarmUp : kWarmUp;

    // Errors and warnings are kept; the info lines a level writes would grow the heap.
    std::vector<std::string> problems;
    problems.reserve(20);
    eng::log::SetConsoleEnabled(false);
    const int listener = eng::log::AddListener([&](eng::log::Level level, std::string_view text) {
        if (level != eng::log::Level::Info && problems.size() < 20) problems.emplace_back(text);
    });

    game::BotOptions options;
    options.levels = levels + 1;  // it stops in the menu after the last
    options.waitInMenus = true;
    bot = std::make_unique<game::PlayerBot>(*world, options, [&](const std::string& line) {
        if (report) std::cout << "  " << line << "\n";
    });
    ASSERT_TRUE(world->Boot());

    // Room for each scene's entries is made now: one made later would be
    // growth at the menus of the scenes before it.
    std::vector<std::pair<std::string, Counts>> own;
    own.reserve(16);
    // At each scene's first menu after the warm-up, and the most either grew
    // at a later one.
    struct Heap {
        std::string scene;  // short: held in place, no block of its own
        std::size_t bytes = 0;
        long long blocks = 0;
        long long bytesGrown = 0, blocksGrown = 0;
        int bytesGrownAt = 0, blocksGrownAt = 0;
        long long last = 0;  // bytes grown at its last menu
    };
    std::vector<Heap> heapOf;
    heapOf.reserve(16);
    // The report's line of recorder sizes, alive while the heap is read: one
    // block of the same size at every menu, whatever the line's length.
    std::string recorders;
    recorders.reserve(128);
    std::size_t peakHeap = 0, peakResident = 0;
    int countsCompared = 0, heapsCompared = 0;
    const auto started = std::chrono::steady_clock::now();
    auto lap = started;
    long long frames = 0;
    const long long maxFrames = 60LL * 240 * levels;  // four minutes of game time a level at most
    bool arrived = false;
    while (!bot->Done() && frames < maxFrames) {
        world->Frame(kDt);
        ++frames;
        if (!bot->WaitingInMenu()) continue;
        // The menu has faded in and the last level's objects are gone.
        const int played = static_cast<int>(bot->Reports().size());
        const std::string scene = world->Scenes().ActiveSceneName();
        const Counts counts = Count();
        // The very first menu also shows the tutorial hint, which waits for a finger.
        if (played == 0) {
        } else if (auto it = std::find_if(own.begin(), own.end(), [&](const auto& o) { return o.first == scene; });
                   it == own.end()) {
            own.emplace_back(scene, counts);
        } else {
            EXPECT_EQ(counts, it->second) << "after " << played << " levels, back in " << scene;
            ++countsCompared;
        }
        const std::size_t heap = HeapInUse();
        const std::size_t resident = ResidentBytes();
        peakHeap = std::max(peakHeap, heap);
        peakResident = std::max(peakResident, resident);
        if (report) {
            const std::string sizes = RecorderSizes();
            recorders.assign(sizes.data(), sizes.size());  // into the room made, not a block of its own
        }
        const std::size_t heapNow = HeapWithoutRecorders();
        const long long blocksNow = LiveBlocks();
        if (played >= warmUp) {
            auto it = std::find_if(heapOf.begin(), heapOf.end(), [&](const Heap& h) { return h.scene == scene; });
            if (it == heapOf.end()) {
                heapOf.push_back({scene, heapNow, blocksNow});
            } else {
                Heap& h = *it;
                h.last = static_cast<long long>(heapNow) - static_cast<long long>(h.bytes);
                if (h.last > h.bytesGrown) {
                    h.bytesGrown = h.last;
                    h.bytesGrownAt = played;
                }
                if (blocksNow - h.blocks > h.blocksGrown) {
                    h.blocksGrown = blocksNow - h.blocks;
                    h.blocksGrownAt = played;
                }
                ++heapsCompared;
            }
        }
        if (report) {
            const auto now = std::chrono::steady_clock::now();
            std::cout << fmt::format(
                "level {:4} {:8} frame {:8} {:6.1f} s  heap {:9.3f} MB ({:9.3f} without the recorders)  rss {:7.2f} "
                "MB  {}; recorders {}\n",
                played, scene, world->GetTime().FrameCount(), std::chrono::duration<double>(now - lap).count(),
                MiB(heap), MiB(heapNow), MiB(resident), Text(counts), recorders);
            lap = now;
        }
        if (played == levels) {
            arrived = true;
            break;
        }
        // The next one is lost after a win, won after a loss.
        game::BotOptions next = options;
        next.steerSeconds = played % 2 == 0 ? kPoorSteerSeconds : options.steerSeconds;
        bot->PlayOn(next);
    }
    ASSERT_TRUE(arrived) << "the bot played " << bot->Reports().size() << " of " << levels << " levels in " << frames
                         << " frames";
    eng::log::RemoveListener(listener);
    eng::log::SetConsoleEnabled(true);

    const std::vector<game::BotLevelReport>& played = bot->Reports();
    ASSERT_EQ(played.size(), static_cast<std::size_t>(levels));
    for (std::size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(played[i].outcome, i % 2 == 0 ? "lost" : "won") << "level " << i << ": " << played[i].Summary();
    EXPECT_EQ(bot->Problems(), std::vector<std::string>{});
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(session.Failures(), std::vector<std::string>{});
    EXPECT_EQ(world->ExceptionCount(), 0);
    // A level came back and was checked against its own counts and heap.
    EXPECT_GT(countsCompared, 0);
    EXPECT_GT(heapsCompared, 0);
    const std::size_t slack = longRun ? kLongRunSlack : kSlack;
    for (const Heap& h : heapOf) {
        const std::string& scene = h.scene;
        EXPECT_LE(h.bytesGrown, static_cast<long long>(slack)) << fmt::format(
            "without the recorders, the heap in {} grew by {} bytes from its first menu after the warm-up to the one "
            "after {} levels",
            scene, h.bytesGrown, h.bytesGrownAt);
        EXPECT_EQ(h.blocksGrown, 0) << fmt::format(
            "{} more blocks were live in {} after {} levels than at its first menu after the warm-up", h.blocksGrown,
            scene, h.blocksGrownAt);
        if (report)
            std::cout << fmt::format("without the recorders the heap in {} was {:.3f} MB at its reference menu and "
                                     "{:+} bytes at its last (most {:+}{})\n",
                                     scene, MiB(h.bytes), h.last, h.bytesGrown,
                                     kBlocksCounted ? fmt::format(", blocks most {:+}", h.blocksGrown) : "");
    }
    if (report)
        std::cout << fmt::format("{} levels, {} frames in {:.1f} s; heap peak {:.2f} MB, RSS peak {:.2f} MB\n", levels,
                                 world->GetTime().FrameCount(),
                                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                                 MiB(peakHeap), MiB(peakResident));
}

}  // namespace
