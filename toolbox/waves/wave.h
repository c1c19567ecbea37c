#pragma once
// The handle of a started wave.

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/rx/observable.h"
#include "engine/rx/subscriber_list.h"
#include "toolbox/waves/wave_manager.h"

namespace toolbox {

class Wave {
  public:
    Wave(eng::rx::Observable<eng::Handle<eng::SceneObject>> observeSpawn,
         eng::rx::Observable<eng::rx::Unit> observeSpawnComplete, WaveManager::WaveSetup waveSetup)
        : observeSpawn_(std::move(observeSpawn)),
          observeSpawnComplete_(std::move(observeSpawnComplete)),
          waveSetup_(std::move(waveSetup)) {}

    // Each object at the moment it is spawned; a late subscriber sees only
    // the later ones.
    const eng::rx::Observable<eng::Handle<eng::SceneObject>>& ObserveSpawn() const { return observeSpawn_; }
    // One signal, then completion, after the last spawn; nothing is replayed.
    const eng::rx::Observable<eng::rx::Unit>& ObserveSpawnComplete() const { return observeSpawnComplete_; }
    const WaveManager::WaveSetup& WaveSetup() const { return waveSetup_; }

  private:
    eng::rx::Observable<eng::Handle<eng::SceneObject>> observeSpawn_;
    eng::rx::Observable<eng::rx::Unit> observeSpawnComplete_;
    WaveManager::WaveSetup waveSetup_;
};

}  // namespace toolbox
