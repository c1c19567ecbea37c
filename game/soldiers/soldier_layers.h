#pragma once
// The attack-range spheres lie in a layer of their own that meets only the
// soldier finders: a range sphere looks for finders alone, so the physics
// never pairs it with bodies, grounds, projectiles or other spheres.

namespace eng::physics {
class PhysicsWorld;
}

namespace game {

inline constexpr int kAttackRangeLayer = 11;

// Sets the layer matrix for it (once per physics module; kept across scenes).
void UseSoldierLayers(eng::physics::PhysicsWorld& physics);

}  // namespace game
