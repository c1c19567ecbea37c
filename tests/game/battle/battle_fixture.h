#pragma once
// A world with the services the drawing phase and the battle use, a test
// data folder (soldier kinds, their templates and setup), fingers whose rays
// fall straight down onto the point (x, z) = the screen point, and helpers
// that build ground, collected items and soldiers.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/config/repositories.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "game/soldiers/soldier_setup.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_resetter.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/state/game.h"

namespace eng::ui {
class Button;
class Label;
}  // namespace eng::ui

namespace game {
class SoldierButton;
}

namespace game::test {

struct ButtonParts {
    SoldierButton* button;
    eng::ui::Button* ui;
    eng::ui::Label* text;
};

class BattleFixture : public eng::test::FrameFixture {
  protected:
    BattleFixture();

    toolbox::Id* Kind(const std::string& name);
    // A ground box of 10 x 1 x 10 centred at (x, -0.5, z) on the ground layer;
    // `territory` 0: none, 1: the enemy's, 2: the player's.
    eng::SceneObject* Ground(float x, float z, int territory);
    // A soldier of `kind` at `at`, built in code; inactive objects are not started.
    Soldier* MakeSoldier(const std::string& kind, bool enemy, glm::vec3 at, bool active = true);
    // An inactive collected item under the container, its soldier `depth` levels down.
    void Collect(const std::string& kind, int depth = 0);
    // A soldier button of `kind`, unusable, its count text hidden.
    ButtonParts MakeButton(const std::string& kind);

    std::shared_ptr<GamePhaseManager> phases = std::make_shared<GamePhaseManager>();
    std::shared_ptr<toolbox::EventBus> bus = std::make_shared<toolbox::EventBus>();
    std::shared_ptr<toolbox::Game> game = std::make_shared<toolbox::Game>();
    std::shared_ptr<UpgradableAttributes> attributes =
        std::make_shared<UpgradableAttributes>(1.0f, 2.0f, 3.0f);
    std::shared_ptr<ResourcesRepositorySetup> resources = std::make_shared<ResourcesRepositorySetup>();
    std::shared_ptr<SoldierSetup> setup = std::make_shared<SoldierSetup>();
};

}  // namespace game::test
