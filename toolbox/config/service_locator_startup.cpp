// The two start-up hooks of the service registry.

#include <filesystem>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "toolbox/config/app_config.h"
#include "toolbox/config/service_locator.h"

namespace toolbox {
namespace {

constexpr const char* kConfigName = "AppConfig";

std::shared_ptr<AppConfig> LoadConfig() {
    // No asset at all is an expected set-up (a blank configuration);
    // one that is there but does not load is an authoring error.
    std::error_code ignored;
    const std::filesystem::path file = eng::assets::AssetPath(std::string("resources/") + kConfigName + ".json");
    if (std::filesystem::exists(file, ignored)) {
        auto loaded = eng::assets::TryLoadShared<AppConfig>(kConfigName);
        if (loaded && loaded.Value()) return loaded.Value();
        if (!loaded)
            eng::log::Error("{}; starting with a blank configuration", loaded.Error().Text());
        else
            eng::log::Error("{}: not an AppConfig; starting with a blank configuration",
                            eng::assets::DisplayPath(file));
    }
    return eng::assets::CreateBlank<AppConfig>(kConfigName);
}

}  // namespace

void ServiceLocator::AttachStartupHooks(eng::World& world) {
    world.AddStartupHook(eng::StartupStage::BeforeFirstScene, [] { ConfigureAfterAssembliesLoaded(); });
    world.AddStartupHook(eng::StartupStage::AfterFirstScene, [] { ConfigureAfterSceneLoaded(); });
}

void ServiceLocator::ConfigureAfterAssembliesLoaded() {
    // The toolbox's classes must be known before the configuration loads.
    RegisterConfigClasses(eng::AppContext::Get());
    Config() = LoadConfig();
    Config()->ConfigureAfterAssembliesLoaded();
}

void ServiceLocator::ConfigureAfterSceneLoaded() {
    if (!Config()) throw std::logic_error("ServiceLocator: the configuration was never loaded");
    Config()->ConfigureAfterSceneLoaded();
}

}  // namespace toolbox
