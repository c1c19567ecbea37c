/*
 * Builds the game's services from the configuration asset and the save, in two steps. The first
 * needs no scene and registers money, upgrades, phases and the authored tables. The second needs a
 * running world: it checks the level count against the build list, registers the level services
 * and subscribes the save rule. From then on a completed level load raises SaveEvent, whose
 * handler reads the current values from the services and writes them under the keys that start-up
 * loads.
 */
#include "game/config/app_config.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/assets/asset_files.h"
#include "engine/assets/fields.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/task/frame_awaits.h"
#include "game/config/repositories.h"
#include "game/config/save_store.h"
#include "game/levels/player_level.h"
#include "game/levels/scene_management.h"
#include "game/levels/vorla_scene_based_game_levels.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_resetter.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/levels/index_provider.h"
#include "toolbox/state/game.h"

namespace game {
namespace {

using toolbox::ServiceLocator;

// A level that is not a number would stick for good (NaN never compares).
float LoadLevel(eng::save::ISaveStore& store, const char* key) {
    // A missing key gives 0. Infinities are turned away along with NaN, and only the returned
    // value is replaced: the stored entry stays as it is until the next save.
    const float value = store.LoadFloat(key, 0.0f);
    if (std::isfinite(value)) return value;
    eng::log::Warning("save: \"{}\" holds {}, not a finite level; it loads as 0", key, value);
    return 0.0f;
}

// Where the configuration came from, for messages.
std::string FileOf(const eng::DataAsset& asset) {
    // The asset path "AppConfig" becomes "resources/AppConfig.json" before it is made displayable.
    return eng::assets::DisplayPath(eng::assets::AssetPath("resources/" + asset.Path() + ".json"));
}

eng::task::Task<void> WaitForLevelScene(eng::World& world) {
    // The condition keeps a reference to the world, so the world must outlive the wait. The active
    // scene's name is read afresh at each test.
    co_await eng::task::WaitUntil([&world] { return AppConfig::IsLevelSceneName(world.Scenes().ActiveSceneName()); },
                                  &world);
}

}  // namespace

void AppConfig::Describe(eng::FieldVisitor& v) {
    toolbox::AppConfig::Describe(v);
    v.Field("SkillCurves", SkillCurves);
    v.Field("ResourcesRepositorySetup", ResourcesRepositorySetup);
    v.Field("maxCircularIndexCount", maxCircularIndexCount);
    v.Field("ColorSetup", ColorSetup);
}

// The match may be anywhere in the name: "Level01" passes and "EmptyScene" does not, but a menu
// scene called "LevelMenu" would pass too and end the start-up wait.
bool AppConfig::IsLevelSceneName(const std::string& name) { return name.find("Level") != std::string::npos; }

eng::task::Task<void> AppConfig::CustomConfigureAfterAssembliesLoaded() {
    // Checked before the first AddService, so a missing asset stops the step with none of its
    // services registered.
    if (!SkillCurves) throw std::runtime_error(FileOf(*this) + ": SkillCurves: not set");
    eng::save::ISaveStore& store = SaveStore();
    // An int cannot hold NaN, so money needs no LoadLevel; a new save starts at 0.
    const int money = store.LoadInt(Money, 0);
    ServiceLocator::AddService<PlayerMoney>(std::make_shared<PlayerMoney>(money));
    ServiceLocator::AddService<UpgradableAttributeCurves>(SkillCurves);
    const float holeSpeed = LoadLevel(store, SaveKeys::HoleSpeedLevel);
    const float holeSize = LoadLevel(store, SaveKeys::HoleSizeLevel);
    const float collectTime = LoadLevel(store, SaveKeys::CollectPhaseTimeLevel);
    ServiceLocator::AddService<UpgradableAttributes>(
        std::make_shared<UpgradableAttributes>(holeSpeed, holeSize, collectTime));
    ServiceLocator::AddService<GamePhaseManager>(std::make_shared<GamePhaseManager>());
    ServiceLocator::AddService<UpgradeResetter>(std::make_shared<UpgradeResetter>());
    ServiceLocator::AddService<ResourcesRepository>(std::make_shared<ResourcesRepository>(ResourcesRepositorySetup));
    ServiceLocator::AddService<ColorRepository>(std::make_shared<ColorRepository>(ColorSetup));
    // Nothing here waits, so this is a plain function and not a coroutine: the work is done, and
    // any exception thrown, before the caller gets a task.
    return eng::task::CompletedTask();
}

eng::task::Task<void> AppConfig::CustomConfigureAfterSceneLoaded() {
    eng::World* world = eng::World::Current();
    if (!world) throw std::logic_error("AppConfig: no world is running");

    const int count = maxCircularIndexCount;
    // The provider divides by the count, and every index it gives must be a
    // level scene of the build list (index 0 is not a level).
    const int levelScenes = static_cast<int>(world->Scenes().GetBuildList().scenes.size()) - 1;
    // Four scenes in the build list give levelScenes 3, so counts 1 to 3 pass. An empty list gives
    // -1, and then no count passes.
    if (count < 1 || count > levelScenes) {
        throw std::runtime_error(FileOf(*this) + ": maxCircularIndexCount: must be between 1 and " +
                                 std::to_string(levelScenes < 1 ? 1 : levelScenes) +
                                 " (the level scenes after index 0 in the build list), got " + std::to_string(count));
    }
    eng::save::ISaveStore& store = SaveStore();
    int index = store.LoadInt(LevelIndex, 1);
    if (index < 1) {
        // The provider's remainder keeps the sign, so this would start at index
        // 0 (not a level) or at one that does not exist, for good.
        eng::log::Warning("save: \"LevelIndex\" holds {}, below the first level; it loads as 1", index);
        index = 1;
    }
    // The second bound is one past the last level: a count of 3 passes 1 and 4 for levels 1 to 3.
    // Only the lower side of the saved index was corrected above; a larger one goes in unchanged.
    auto provider = std::make_shared<toolbox::CircularIndexProvider>(1, count + 1, index);
    ServiceLocator::AddService<VorlaSceneBasedGameLevels>(std::make_shared<VorlaSceneBasedGameLevels>(provider));
    ServiceLocator::AddService<SceneManagement>(std::make_shared<SceneManagement>());
    ServiceLocator::AddService<PlayerLevel>(std::make_shared<PlayerLevel>());

    toolbox::EventBus& bus = toolbox::RequireEventBus();
    // Both rules live for the run: the subscriptions are never ended.
    bus.AsObservable<SaveEvent>().Subscribe([](const SaveEvent&) {
        // Read everything first: a missing service then writes nothing at all.
        const int money = ServiceLocator::RequireService<PlayerMoney>()->CurrentMoney();
        // The services are looked up at each save and not captured, so the handler uses whatever
        // is registered at that moment.
        const int levelIndex =
            ServiceLocator::RequireService<VorlaSceneBasedGameLevels>()->CurrentSceneIndex();
        auto attributes = ServiceLocator::RequireService<UpgradableAttributes>();
        eng::save::ISaveStore& save = SaveStore();
        // The five keys always travel together: one transaction.
        eng::save::SaveBatch batch(save);
        // Money and LevelIndex are this class's own constants and spell the same strings as those
        // in SaveKeys. Changing one set alone would make code using the other miss the saved
        // value.
        save.SaveInt(Money, money);
        save.SaveInt(LevelIndex, levelIndex);
        save.SaveFloat(SaveKeys::HoleSpeedLevel, attributes->HoleSpeedLevel());
        save.SaveFloat(SaveKeys::HoleSizeLevel, attributes->HoleSizeLevel());
        save.SaveFloat(SaveKeys::CollectPhaseTimeLevel, attributes->CollectPhaseTimeLevel());
    });
    // Subscribed after the SaveEvent handler, so a save raised from here already finds its writer.
    ServiceLocator::RequireService<toolbox::Game>()->ObserveState().Subscribe(
        [](const toolbox::GameState& state) {
            if (state == toolbox::GameState::LevelLoadingComplete)
                toolbox::RequireEventBus().Raise(SaveEvent());
        });
    return WaitForLevelScene(*world);
}

}  // namespace game
