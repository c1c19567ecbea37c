/*
 * Turns a wave's setup into a timed stream of spawned objects and hands it out as a Wave.
 * WaveManager picks a setup and calls StartSpawning on its Spawner, which shuffles the groups,
 * checks them and builds a ticking stream; nothing spawns until that stream is subscribed. Start
 * subscribes it and relays the objects through two subjects to whoever observes the Wave. Each
 * tick runs SpawnOne, which works through a schedule that belongs to that one start. The group
 * order in the setup asset is shared by all its starts, so it is copied after the shuffle.
 */
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/math.h"
#include "engine/core/scheduler.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/rx/frame_sources.h"
#include "engine/rx/subject.h"
#include "toolbox/extensions/sequence_extensions.h"
#include "toolbox/waves/spawner.h"
#include "toolbox/waves/wave.h"
#include "toolbox/waves/wave_difficulty_setup.h"

namespace toolbox {

// ---------------------------------------------------------------------------
// Setups

void WavePrefabSetup::Describe(eng::FieldVisitor& v) {
    v.Field("Prefabs", Prefabs);
    v.Field("Amount", Amount).Alias("amount");
}

void WaveDifficultySetup::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("wavePrefabs", wavePrefabs);
    v.Field("duration", duration);
}

// Reports the first problem found, with the path of the offending entry, such as
// wavePrefabs[1].Prefabs[0] for a null first template in the second group. An empty group list
// passes, and amounts and duration are not looked at here; StartSpawning deals with those.
std::optional<eng::DataAsset::Problem> WaveDifficultySetup::Validate() const {
    for (std::size_t i = 0; i < wavePrefabs.size(); ++i) {
        const auto& prefabs = wavePrefabs[i].Prefabs;
        const std::string field = fmt::format("wavePrefabs[{}].Prefabs", i);
        if (prefabs.empty()) return Problem{field, "a group needs at least one template"};
        for (std::size_t j = 0; j < prefabs.size(); ++j) {
            if (!prefabs[j])
                return Problem{fmt::format("{}[{}]", field, j), "a template is required, not null"};
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Spawn points and spawners

void SpawnTransform::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("radius", radius);
}

// A point on a horizontal disc around the transform, at the transform's own height: the circle's y
// becomes the world's z. With radius 4, a sample of (0.5, -0.5) gives an offset of (2, 0, -2).
glm::vec3 SpawnTransform::RandomPosition() const {
    const glm::vec2 c = eng::SharedRandom().InsideUnitCircle();
    return GetTransform().Position() + glm::vec3(c.x * radius, 0.0f, c.y * radius);
}

// One start's own group list and spawn counter.
struct Spawner::Schedule {
    std::vector<WavePrefabSetup> groups;
    int count = 0;
};

void Spawner::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("spawnTransforms", spawnTransforms);
}

eng::rx::Observable<eng::Handle<eng::SceneObject>> Spawner::StartSpawning(
    const WaveManager::WaveSetup& waveSetup) {
    using SpawnStream = eng::rx::Observable<eng::Handle<eng::SceneObject>>;
    const auto& d = waveSetup.WaveDifficultySetup;
    if (!d)
        throw std::invalid_argument(
            fmt::format("Spawner on '{}': the wave has no WaveDifficultySetup", Object().Name()));

    // Shuffles the asset's own list, then copies it, so a later start of the same setup can't
    // reorder a wave that is still running.
    SequenceExtensions::Shuffle(d->WavePrefabs());
    auto schedule = std::make_shared<Schedule>();
    schedule->groups = d->WavePrefabs();

    // Summed in 64 bits so that several large int amounts can't overflow.
    long long total = 0;
    for (const auto& group : schedule->groups) total += group.Amount;

    eng::World* world = &GetWorld();
    // A setup without groups also ends here, before the template and spawn point checks below.
    if (total <= 0) {
        eng::log::Warning("Wave '{}' has a total amount of {}: it spawns nothing", d->Name(), total);
        // Completes one frame later, so the caller holding the wave sees it.
        return SpawnStream([world](eng::rx::Observer<eng::Handle<eng::SceneObject>> o) {
            return world->GetScheduler().DelayFrames(1, [o] {
                if (o.completed) o.completed();
            });
        });
    }

    // Checked here so that a bad setup fails at the start, not at some tick.
    for (std::size_t i = 0; i < schedule->groups.size(); ++i) {
        const auto& prefabs = schedule->groups[i].Prefabs;
        bool usable = !prefabs.empty();
        for (const auto& prefab : prefabs) usable = usable && prefab != nullptr;
        if (!usable)
            throw std::invalid_argument(
                fmt::format("Wave '{}': wavePrefabs[{}] has no usable template", d->Name(), i));
    }
    if (spawnTransforms.empty())
        throw std::invalid_argument(fmt::format("Spawner on '{}' has no spawn points", Object().Name()));

    // A negative or undefined duration spreads nothing: every tick is due at once.
    float duration = d->Duration();
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(duration >= 0.0f) || !std::isfinite(duration)) duration = 0.0f;
    // The seconds between spawns, rounded to whole milliseconds: 10 s for 4 objects gives 2.5, and
    // 1 s for 3 gives 0.333. With 3000 objects in 1 s it rounds down to 0.
    const float periodSeconds = duration / static_cast<float>(total);
    const double period = std::round(static_cast<double>(periodSeconds) * 1000.0) / 1000.0;
    const int ticks = total > INT_MAX ? INT_MAX : static_cast<int>(total);

    eng::Handle<Spawner> self(this);
    // Take counts ticks before Where drops the empty handles, so a skipped spawn is not made up
    // for later. The handle lets the stream outlive the spawner: once that is gone, the remaining
    // ticks yield nothing, but the stream still completes.
    return eng::rx::Interval(period, world)
        .Take(ticks)
        .Select([self, schedule](const std::int64_t&) {
            Spawner* spawner = self.Get();
            return spawner ? spawner->SpawnOne(*schedule) : eng::Handle<eng::SceneObject>();
        })
        .Where([](const eng::Handle<eng::SceneObject>& spawned) { return static_cast<bool>(spawned); });
}

// Takes groups from the back of the list and stays with one until its amount is reached. With
// amounts 3 and 2, the first two calls use the second group and the next three the first.
eng::Handle<eng::SceneObject> Spawner::SpawnOne(Schedule& schedule) {
    if (schedule.groups.empty()) return {};  // more ticks than groups can fill
    // A copy, because prefab refers into it and must stay valid while Instantiate runs.
    const WavePrefabSetup group = schedule.groups.back();
    const auto& prefab = SequenceExtensions::GetRandom(group.Prefabs);
    const eng::Handle<SpawnTransform>& point = SequenceExtensions::GetRandom(spawnTransforms);

    eng::Handle<eng::SceneObject> spawned;
    if (const SpawnTransform* at = point.Get()) {
        spawned = eng::Instantiate(GetWorld(), *prefab, at->RandomPosition(), eng::kIdentityRotation);
    } else {
        eng::log::Warning("Spawner on '{}': a spawn point is gone; this spawn is skipped", Object().Name());
    }

    // Counts the attempt even when the spawn point was gone, so the groups keep pace with the
    // ticks and the wave just comes out one object short.
    if (++schedule.count >= group.Amount) {
        schedule.groups.pop_back();
        schedule.count = 0;
    }
    return spawned;
}

// ---------------------------------------------------------------------------
// The manager

void WaveManager::WaveSetup::Describe(eng::FieldVisitor& v) {
    v.Field("WaveDifficultySetup", WaveDifficultySetup);
    v.Field("Spawner", Spawner);
}

void WaveManager::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("waves", waves);
}

// The empty check must come first: std::clamp needs an upper bound no lower than the lower one,
// and without waves it would be -1. The name in what only goes into the message.
const WaveManager::WaveSetup& WaveManager::ClampedSetup(int index, const char* what) const {
    if (waves.empty()) throw std::out_of_range(fmt::format("WaveManager.{}: there are no waves", what));
    return waves[static_cast<std::size_t>(std::clamp(index, 0, WavesLength() - 1))];
}

const WaveManager::WaveSetup& WaveManager::CurrentWaveSetup() const {
    return ClampedSetup(CurrentWaveIndex(), "CurrentWaveSetup");
}

const WaveManager::WaveSetup& WaveManager::NextWaveSetup() const {
    const int current = CurrentWaveIndex();
    // Avoids overflowing the int; the clamp brings either value back to the last wave.
    return ClampedSetup(current == INT_MAX ? current : current + 1, "NextWaveSetup");
}

// With three waves and the index at 0, this starts waves[1] and moves the index to 1; at 2 it
// starts waves[2] again and stays.
Wave WaveManager::StartNextWave() {
    const WaveSetup s = NextWaveSetup();
    const int index = std::clamp(CurrentWaveIndex() + 1, 0, WavesLength() - 1);
    Wave w = Start(s, index);
    // Set only after Start has succeeded, so a setup that throws leaves the index and its
    // observers untouched.
    SetCurrentWaveIndex(std::max(std::min(CurrentWaveIndex() + 1, WavesLength() - 1), 0));
    return w;
}

Wave WaveManager::StartWave(int index) {
    if (index < 0 || index >= WavesLength())
        throw std::out_of_range(
            fmt::format("WaveManager.StartWave: index {} is outside [0, {})", index, WavesLength()));
    return Start(waves[static_cast<std::size_t>(index)], index);
}

Wave WaveManager::Start(const WaveSetup& s, int index) {
    Spawner* spawner = s.Spawner.Get();
    if (!spawner)
        throw std::invalid_argument(
            fmt::format("WaveManager on '{}': waves[{}] has no Spawner", Object().Name(), index));
    auto spawn = spawner->StartSpawning(s);

    // The manager's own subscription is the one schedule: the subjects pass
    // it on to every observer of the wave from then on, and die with it.
    auto spawned = std::make_shared<eng::rx::Subject<eng::Handle<eng::SceneObject>>>();
    auto complete = std::make_shared<eng::rx::Subject<eng::rx::Unit>>();
    Wave wave(spawned->AsObservable(), complete->AsObservable(), s);
    // The callbacks share ownership of the subjects, so spawns go on even if the caller drops the
    // Wave. The completion signal goes out before the spawn stream completes.
    AddTo(spawn.Subscribe([spawned](const eng::Handle<eng::SceneObject>& object) { spawned->OnNext(object); },
                          [spawned, complete] {
                              complete->OnNext(eng::rx::Unit{});
                              complete->OnCompleted();
                              spawned->OnCompleted();
                          }),
          this);
    return wave;
}

// WavePrefabSetup and WaveSetup are not registered, as they are plain values described inside
// their owners.
void RegisterWavesClasses(eng::AppContext& app) {
    auto& classes = app.Classes();
    classes.Register<WaveDifficultySetup, eng::DataAsset>("WaveDifficultySetup");
    classes.RegisterComponent<SpawnTransform>("SpawnTransform");
    classes.RegisterComponent<Spawner>("Spawner");
    classes.RegisterComponent<WaveManager>("WaveManager");
}

}  // namespace toolbox
