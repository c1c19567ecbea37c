/*
 * Enters the rigidbody, collider and character controller components in the app context's class
 * registry under their C++ class names; the four concrete collider shapes also pass Collider as a
 * second type argument, after Collider itself is registered.
 */
#include "engine/physics/physics_classes.h"

#include "engine/core/app_context.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace eng::physics {

void RegisterPhysicsClasses(AppContext& context) {
    ClassRegistry& r = context.Classes();
    r.RegisterComponent<Rigidbody>("Rigidbody");
    r.RegisterComponent<Collider>("Collider");
    r.RegisterComponent<BoxCollider, Collider>("BoxCollider");
    r.RegisterComponent<SphereCollider, Collider>("SphereCollider");
    r.RegisterComponent<CapsuleCollider, Collider>("CapsuleCollider");
    r.RegisterComponent<MeshCollider, Collider>("MeshCollider");
    r.RegisterComponent<CharacterController>("CharacterController");
}

}  // namespace eng::physics
