/*
 * Casts a ray down from the object at each physics step and places the shadow object where it
 * hits. ShadowAlpha turns the height into transparency and FromToRotation turns the floor's normal
 * into a rotation. The renderer is looked up once in OnStarted, and its absence is reported when a
 * colour is first needed.
 */
#include "game/effects/shadow_caster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"

namespace game {

// With a fade-out distance of 0.5, a height of 0.333 counts as 0.33, the ratio is 0.66 and the
// alpha 0.34.
float ShadowAlpha(float height, float fadeoutDistance) {
    const float rounded = std::nearbyint(height * 100.0f) / 100.0f;
    const float ratio = rounded / fadeoutDistance;
    // A fade-out height of 0 means faded at once; 0 / 0 must not make the colour NaN.
    if (std::isnan(ratio)) return 0.0f;
    return 1.0f - std::clamp(ratio, 0.0f, 1.0f);
}

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    from = glm::normalize(from);
    to = glm::normalize(to);
    const float cosine = glm::dot(from, to);
    if (cosine >= 1.0f - 1e-6f) return eng::kIdentityRotation;
    if (cosine <= -1.0f + 1e-6f) {
        // Opposite: any axis at right angles will do.
        glm::vec3 axis = glm::cross(eng::kRight, from);
        // `from` lies along the right axis here, so that cross product is almost zero and can't be
        // normalised; the forward axis gives a usable one.
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(eng::kForward, from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 axis = glm::cross(from, to);
    // Normalising (1 + cos, cross) yields the half-angle quaternion without trigonometry. At 90
    // degrees the cosine is 0, so w becomes 1/√2, the cosine of 45 degrees. Near 180 degrees all
    // four parts approach zero, which is why that case is handled above.
    return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

void ShadowCaster::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("shadow", shadow);
    v.Field("mask", mask);
    v.Field("fadeoutDistance", fadeoutDistance);
    v.Field("floorMargin", floorMargin);
    v.Field("alignWithNormal", alignWithNormal);
}

void ShadowCaster::OnStarted() {
    if (eng::SceneObject* object = shadow.Get())
        shadowRenderer = object->GetComponent<eng::render::Renderer>();
}

eng::render::Renderer& ShadowCaster::ShadowRenderer() {
    eng::render::Renderer* renderer = shadowRenderer.Get();
    if (!renderer)
        throw std::logic_error("ShadowCaster on '" + Object().Name() + "': shadow has no renderer");
    return *renderer;
}

void ShadowCaster::OnPhysicsStep(float) {
    eng::SceneObject* shadowObject = shadow.Get();
    if (!shadowObject) throw std::logic_error("ShadowCaster on '" + Object().Name() + "': shadow is not set");
    const glm::vec3 origin = GetTransform().Position();
    const auto hit = eng::physics::PhysicsWorld::Of(GetWorld()).Raycast(origin, -eng::kUp, RayLength, mask);
    // Without a floor in reach the shadow keeps its last position and colour.
    if (!hit) return;
    shadowObject->GetTransform().SetPosition(hit->point + eng::kUp * floorMargin);
    // Farther than 1 unit from the floor the colour stays as last set.
    if (hit->distance <= 1.0f) {
        const float alpha = ShadowAlpha(glm::distance(origin, hit->point), fadeoutDistance);
        ShadowRenderer().SetColor(eng::Color{1.0f, 1.0f, 1.0f, alpha});
    }
    GetTransform().SetRotation(alignWithNormal ? FromToRotation(eng::kUp, hit->normal)
                                               : eng::kIdentityRotation);
}

}  // namespace game
