#pragma once
// The container of a level scene's collected items: its object's children
// are the swallowed items, parked inactive.

#include "toolbox/singletons/scene_singleton.h"

namespace game {

class CollectedSoldiers : public toolbox::SceneSingleton<CollectedSoldiers> {
  public:
    // Makes this the container that Instance() gives, also when an earlier
    // lookup already made or found another one in the scene.
    void BecomeInstance() { instance = this; }
};

}  // namespace game
