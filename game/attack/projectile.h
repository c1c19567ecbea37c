#pragma once
// A launched shot. It turns along its velocity every frame and is destroyed
// MaxLifeTime after it starts; its shooter follows its trigger contacts.

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Template;
namespace physics {
class Collider;
class Rigidbody;
}  // namespace physics
namespace render {
class Renderer;
}
}  // namespace eng

namespace game {

class Projectile : public eng::Component {
  public:
    // The material colour property that side colouring writes.
    static constexpr std::string_view ColorProperty = "_Color";

    eng::Handle<eng::physics::Collider> Collider;
    eng::Handle<eng::physics::Rigidbody> Rigidbody;
    const eng::Template* HitParticle = nullptr;
    float DestroyAfterHitDelay = 0.0f;
    float MaxLifeTime = 0.0f;
    bool UseParabolicShooting = false;
    float ProjectileSpeed = 0.0f;
    bool UseDirection1 = false;
    bool ApplyAreaDamage = false;
    float Radius = 0.0f;
    float Force = 0.0f;

    // The side that launched it; set by the shooter before the projectile starts.
    std::uint32_t OwnerId = 0;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void OnFrame(float dt) override;

    bool changeColor = false;
    eng::Handle<eng::render::Renderer> renderer;
};

}  // namespace game
