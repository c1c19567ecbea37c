#pragma once
// The combat unit of the attack phase. Placed soldiers wait for the Attack
// phase; then they watch their own death, count down their attack timer,
// keep their opponents in range, their attack target and their move target
// up to date, walk and turn towards them, and cheer when the battle ends
// while they still stand. Subclasses start their own attack loops.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/handle.h"
#include "engine/rx/observable.h"
#include "engine/rx/reactive_collection.h"
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"
#include "game/soldiers/damageable.h"

namespace eng {
class SceneObject;
class Template;
namespace anim {
class Animator;
}
namespace physics {
class Collider;
class Rigidbody;
class SphereCollider;
}  // namespace physics
}  // namespace eng
namespace toolbox {
class Id;
}

namespace game {

class GamePhaseManager;
class PlayerMoney;
class SoldierSetup;
class IOpponentLookup;

class Soldier : public eng::Component, public IDamageable {
  public:
    using SoldierRef = eng::Handle<Soldier>;

    // Authored.
    SoldierSetup* Setup = nullptr;
    toolbox::Id* id = nullptr;
    eng::Handle<eng::SceneObject> targetedTransform;
    eng::Handle<eng::physics::SphereCollider> drawCollider;
    eng::Handle<eng::physics::SphereCollider> attackCollider;
    eng::Handle<eng::physics::Rigidbody> _rigidbody;
    const eng::Template* MoneyFloatingText = nullptr;
    eng::Handle<eng::SceneObject> shadowCaster;
    bool isEnemy = false;
    eng::Handle<eng::anim::Animator> Animator;

    // State; the soldier owns these, others observe or set them.
    eng::rx::ReactiveProperty<SoldierRef> MoveTarget{SoldierRef()};
    eng::rx::ReactiveProperty<SoldierRef> AttackTarget{SoldierRef()};
    eng::rx::ReactiveCollection<SoldierRef> OpponentsInAttackRange;
    eng::rx::ReactiveProperty<float> AttackTimer{0.0f};
    eng::rx::ReactiveProperty<bool> CanAttack{false};
    eng::rx::ReactiveProperty<bool> AttackFramePlayed{false};
    eng::rx::ReactiveProperty<bool> MoveAnimationLocked{false};
    eng::rx::ReactiveProperty<bool> CanMove{true};

    // The soldier's kind. Hides the component's creation counter on purpose:
    // a soldier's id is its kind; `Component::Id()` still gives the counter.
    toolbox::Id* Id() const { return id; }
    eng::SceneObject* TargetedTransform() const { return targetedTransform.Get(); }
    std::uint32_t OwnerId() const { return ownerId_; }
    // Null until the soldier has started.
    const eng::rx::ReactiveProperty<float>* CurrentHealth() const { return currentHealth_.get(); }
    bool IsDead() const { return dead_; }

    void TakeDamage(float amount) override;
    eng::rx::Subject<eng::rx::Unit>& OnHit() override { return onHit_; }
    // A new stream on every read: one value when the health is first at or
    // below 0, then completion; at once when read after that. Read before
    // the soldier started, it waits for the health to exist.
    eng::rx::Observable<eng::rx::Unit> OnDeath() override;

    void ActivateDrawCollider(bool on);
    void ActivateAttackCollider(bool on);

    void Describe(eng::FieldVisitor& v) override;

  protected:
    void SetOwnerId(std::uint32_t ownerId) { ownerId_ = ownerId; }
    void LockMoving(float lockDuration);
    virtual void CustomOnAttackStarted() {}

    // The attack loop both kinds of fighter share: every frame until the
    // battle ends or this soldier dies, when it may attack and has a target,
    // `startAnimation` starts the attack clip, the cooldown and move lock
    // begin, and `hit` runs at the clip's hit frame if a target is there then.
    void RunAttackLoop(std::function<void()> startAnimation, std::function<void()> hit);

    // Ends at this soldier's death (and with its object).
    eng::Lifetime& UntilDeath() { return *untilDeath_; }
    // Ends with the soldier's object, not with deactivation or death.
    eng::Lifetime& ObjectLifetime();
    eng::anim::Animator* GetAnimator() const { return Animator.Get(); }
    const SoldierSetup& RequireSetup() const;

    void OnCreated() override;
    void OnStarted() override;

  private:
    // Moves an enemy's finders and attack range to the enemy's layers.
    void UseSideLayers();
    void StartAttackPhase();
    void ContinueAttackPhase();

    void ObserveDeath();
    void HandleDeath();
    void HandleCanAttack();
    void DecreaseAttackTimer();
    void PlayVictoryAnimation();
    void DisableAllColliders();
    void ShowMoneyEarned();

    Soldier* ChooseNewMoveTarget();
    void ObserveMoveTarget();
    void MoveTowardsTarget();
    void HandleOpponentInAttackRange();
    void ChooseAttackTarget();
    void ObserveAttackTarget();
    void LookAtAttackTarget();

    bool IsOpponent(const Soldier* other) const;
    // Adds `opponent` to the range set and watches its death.
    void AddOpponentInRange(Soldier& opponent);
    static Soldier* SoldierBehind(eng::physics::Collider& collider);
    IOpponentLookup* FindOpponentLookup();
    void SetRun(bool run);

    std::uint32_t ownerId_ = 0;
    void* lookupHolder_ = nullptr;  // the world's keeper of its arena, found once
    std::unique_ptr<eng::rx::ReactiveProperty<float>> currentHealth_;
    eng::rx::Subject<eng::rx::Unit> healthCreated_;
    eng::rx::Subject<eng::rx::Unit> onHit_;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    std::shared_ptr<PlayerMoney> playerMoney;
    std::shared_ptr<eng::Lifetime> untilDeath_ = std::make_shared<eng::Lifetime>();
    std::shared_ptr<eng::SerialDisposable> attackTargetWait_ = std::make_shared<eng::SerialDisposable>();
    std::shared_ptr<eng::SerialDisposable> attackTargetDeathWatch_ =
        std::make_shared<eng::SerialDisposable>();
    double squaredMoveUntilDistance = 0.0;
    float moveSpeed = 0.0f;
    bool dead_ = false;
    bool deathWatched_ = false;  // the attack began: a death is handled from now on
};

}  // namespace game
