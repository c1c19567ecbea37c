#pragma once
// Templates: authored object trees (assets/templates/<Name>.json) cloned at a
// position and rotation. References inside the tree point into each clone.

#include "engine/assets/asset_error.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace eng {

class SceneObject;
class World;

class Template {
public:
    Template(std::string name, std::string path, std::string file, std::shared_ptr<const nlohmann::json> tree);

    const std::string& Name() const { return name_; }  // file stem
    const std::string& Path() const { return path_; }  // under templates/, no ".json"
    const std::string& File() const { return file_; }  // as shown in messages
    const nlohmann::json& Tree() const { return *tree_; }

private:
    std::string name_;
    std::string path_;
    std::string file_;
    std::shared_ptr<const nlohmann::json> tree_;
};

// A clone whose root sits at the world `position` and `rotation` (the
// template's own root pose is replaced; its scale stays), under `parent` when
// given. Created hooks run inside the call, parent before children. Null, with
// the error logged, when the tree does not build; nothing of it is left then.
// Without a World the parent's world is used, else World::Current().
SceneObject* Instantiate(const Template& tmpl, glm::vec3 position, glm::quat rotation,
                         SceneObject* parent = nullptr);
SceneObject* Instantiate(World& world, const Template& tmpl, glm::vec3 position, glm::quat rotation,
                         SceneObject* parent = nullptr);

// A copy of a live object tree (its described fields, names, tags, layers,
// activation, poses), at the original's local pose under `parent` (the
// original's parent when null). References into the copied tree point into
// the copy; others keep their targets.
SceneObject* CloneObject(SceneObject& original, SceneObject* parent = nullptr);

}  // namespace eng

namespace eng::assets {

// `name` is the path under templates/ without ".json". Loaded once per run.
Result<std::shared_ptr<Template>> LoadTemplateShared(std::string_view name);
// Null, with the error logged, when it does not load.
const Template* LoadTemplate(std::string_view name);

Result<SceneObject*> TryInstantiate(World& world, const Template& tmpl, glm::vec3 position, glm::quat rotation,
                                    SceneObject* parent = nullptr);

}  // namespace eng::assets
