#pragma once
// What the end-to-end tests do with the game as a player would: click a
// named button, steer the hole, find where on the player's ground a tap
// places a soldier.

#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "game/config/constants.h"
#include "game/items/collectable_item.h"
#include "game/soldiers/soldier.h"

namespace game::test {

// Clicks the button on the object of that name; false when there is none.
inline bool Click(eng::World& world, const std::string& name) {
    eng::SceneObject* object = world.FindObjectByName(name);
    eng::ui::Button* button = object ? object->GetComponent<eng::ui::Button>() : nullptr;
    return button && button->Click();
}

inline void Steer(eng::World& world, glm::vec2 axes) {
    for (eng::ui::Joystick* stick : world.FindAll<eng::ui::Joystick>()) stick->SetAxesForTests(axes.x, axes.y);
}

// Full tilt toward the nearest item left on the plate.
inline void SteerToNearestItem(eng::World& world) {
    eng::SceneObject* hole = world.FindObjectByName("Hole");
    if (!hole) return;
    const glm::vec3 from = hole->GetTransform().Position();
    glm::vec2 best{0.0f};
    float bestDistance = std::numeric_limits<float>::max();
    for (CollectableItem* item : world.FindAll<CollectableItem>()) {
        const glm::vec3 at = item->Object().GetTransform().Position();
        const glm::vec2 to{at.x - from.x, at.z - from.z};
        const float distance = glm::length(to);
        if (at.y > -0.5f && distance > 1e-3f && distance < bestDistance) {
            bestDistance = distance;
            best = to / distance;
        }
    }
    Steer(world, best);
}

inline std::vector<Soldier*> PlayerSoldiers(eng::World& world) {
    std::vector<Soldier*> out;
    for (Soldier* soldier : world.FindAll<Soldier>())
        if (soldier->OwnerId() == OwnerIds::PlayerId) out.push_back(soldier);
    return out;
}

// Screen points of the player's ground that show clear of the drawing
// screen's buttons (and `sideMargin` pixels from the 720-wide screen's
// sides), from the front row back, so that no tap's ray passes over a
// soldier already standing.
inline std::vector<glm::vec2> PlayerGroundSpots(const eng::render::Camera& camera, float sideMargin) {
    std::vector<glm::vec2> spots;
    for (float z = 37.0f; z >= 25.0f; z -= 1.0f)
        for (float x = -11.0f; x <= 11.0f; x += 1.0f) {
            const glm::vec3 screen = camera.WorldToScreenPoint({x, 0.02f, z});
            if (screen.z > 0.0f && screen.x > sideMargin && screen.x < 720.0f - sideMargin && screen.y > 360.0f &&
                screen.y < 1160.0f)
                spots.emplace_back(screen.x, screen.y);
        }
    return spots;
}

}  // namespace game::test
