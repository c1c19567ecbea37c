#pragma once
// A soldier that launches a projectile at its attack target, straight or on
// a ballistic arc, as its projectile template says.

#include <utility>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "game/soldiers/soldier.h"

namespace eng {
class SceneObject;
class Template;
class Transform;
}  // namespace eng

namespace game {

class Projectile;

class ProjectileShooter : public Soldier {
  public:
    const eng::Template* projectilePrefab = nullptr;
    eng::Handle<eng::SceneObject> shootTransform;
    bool useThrowParameter = false;

    void Describe(eng::FieldVisitor& v) override;

    // The launch direction and speed of a shot at the current attack target.
    std::pair<glm::vec3, float> ComputeShooting();

  protected:
    void CustomOnAttackStarted() override;

  private:
    void Attack();
    Projectile* SpawnProjectile(glm::vec3 direction, float speed);
    void ObserveProjectileTrigger(Projectile& projectile, eng::Transform& projectileTransform);
    // The template's settings, read from a copy that is never activated.
    const Projectile* PrefabSettings();
    glm::vec3 LaunchPoint();

    eng::Handle<Projectile> prefabSettings_;
};

}  // namespace game
