#pragma once
// Scene files (assets/scenes/<Name>.json) and the tree form they share with
// templates:
//
//   {"objects": [ {object}, ... ]}                       a scene
//   {object}                                             a template
//   object = {"id", "name", "tag", "layer", "active", "position", "rotation",
//             "scale", "components": [{"class": ..., fields}], "children": [...]}

#include "engine/assets/asset_error.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Scene;
class SceneObject;
class World;
}  // namespace eng

namespace eng::assets {

// Makes the world's scene manager fill scenes from assets/scenes/<name>.json.
// A scene that fails to load is left empty: nothing of it is built, the error
// is logged, and the load reports failure.
void InstallSceneLoader(World& world);
// InstallSceneLoader, and the build list from assets/build.json; false (after
// logging why) when the build list cannot be read.
bool SetUpScenes(World& world);

// The scene file's roots, built into `scene` (created hooks run for active
// objects before it returns). On error nothing is built.
Result<std::vector<SceneObject*>> LoadSceneFile(World& world, Scene& scene, std::string_view sceneName);
Result<std::vector<SceneObject*>> LoadSceneJson(World& world, Scene& scene, const nlohmann::json& data,
                                                const std::string& displayFile);

// Writes a live tree in the template form (ids are made up for references
// inside it).
nlohmann::json SaveTree(SceneObject& root);

}  // namespace eng::assets
