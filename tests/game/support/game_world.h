#pragma once
// A whole game for a test: a fresh application context with the game's
// classes, a world over the real assets (or a test data folder), a memory
// save store in place of the save file, and the start-up hooks attached.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/save/memory_store.h"
#include "tests/support/unobserved_failures.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game_state.h"

namespace game::test {

inline constexpr float kDt = 1.0f / 60.0f;

class GameWorld {
public:
    // `assetsRoot` empty: the game's assets (HA_ASSETS).
    explicit GameWorld(eng::save::Rows saved = {}, std::string assetsRoot = {});
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Hooks run in the order added, around the game's own.
    void AddStartupHook(eng::StartupStage stage, std::function<void()> fn) { world_->AddStartupHook(stage, std::move(fn)); }
    bool Boot();
    void Step(int frames = 1, float dt = kDt);
    bool StepUntil(const std::function<bool()>& pred, int maxFrames = 600);
    // Boots and steps until the first MainMenu.
    bool BootToMenu();

    eng::World& world() { return *world_; }
    eng::save::MemorySaveStore& store() { return *store_; }
    std::int64_t frame() const { return world_->GetTime().FrameCount(); }
    // Every state the game went through since boot, in order.
    const std::vector<toolbox::GameState>& states() const { return states_; }
    const std::vector<std::string>& failures() const { return failures_.Messages(); }

    template <class T>
    std::shared_ptr<T> Service() {
        return toolbox::ServiceLocator::GetService<T>();
    }

private:
    std::unique_ptr<eng::save::MemorySaveStore> store_;
    std::unique_ptr<eng::World> world_;
    std::vector<toolbox::GameState> states_;
    eng::test::UnobservedFailures failures_;
    eng::DisposablePtr stateSubscription_;
};

// A data asset or record of class T with fields from JSON (asserts they load).
template <class T>
void LoadFields(T& object, const nlohmann::json& data);

}  // namespace game::test

#include "engine/assets/field_io.h"
#include <gtest/gtest.h>

namespace game::test {
template <class T>
void LoadFields(T& object, const nlohmann::json& data) {
    eng::assets::LoadContext ctx("test");
    ASSERT_TRUE(eng::assets::LoadObjectFields(object, data, ctx)) << data.dump();
}
}  // namespace game::test
