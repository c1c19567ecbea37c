#pragma once
// The game's configuration asset ("AppConfig" in the resources) and its two
// start-up steps: the services that need no scene, from the saved money and
// upgrade levels; then, once the first scene is there, the level sequence
// and its companions, the save rule, and a wait for a level scene.

#include <memory>

#include "toolbox/config/app_config.h"

namespace game {

class UpgradableAttributeCurves;
class ResourcesRepositorySetup;
class ColorSetup;

class AppConfig : public toolbox::AppConfig {
public:
    std::shared_ptr<UpgradableAttributeCurves> SkillCurves;
    std::shared_ptr<game::ResourcesRepositorySetup> ResourcesRepositorySetup;
    int maxCircularIndexCount = 0;
    std::shared_ptr<game::ColorSetup> ColorSetup;

    void Describe(eng::FieldVisitor& v) override;

    // True when `name` is a level scene's name: it holds "Level", case-sensitive.
    static bool IsLevelSceneName(const std::string& name);

protected:
    eng::task::Task<void> CustomConfigureAfterAssembliesLoaded() override;
    eng::task::Task<void> CustomConfigureAfterSceneLoaded() override;

private:
    static constexpr const char* LevelIndex = "LevelIndex";
    static constexpr const char* Money = "Money";
};

}  // namespace game
