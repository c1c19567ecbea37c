/*
 * Drives WaveManager through simulated frames and checks when, where and in which order its waves
 * spawn objects, and how they signal their end. The fixture builds an arena and finds its manager
 * and spawner. A test then typically swaps in its own setups with Waves, starts a wave, subscribes
 * with Watch and advances time with Step. Watch fills the shared record of spawns, signals and
 * completion that the assertions read, so a loop over several cases has to reset what it checks
 * before each start.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/waves/spawner.h"
#include "toolbox/waves/wave.h"
#include "toolbox/waves/wave_difficulty_setup.h"

namespace toolbox {
namespace {

// A spawn as it looked when it was announced. The values are copied, so later movement or
// destruction of the object cannot change what a test compares.
struct Spawned {
    double time;
    std::string name;
    glm::vec3 position;
};

class WavesTest : public eng::test::FrameFixture {
  protected:
    WavesTest() {
        // The asset root and the wave classes are set up before the template loads, because
        // loading depends on both.
        eng::AppContext::Get().SetAssetsRoot("tests/toolbox/waves/data");
        RegisterWavesClasses(eng::AppContext::Get());
        eng::SceneObject* arena =
            eng::Instantiate(*eng::assets::LoadTemplate("Arena"), {}, eng::kIdentityRotation);
        manager = arena->GetComponent<WaveManager>();
        spawner = arena->GetComponentInChildren<Spawner>();
    }

    static std::shared_ptr<WaveDifficultySetup> Setup(const std::string& name) {
        auto loaded = eng::assets::TryLoadShared<WaveDifficultySetup>(fmt::format("Waves/{}", name));
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.Error().Text());
        // A failed load is recorded as a test failure and yields null, so the test carries on with
        // an empty setup pointer.
        return loaded ? loaded.Value() : nullptr;
    }

    // Replaces the manager's waves with these setups, all on the one spawner.
    void Waves(const std::vector<std::shared_ptr<WaveDifficultySetup>>& setups) {
        // Reaches the manager's authored list by field name, the same name the asset data uses.
        // Renaming that field breaks this lookup at run time, not at compile time.
        auto& waves = *eng::FindField<std::vector<WaveManager::WaveSetup>>(*manager, "waves");
        waves.clear();
        for (const auto& setup : setups) waves.push_back({setup, spawner});
    }

    double Now() { return world().GetTime().Time(); }

    // Sees only what happens after the call, so tests call it straight after StartWave, before the
    // next Step. The subscriptions stay in subs, and a test that watches several waves adds them
    // all to the same counters.
    void Watch(const Wave& wave) {
        subs.Add(wave.ObserveSpawn().Subscribe([this](const eng::Handle<eng::SceneObject>& object) {
            spawned.push_back({Now(), object->Name(), object->GetTransform().Position()});
        }));
        subs.Add(wave.ObserveSpawnComplete().Subscribe(
            [this](const eng::rx::Unit&) {
                ++signals;
                completeTime = Now();
                EXPECT_FALSE(completed) << "the signal comes before the completion";
            },
            [this] { completed = true; }));
    }

    std::string Names() const {
        std::string out;
        for (const Spawned& s : spawned) out += s.name;
        return out;
    }

    WaveManager* manager = nullptr;
    Spawner* spawner = nullptr;
    eng::CompositeDisposable subs;
    std::vector<Spawned> spawned;
    int signals = 0;
    bool completed = false;
    // Negative until the first completion signal, since simulated time does not produce this
    // value.
    double completeTime = -1.0;
};

// One millisecond per frame, so 1000 steps make one second. It is also how late a spawn may be in
// the timing checks.
constexpr float kDt = 0.001f;

TEST_F(WavesTest, SpawnsSpreadEvenlyOverTheDuration) {
    struct Case {
        const char* setup;
        // Due times in seconds after the start. AB has five spawns 2 s apart, the last one exactly
        // at the end of its 10 s.
        std::vector<double> times;
        std::vector<std::string> orders;  // either is a valid shuffle
    };
    const Case cases[] = {
        {"AB", {2, 4, 6, 8, 10}, {"AABBB", "BBBAA"}},
        {"Third", {0.333, 0.666, 0.999}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        spawned.clear();
        signals = 0;
        completed = false;
        Waves({Setup(c.setup)});
        const double start = Now();
        Watch(manager->StartWave(0));
        EXPECT_TRUE(spawned.empty()) << "nothing spawns inside the start call";
        // For AB this is 10 / 0.001 = 10000 frames plus 50 spare ones, which absorb rounding in
        // the summed frame times and would also reveal a surplus spawn.
        Step(static_cast<int>(std::lround(c.times.back() / kDt)) + 50, kDt);
        // Has to stop the test on a mismatch, because the loop below indexes spawned by the
        // expected count.
        ASSERT_EQ(spawned.size(), c.times.size()) << Names();
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // A spawn falls on the first frame at or after its due time. One due at 2 s must
            // therefore lie between 2 s and 2.001 s, with a millionth of a second of tolerance on
            // both sides.
            EXPECT_GE(spawned[i].time - start, c.times[i] - 1e-6) << i;
            EXPECT_LT(spawned[i].time - start, c.times[i] + kDt + 1e-6) << i;
        }
        if (!c.orders.empty()) {
            EXPECT_TRUE(Names() == c.orders[0] || Names() == c.orders[1]) << Names();
        }
        EXPECT_EQ(signals, 1);
        EXPECT_TRUE(completed);
        // Exact equality is intended: both times are read from the world clock, so they match only
        // if the signal comes in the same frame as the last spawn.
        EXPECT_EQ(completeTime, spawned.back().time);
    }
}

TEST_F(WavesTest, SpawnsLandInTheSpawnPointsDiscs) {
    Waves({Setup("AB")});
    Watch(manager->StartWave(0));
    Step(10500, kDt);
    ASSERT_EQ(spawned.size(), 5u);
    for (const Spawned& s : spawned) {
        // One point scatters over a disc of radius 1.5 around x 10, z 0 at a fixed height of 2. An
        // offset of (1, 1) has length 1.41 and passes; (1.2, 1) has 1.56 and fails.
        const bool nearP1 =
            s.position.y == 2.0f && glm::length(glm::vec2(s.position.x - 10, s.position.z)) <= 1.5f;
        // The other point has no spread, so the position must match exactly.
        const bool atP2 = s.position == glm::vec3(-10, 5, 0);
        EXPECT_TRUE(nearP1 || atP2) << s.position.x << "," << s.position.y << "," << s.position.z;
    }
}

TEST_F(WavesTest, GroupOfAmountZeroStillSpawnsOnceInItsTurn) {
    Waves({Setup("ZeroGroup")});
    Watch(manager->StartWave(0));
    Step(3000, kDt);
    // Total 2: either B, B (A's turn never comes) or A, B (the last B is cut).
    EXPECT_TRUE(Names() == "BB" || Names() == "AB") << Names();
    EXPECT_EQ(signals, 1);
}

TEST_F(WavesTest, WaveWithNothingToSpawnCompletesNextFrame) {
    eng::log::Capture capture;
    Waves({Setup("Nothing")});
    Watch(manager->StartWave(0));
    EXPECT_EQ(signals, 0) << "not inside the start call";
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "Wave 'Nothing' has a total amount of -1"));
    Step();
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(spawned.empty());
}

TEST_F(WavesTest, NegativeOrUndefinedDurationSpawnsEveryFrame) {
    auto undefined = eng::assets::CreateBlank<WaveDifficultySetup>("Undefined");
    *eng::FindFloatField(*undefined, "duration") = NAN;
    // Borrows the prefab list of the Negative setup, so the two cases differ in their duration and
    // not in what they spawn.
    undefined->WavePrefabs() = Setup("Negative")->WavePrefabs();
    for (const auto& setup : {Setup("Negative"), undefined}) {
        SCOPED_TRACE(setup->Name());
        spawned.clear();
        completed = false;
        Waves({setup});
        Watch(manager->StartWave(0));
        Step(5);
        ASSERT_EQ(spawned.size(), 3u);
        // Strictly rising times prove one spawn per frame; two in the same frame would carry equal
        // times.
        EXPECT_LT(spawned[0].time, spawned[1].time);
        EXPECT_LT(spawned[1].time, spawned[2].time);
    }
}

TEST_F(WavesTest, ManagerIndexTable) {
    // Authored: AB, Third, ZeroGroup.
    std::vector<int> indices;
    subs.Add(manager->ObserveCurrentWaveIndex().Subscribe([&](const int& i) { indices.push_back(i); }));
    EXPECT_EQ(manager->WavesLength(), 3);
    EXPECT_EQ(manager->CurrentWaveSetup().WaveDifficultySetup->Name(), "AB");
    EXPECT_EQ(manager->NextWaveSetup().WaveDifficultySetup->Name(), "Third");

    struct Step {
        int startWave;  // -1: StartNextWave
        const char* started;
        int indexAfter;
    };
    // StartNextWave moves the index on and then repeats the last wave, so the fourth row stays at
    // 2. The fifth row starts wave 1 by number and the index still reads 2: an explicit start does
    // not move it.
    const Step steps[] = {
        {0, "AB", 0}, {-1, "Third", 1}, {-1, "ZeroGroup", 2}, {-1, "ZeroGroup", 2}, {1, "Third", 2},
    };
    for (const Step& s : steps) {
        const Wave wave = s.startWave < 0 ? manager->StartNextWave() : manager->StartWave(s.startWave);
        EXPECT_EQ(wave.WaveSetup().WaveDifficultySetup->Name(), s.started);
        EXPECT_EQ(manager->CurrentWaveIndex(), s.indexAfter);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2})) << "staying at the last wave says nothing";
    EXPECT_EQ(manager->CurrentWaveSetup().WaveDifficultySetup->Name(), "ZeroGroup");
    EXPECT_EQ(manager->NextWaveSetup().WaveDifficultySetup->Name(), "ZeroGroup");
}

TEST_F(WavesTest, OutOfRangeAndEmptyManagersFail) {
    // With three authored waves, 3 is the first index past the end.
    for (int index : {-1, 3, 1000}) {
        EXPECT_THROW(manager->StartWave(index), std::out_of_range) << index;
    }
    // Ten simulated seconds, long past AB's first spawn at 2 s, so a wave started by a rejected
    // call would have shown itself.
    Step(100, 0.1f);
    EXPECT_EQ(spawner->Object().GetTransform().Children().size(), 2u);
    EXPECT_EQ(world().FindObjectByName("A"), nullptr) << "nothing started";

    Waves({});
    EXPECT_THROW(manager->CurrentWaveSetup(), std::out_of_range);
    EXPECT_THROW(manager->NextWaveSetup(), std::out_of_range);
    EXPECT_THROW(manager->StartNextWave(), std::out_of_range);
    EXPECT_THROW(manager->StartWave(0), std::out_of_range);
}

TEST_F(WavesTest, LateObserversSeeOnlyLaterSpawns) {
    Waves({Setup("AB")});
    const Wave wave = manager->StartWave(0);
    // 6.5 s covers the spawns at 2, 4 and 6 s. The observer added next can see only those at 8 and
    // 10 s.
    Step(6500, kDt);  // three spawns
    Watch(wave);
    Step(4000, kDt);
    EXPECT_EQ(spawned.size(), 2u);
    EXPECT_EQ(signals, 1);

    // After the end nothing is replayed.
    int late = 0;
    subs.Add(wave.ObserveSpawnComplete().Subscribe([&](const eng::rx::Unit&) { ++late; }));
    EXPECT_EQ(late, 0);
}

TEST_F(WavesTest, DestroyingTheManagerStopsTheWave) {
    Waves({Setup("AB")});
    Watch(manager->StartWave(0));
    // 4.5 s covers the spawns at 2 and 4 s. The 7 s after the destruction run past the last due
    // time of 10 s, so a wave that survived its manager would add to the count.
    Step(4500, kDt);
    ASSERT_EQ(spawned.size(), 2u);
    world().Destroy(&manager->Object());
    Step(7000, kDt);
    EXPECT_EQ(spawned.size(), 2u);
    EXPECT_EQ(signals, 0);
}

TEST_F(WavesTest, RestartingASetupReshufflesOnlyTheAsset) {
    auto ab = Setup("AB");
    // Both entries share one asset, so starting wave 1 shuffles the very list wave 0 was started
    // from. Only wave 0 is watched, which keeps the spawns of the other waves out of Names.
    Waves({ab, ab});
    Watch(manager->StartWave(0));
    Step(3000, kDt);                                    // wave 0 has spawned one of its first group
    for (int i = 0; i < 8; ++i) manager->StartWave(1);  // each start reshuffles the asset
    Step(7500, kDt);
    // Wave 0 keeps its own group list: its groups stay whole and in order.
    EXPECT_TRUE(Names() == "AABBB" || Names() == "BBBAA") << Names();
    EXPECT_EQ(signals, 1);
}

TEST_F(WavesTest, BadSetupsFailByName) {
    auto loaded = eng::assets::TryLoadShared<WaveDifficultySetup>("Waves/NoTemplate");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.Error().Text().find("wavePrefabs[1].Prefabs"), std::string::npos)
        << loaded.Error().Text();

    auto blank = eng::assets::CreateBlank<WaveDifficultySetup>("Blank");
    // An element with an amount of 2 but no template, added in memory and so past the checks made
    // on loading. StartWave itself has to reject it.
    blank->WavePrefabs().push_back({{}, 2});
    Waves({blank});
    EXPECT_THROW(manager->StartWave(0), std::invalid_argument);

    auto& waves = *eng::FindField<std::vector<WaveManager::WaveSetup>>(*manager, "waves");
    // Here the setup is good and the spawner is missing, which fails in the same way.
    waves = {{Setup("AB"), nullptr}};
    EXPECT_THROW(manager->StartWave(0), std::invalid_argument);
}

}  // namespace
}  // namespace toolbox
