#pragma once
// Leaves the booted level scene without its authored objects, so that only
// what a test adds reacts to the state and the phase (the hole, its items
// and the level's own screens would otherwise join in).

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace game::test {

inline void EmptyActiveScene(eng::World& world) {
    eng::Scene* scene = world.Scenes().ActiveScene();
    if (!scene) return;
    const std::vector<eng::SceneObject*> roots = scene->RootObjects();
    for (eng::SceneObject* root : roots) world.Destroy(root);
}

}  // namespace game::test
