#pragma once
// Registers the physics components with the class registry.

namespace eng {
class AppContext;
}

namespace eng::physics {

// "Rigidbody", "Collider" (abstract), "BoxCollider", "SphereCollider",
// "CapsuleCollider", "MeshCollider", "CharacterController".
void RegisterPhysicsClasses(AppContext& context);

}  // namespace eng::physics
