/*
 * Looks up the rigid body on its own object at creation and puts it to sleep, throwing if there is
 * none.
 */
#include "game/effects/sleep_rigidbody.h"

#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"

namespace game {

void SleepRigidbody::OnCreated() {
    auto* body = Object().GetComponent<eng::physics::Rigidbody>();
    if (!body)
        throw std::logic_error("SleepRigidbody on '" + Object().Name() + "': the object has no Rigidbody");
    body->Sleep();
}

}  // namespace game
