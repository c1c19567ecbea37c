#pragma once
// Each side has a finder layer and an attack-range layer of its own: a range
// sphere meets only the other side's finders, so the physics never pairs it
// with allies, bodies, grounds, projectiles or other spheres. The templates
// carry the player's layers; a soldier of the enemy moves its parts to the
// enemy's pair as it is created.

namespace eng::physics {
class PhysicsWorld;
}

namespace game {

inline constexpr int kAttackRangeLayer = 11;
inline constexpr int kEnemySoldierFinderLayer = 12;
inline constexpr int kEnemyAttackRangeLayer = 13;

// The finder and range layers of a side.
int FinderLayerOf(bool enemy);
int AttackRangeLayerOf(bool enemy);

// Sets the layer matrix for them (once per physics module; kept across scenes).
void UseSoldierLayers(eng::physics::PhysicsWorld& physics);

}  // namespace game
