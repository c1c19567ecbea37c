#pragma once
// Spawns a wave's objects one at a time, evenly over its duration, at random
// points around its spawn points, group after group in a random order.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/rx/observable.h"
#include "toolbox/waves/spawn_transform.h"
#include "toolbox/waves/wave_manager.h"

namespace toolbox {

class Spawner : public eng::Component {
  public:
    // The objects spawned for the setup's difficulty. The schedule starts
    // when the stream is subscribed; subscribe it once and share that.
    eng::rx::Observable<eng::Handle<eng::SceneObject>> StartSpawning(const WaveManager::WaveSetup& waveSetup);

    void Describe(eng::FieldVisitor& v) override;

  private:
    struct Schedule;
    eng::Handle<eng::SceneObject> SpawnOne(Schedule& schedule);

    std::vector<eng::Handle<SpawnTransform>> spawnTransforms;
};

}  // namespace toolbox
