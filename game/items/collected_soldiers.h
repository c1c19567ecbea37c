#pragma once
// The container of a level scene's collected items: its object's children
// are the swallowed items, parked inactive.

#include "toolbox/singletons/scene_singleton.h"

namespace game {

class CollectedSoldiers : public toolbox::SceneSingleton<CollectedSoldiers> {};

}  // namespace game
