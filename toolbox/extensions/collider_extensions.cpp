#include "toolbox/extensions/collider_extensions.h"

#include "engine/physics/collider.h"
#include "engine/random/random.h"

namespace toolbox::ColliderExtensions {

glm::vec3 RandomPoint(const eng::physics::BoxCollider& collider) {
    const eng::physics::Bounds bounds = collider.WorldBounds();
    eng::Random& random = eng::SharedRandom();
    // Separate statements: the draws must come in x, y, z order.
    const float x = random.Range(bounds.min.x, bounds.max.x);
    const float y = random.Range(bounds.min.y, bounds.max.y);
    const float z = random.Range(bounds.min.z, bounds.max.z);
    return {x, y, z};
}

}  // namespace toolbox::ColliderExtensions
