#pragma once
// The ordered waves of a scene with their spawners. Keeps the index of the
// current wave and starts the next wave, or a chosen one; the returned Wave
// (toolbox/waves/wave.h) tells its spawns and the end of its spawning. A
// started wave stops when the manager's object is destroyed.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/rx/observable.h"
#include "engine/rx/reactive_property.h"

namespace eng {
class AppContext;
}

namespace toolbox {

class Spawner;
class Wave;
class WaveDifficultySetup;

class WaveManager : public eng::Component {
  public:
    struct WaveSetup {
        std::shared_ptr<toolbox::WaveDifficultySetup> WaveDifficultySetup;
        eng::Handle<toolbox::Spawner> Spawner;

        void Describe(eng::FieldVisitor& v);
    };

    // The current index on subscription, then each change.
    eng::rx::Observable<int> ObserveCurrentWaveIndex() const { return currentWaveIndex.AsObservable(); }
    int WavesLength() const { return static_cast<int>(waves.size()); }
    int CurrentWaveIndex() const { return currentWaveIndex.Value(); }
    // The wave at the current index, and the one after it (the last wave
    // stands for itself); both fail without waves.
    const WaveSetup& CurrentWaveSetup() const;
    const WaveSetup& NextWaveSetup() const;

    // Starts the wave after the current one and advances the index, which
    // stays at the last wave once there.
    Wave StartNextWave();
    // Starts waves[index]; the index must be in range and is not changed.
    Wave StartWave(int index);

    void Describe(eng::FieldVisitor& v) override;

  private:
    void SetCurrentWaveIndex(int value) { currentWaveIndex.SetValue(value); }
    const WaveSetup& ClampedSetup(int index, const char* what) const;
    Wave Start(const WaveSetup& s, int index);

    std::vector<WaveSetup> waves;
    eng::rx::ReactiveProperty<int> currentWaveIndex{0};
};

// The manager, spawners, spawn points and the difficulty setup asset.
void RegisterWavesClasses(eng::AppContext& app);

}  // namespace toolbox
