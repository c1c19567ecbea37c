/*
 * Runs one soldier through a battle: layers and side on creation, health and phase subscriptions
 * on start, then targeting, moving and attacking from the attack phase until death or victory. The
 * behaviours meet through shared reactive values: range triggers fill OpponentsInAttackRange,
 * AttackTarget is drawn from it, the timer raises CanAttack, and the attack loop spends it and
 * locks movement. Subscriptions that must stop at death go to UntilDeath(), while those that may
 * outlast it, such as the sinking, go to ObjectLifetime(). Health exists only after OnStarted, so
 * damage and death watching both allow for its absence.
 */
#include "game/soldiers/soldier.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/render/effects.h"
#include "engine/rx/frame_sources.h"
#include "engine/tween/tween.h"
#include "game/config/constants.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/color_applier.h"
#include "game/soldiers/opponent_lookup.h"
#include "game/soldiers/soldier_finder.h"
#include "game/soldiers/soldier_layers.h"
#include "game/soldiers/soldier_setup.h"
#include "game/upgrades/player_money.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/extensions/sequence_extensions.h"
#include "toolbox/identifiers/id.h"

namespace game {
namespace {

using eng::rx::Unit;

// The fallen soldier lies for 2.5 seconds and then sinks for 2, so its object is destroyed about
// 4.5 seconds after death.
constexpr float kSinkDelay = 2.5f;
constexpr float kSinkDuration = 2.0f;
constexpr float kSinkHeight = -2.0f;
constexpr float kMoneyPopupHeight = 2.0f;

// Tests only that the handle still leads to a soldier. One that has died but not yet been
// destroyed still counts as present, so deaths have to be followed through OnDeath.
bool Present(const Soldier::SoldierRef& soldier) {
    return soldier.Get() != nullptr;
}

}  // namespace

// Pass a soldier's own side to get the layer its finder lies on, and the opposite side to get the
// layer it searches for opponents.
int FinderLayerOf(bool enemy) {
    return enemy ? kEnemySoldierFinderLayer : Layers::SoldierFinder;
}

int AttackRangeLayerOf(bool enemy) {
    return enemy ? kEnemyAttackRangeLayer : kAttackRangeLayer;
}

// Leaves each side's attack range just one layer to meet, the finder layer of the other side, by
// ignoring the rest of the 32. Every soldier calls this as it is created, so the pair of enemy
// range and Default serves as the mark that the loop has already run in this physics world.
void UseSoldierLayers(eng::physics::PhysicsWorld& physics) {
    if (physics.GetIgnoreLayerCollision(kEnemyAttackRangeLayer, Layers::Default)) return;
    for (bool enemy : {false, true})
        for (int layer = 0; layer < 32; ++layer)
            if (layer != FinderLayerOf(!enemy)) physics.IgnoreLayerCollision(AttackRangeLayerOf(enemy), layer);
}

// Moves an enemy's finder and attack range from the player's layers to the enemy ones. The
// GetSoldier check leaves alone a finder below this object that belongs to another soldier.
void Soldier::UseSideLayers() {
    if (!isEnemy) return;
    // Only parts on the player's layers move: a part authored elsewhere keeps its layer.
    for (SoldierFinder* finder : Object().GetComponentsInChildren<SoldierFinder>(true))
        if (finder->GetSoldier() == this && finder->Object().Layer() == Layers::SoldierFinder)
            finder->Object().SetLayer(kEnemySoldierFinderLayer);
    if (auto* range = attackCollider.Get(); range && range->Object().Layer() == kAttackRangeLayer)
        range->Object().SetLayer(kEnemyAttackRangeLayer);
}

void Soldier::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("Setup", Setup);
    // "id" names the component itself in authored data, so the kind goes under its property's name.
    v.Field("Id", id);
    v.Field("targetedTransform", targetedTransform);
    v.Field("drawCollider", drawCollider);
    v.Field("attackCollider", attackCollider);
    v.Field("_rigidbody", _rigidbody);
    v.Field("MoneyFloatingText", MoneyFloatingText);
    v.Field("shadowCaster", shadowCaster);
    v.Field("isEnemy", isEnemy);
    v.Field("Animator", Animator);
}

// Gives a missing Setup an error that names the object. A soldier with an animator reaches this in
// OnCreated, one without at the latest in OnStarted, where its health is made.
const SoldierSetup& Soldier::RequireSetup() const {
    if (!Setup) throw std::logic_error("Soldier on '" + Object().Name() + "': Setup is not set");
    return *Setup;
}

eng::Lifetime& Soldier::ObjectLifetime() {
    return GetLifetime();
}

void Soldier::OnCreated() {
    UseSoldierLayers(eng::physics::PhysicsWorld::Of(GetWorld()));
    // Whatever ends at death also ends if the soldier goes before dying.
    GetLifetime().Add(untilDeath_);
    GetLifetime().Add(attackTargetWait_);
    GetLifetime().Add(attackTargetDeathWatch_);

    // IsOpponent and the arena tell the sides apart by this id, so isEnemy must hold its final
    // value before the soldier is created. The layers and colours below are taken from the same
    // flag.
    SetOwnerId(isEnemy ? OwnerIds::EnemyId : OwnerIds::PlayerId);
    UseSideLayers();
    // The multiplier is the number of attacks per second: a cooldown of 0.5 gives 2, a cooldown of
    // 2 gives 0.5. The cooldown therefore has to be above zero.
    if (eng::anim::Animator* animator = GetAnimator())
        animator->SetFloat("AttackMultiplier", 1.0f / RequireSetup().AttackCooldown);
    if (ColorApplier* colors = Object().GetComponent<ColorApplier>()) colors->ApplyColors(isEnemy);
}

void Soldier::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    playerMoney = toolbox::ServiceLocator::RequireService<PlayerMoney>();
    currentHealth_ = std::make_unique<eng::rx::ReactiveProperty<float>>(RequireSetup().MaxHealth);
    // The soldier's own death handling is the first observer of its health,
    // so whoever else hears of the death (the battle's end and the save of a
    // win among them) finds the colliders off and the bounty paid.
    auto ownDeath = currentHealth_->AsObservable()
                        .First([](const float& health) { return health <= 0.0f; })
                        .Subscribe([this](const float&) {
                            // Before the attack phase a fatal hit is only recorded in the health.
                            // This subscription is then used up, and ObserveDeath does the
                            // handling when the phase arrives.
                            if (deathWatched_) HandleDeath();
                        });
    eng::AddTo(std::move(ownDeath), ObjectLifetime());
    // Sent only after the soldier's own death subscription is in place, because watchers that
    // called OnDeath too early subscribe to the health from within this call and must come second.
    healthCreated_.OnNext(Unit{});

    auto attack = gamePhaseManager->ObservePhase()
                      .First([](Phase phase) { return phase == Phase::Attack; })
                      .Subscribe([this](Phase) { StartAttackPhase(); });
    eng::AddTo(std::move(attack), ObjectLifetime());
}

// Each subscriber gets its own chain on the health. The observable holds a handle instead of the
// soldier, so it may be kept after the soldier is gone; subscribing then emits nothing. If the
// soldier exists but has not started, the subscription first waits for healthCreated_.
eng::rx::Observable<Unit> Soldier::OnDeath() {
    eng::Handle<Soldier> self(this);
    return eng::rx::Observable<Unit>([self](eng::rx::Observer<Unit> o) -> eng::DisposablePtr {
        Soldier* soldier = self.Get();
        if (!soldier) return eng::EmptyDisposable();
        auto died = [](const float& health) { return health <= 0.0f; };
        auto toUnit = [](const float&) { return Unit{}; };
        if (soldier->currentHealth_)
            return soldier->currentHealth_->AsObservable().First(died).Select(toUnit).Subscribe(std::move(o));
        // Not started yet: follow the health once it exists.
        auto later = std::make_shared<eng::SerialDisposable>();
        auto created = soldier->healthCreated_.AsObservable().First().Subscribe(
            [self, later, o, died, toUnit](const Unit&) {
                if (Soldier* s = self.Get())
                    later->Set(s->currentHealth_->AsObservable().First(died).Select(toUnit).Subscribe(o));
            });
        // The caller gets one disposable for both stages: it cancels the wait for the health, or
        // the health watch put into `later` once that wait is over.
        auto both = std::make_shared<eng::CompositeDisposable>();
        both->Add(created);
        both->Add(later);
        return both;
    });
}

// The health is not clamped: 10 health and a hit of 15 leave -5, which is why deaths are tested
// with <= 0. Hits after that return early, so they neither change the health nor count in onHit_.
void Soldier::TakeDamage(float amount) {
    if (!currentHealth_) {
        eng::log::Warning("Soldier on '{}' took damage before it started; ignored", Object().Name());
        return;
    }
    const float health = currentHealth_->Value();
    if (health <= 0.0f) return;
    // The health changes before the hit is announced, so on a killing blow in the attack phase
    // HandleDeath has already run when observers of onHit_ hear of it.
    currentHealth_->SetValue(health - amount);
    onHit_.OnNext(Unit{});
}

void Soldier::ActivateDrawCollider(bool on) {
    if (auto* collider = drawCollider.Get()) collider->SetEnabled(on);
}

void Soldier::ActivateAttackCollider(bool on) {
    auto* collider = attackCollider.Get();
    if (!collider) return;
    if (on) {
        // Its entries are followed from the next frame on; listened to before
        // it joins the world, its pairs are filed once, as it joins.
        collider->Listen();
        // Same radius as the sphere query in HandleOpponentInAttackRange, so the opponents found
        // at the start and those entering later are measured alike.
        collider->SetRadius(RequireSetup().AttackRadius);
    }
    collider->SetEnabled(on);
}

// Two flags are held for the same time: CanMove stops the body in the physics step,
// MoveAnimationLocked stops the run animation. The release is tied to the object's lifetime, since
// its callback uses this soldier.
void Soldier::LockMoving(float lockDuration) {
    CanMove.SetValue(false);
    MoveAnimationLocked.SetValue(true);
    auto release = GetWorld().GetScheduler().DelaySeconds(static_cast<double>(lockDuration), [this] {
        CanMove.SetValue(true);
        MoveAnimationLocked.SetValue(false);
    });
    eng::AddTo(std::move(release), ObjectLifetime());
}

// --- Attack-phase start ---------------------------------------------------

void Soldier::StartAttackPhase() {
    ActivateDrawCollider(false);
    ActivateAttackCollider(true);
    ObserveDeath();
    HandleCanAttack();
    // Targets are picked a frame later, after the other soldiers have heard the same phase change
    // and the attack collider has been switched on.
    auto next = GetWorld().GetScheduler().DelayFrames(1, [this] { ContinueAttackPhase(); });
    eng::AddTo(std::move(next), UntilDeath());
}

void Soldier::ContinueAttackPhase() {
    MoveTarget.SetValue(SoldierRef(ChooseNewMoveTarget()));
    ObserveMoveTarget();
    MoveTowardsTarget();

    // The opponents already in range must be gathered before an attack target is chosen. Otherwise
    // the choice would find an empty list and fall back to waiting for a new arrival.
    HandleOpponentInAttackRange();
    ChooseAttackTarget();
    ObserveAttackTarget();
    LookAtAttackTarget();

    CustomOnAttackStarted();
    DecreaseAttackTimer();
    PlayVictoryAnimation();
}

// Turns the timer into permission to attack: at zero or below CanAttack goes up, and the attack
// loop takes it down again when it strikes. The dead_ check keeps a late timer change from arming
// a dead soldier.
void Soldier::HandleCanAttack() {
    auto sub = AttackTimer.Subscribe([this](const float& timer) {
        if (timer <= 0.0f && !dead_) CanAttack.SetValue(true);
    });
    eng::AddTo(std::move(sub), UntilDeath());
}

// Counts down by the frame time and goes on below zero while there is nobody to strike. From a
// cooldown of 1 with frames of 0.25 seconds, the fourth frame reaches 0 and the soldier is ready.
void Soldier::DecreaseAttackTimer() {
    auto sub = eng::rx::EveryFrame(&GetWorld()).Subscribe([this](const float& dt) {
        AttackTimer.SetValue(AttackTimer.Value() - dt);
    });
    eng::AddTo(std::move(sub), UntilDeath());
}

// Looks every frame for both a raised CanAttack and a present target, then starts the animation
// and leaves the hit to AttackFramePlayed. The caller supplies both actions. The loop ends with
// the attack phase or with the soldier's death, whichever comes first, and does not begin at all
// once the phase is AttackEnded.
void Soldier::RunAttackLoop(std::function<void()> startAnimation, std::function<void()> hit) {
    auto phases = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    if (phases->CurrentPhase() == Phase::AttackEnded) return;
    auto loop = std::make_shared<eng::CompositeDisposable>();
    eng::AddTo(loop, UntilDeath());
    loop->Add(phases->ObservePhase().Subscribe([loop](const Phase& phase) {
        if (phase == Phase::AttackEnded) loop->Dispose();
    }));
    loop->Add(eng::rx::EveryFrame(&GetWorld()).Subscribe([this, startAnimation, hit](const float&) {
        if (!CanAttack.Value() || !Present(AttackTarget.Value())) return;
        if (eng::anim::Animator* animator = GetAnimator())
            if (animator->GetBool("run")) animator->SetBool("run", false);
        startAnimation();
        const float cooldown = RequireSetup().AttackCooldown;
        // CanAttack goes down before the timer is refilled, so the next frame cannot start a
        // second attack. With a cooldown of 1.5 the soldier neither strikes nor walks for 1.5
        // seconds.
        CanAttack.SetValue(false);
        AttackTimer.SetValue(cooldown);
        LockMoving(cooldown);
        // The hit waits for its frame even when the battle ends meanwhile.
        auto frame = AttackFramePlayed.AsObservable()
                         .First([](const bool& played) { return played; })
                         .Subscribe([this, hit](const bool&) {
                             // The target is read anew because it may have changed or been
                             // destroyed since the animation began. The flag is lowered even
                             // without a hit, so the next attack waits for its own frame instead
                             // of finding this one still raised.
                             if (Present(AttackTarget.Value())) hit();
                             AttackFramePlayed.SetValue(false);
                         });
        eng::AddTo(std::move(frame), UntilDeath());
    }));
}

// --- Death and victory -------------------------------------------------------

void Soldier::ObserveDeath() {
    // The handling subscribed when the health was made; from the attack on it
    // acts, at once for a soldier that is already dead.
    deathWatched_ = true;
    // The health subscription fires only once and did nothing if the fatal hit came before this
    // phase, so such a death has to be picked up here.
    if (currentHealth_ && currentHealth_->Value() <= 0.0f) HandleDeath();
}

void Soldier::HandleDeath() {
    if (dead_) return;
    dead_ = true;
    // These subscriptions end before anything below changes state, so targeting, movement and the
    // attack loop do not react to the soldier's own clean-up.
    untilDeath_->Dispose();
    attackTargetWait_->Dispose();
    attackTargetDeathWatch_->Dispose();

    DisableAllColliders();
    CanAttack.SetValue(false);
    eng::anim::Animator* animator = GetAnimator();
    // An attack trigger still waiting in the animator could otherwise play against the death
    // animation set below.
    if (animator) animator->ResetTrigger("attack");
    if (auto* body = _rigidbody.Get()) body->SetIsKinematic(true);
    if (animator) {
        if (animator->GetBool("run")) animator->SetBool("run", false);
        animator->SetInteger("deathIndex", eng::SharedRandom().Range(0, 5));
        animator->SetTrigger("death");
    }
    if (isEnemy) {
        const int worth = RequireSetup().MoneyWorth;
        if (playerMoney) playerMoney->Add(worth);
        ShowMoneyEarned();
    }
    if (eng::SceneObject* shadow = shadowCaster.Get()) shadow->SetActive(false);
    SetEnabled(false);

    // The delayed work reaches the object through a handle, because the object may be destroyed by
    // something else before the delay or the tween is over.
    eng::Handle<eng::SceneObject> self(&Object());
    auto sink = GetWorld().GetScheduler().DelaySeconds(kSinkDelay, [self] {
        eng::SceneObject* object = self.Get();
        if (!object) return;
        eng::tween::TweenPositionY(*object, kSinkHeight, kSinkDuration)->OnComplete([self] {
            if (eng::SceneObject* o = self.Get()) o->GetWorld().Destroy(o);
        });
    });
    // Tied to the object's lifetime, since untilDeath_ was disposed at the top and is meant to end
    // work at this very moment.
    eng::AddTo(std::move(sink), ObjectLifetime());
}

// Instantiates the authored text only to read its style, then has the popup module show the
// number. A soldier standing at height 1 gets its popup at height 3. If the copy has no
// FloatingText, the default style is used.
void Soldier::ShowMoneyEarned() {
    if (!MoneyFloatingText) return;
    const glm::vec3 at = GetTransform().Position() + glm::vec3(0.0f, kMoneyPopupHeight, 0.0f);
    eng::SceneObject* copy = eng::Instantiate(GetWorld(), *MoneyFloatingText, at, eng::kIdentityRotation);
    if (!copy) return;
    eng::render::PopupStyle style;
    if (auto* text = copy->GetComponentInChildren<eng::render::FloatingText>()) style = text->style;
    GetWorld().GetModule<eng::render::Popups>().ShowNumber(RequireSetup().MoneyWorth, at, style);
    // The popup lives in the popup module; the copy only carried its look.
    GetWorld().Destroy(copy, static_cast<double>(style.lifetime));
}

void Soldier::DisableAllColliders() {
    for (eng::physics::Collider* collider : Object().GetComponentsInChildren<eng::physics::Collider>())
        collider->SetEnabled(false);
}

void Soldier::PlayVictoryAnimation() {
    auto victory = gamePhaseManager->ObservePhase()
                       .Where([](Phase phase) { return phase == Phase::AttackEnded; })
                       .Subscribe([this](Phase) {
                           // The cheer waits a frame and then checks dead_, so a soldier that
                           // falls just as the battle ends does not cheer.
                           auto cheer = GetWorld().GetScheduler().DelayFrames(1, [this] {
                               if (dead_) return;
                               eng::Transform& t = GetTransform();
                               // Keeps only the turn about the vertical axis. LookAtAttackTarget
                               // faces the target in full, so a soldier aiming at a higher or
                               // lower opponent may be tilted when the battle ends.
                               t.SetRotation(eng::AngleAxis(eng::YawDegrees(t.Rotation()), eng::kUp));
                               eng::anim::Animator* animator = GetAnimator();
                               if (!animator) return;
                               animator->ResetTrigger("attack");
                               if (animator->GetBool("run")) animator->SetBool("run", false);
                               animator->SetInteger("victoryIndex", eng::SharedRandom().Range(0, 2));
                               animator->SetTrigger("victory");
                           });
                           eng::AddTo(std::move(cheer), UntilDeath());
                       });
    eng::AddTo(std::move(victory), UntilDeath());
}

// --- Targeting ---------------------------------------------------------------

bool Soldier::IsOpponent(const Soldier* other) const {
    // Null is never an opponent, so callers can pass the result of SoldierBehind without checking
    // it first.
    return other && other->OwnerId() != OwnerId();
}

Soldier* Soldier::SoldierBehind(eng::physics::Collider& collider) {
    SoldierFinder* finder = SoldierFinder::On(collider.Object());
    return finder ? finder->GetSoldier() : nullptr;
}

namespace {
// The scene's arena is a singleton: found once and kept by handle, instead of
// a search of every object for each soldier's target choice. Looked for again
// once it is gone or inactive (a new level brings a new one).
class OpponentLookupHolder {
  public:
    explicit OpponentLookupHolder(eng::World& world) : world_(world) {}
    IOpponentLookup* Get() {
        eng::Component* component = component_.Get();
        if (!component || !component->Object().ActiveInHierarchy()) {
            kept_ = nullptr;
            component_ = eng::Handle<eng::Component>();
            // Entries whose component is gone are dropped first; the loop below relies on this
            // when it follows each handle unchecked.
            std::erase_if(filed_, [](const Filed& f) { return !f.component.Get(); });
            for (const Filed& f : filed_)
                if (f.component->Object().ActiveInHierarchy()) {
                    // The first active entry in filing order is taken. It then stays in use while
                    // it is active, even if others are filed later.
                    kept_ = f.lookup;
                    component_ = f.component;
                    break;
                }
            if (!kept_) {
                kept_ = world_.FindFirst<IOpponentLookup>();
                // The interface is not a component itself, so the cast finds the component behind
                // it to watch. An answer without one is not kept, because nothing would tell when
                // its pointer stops being valid.
                component_ = dynamic_cast<eng::Component*>(kept_);
                if (!component_) kept_ = nullptr;
            }
        }
        return kept_;
    }
    void File(eng::Component& component, IOpponentLookup& lookup) { filed_.push_back({&component, &lookup}); }

  private:
    struct Filed {
        eng::Handle<eng::Component> component;
        IOpponentLookup* lookup;  // valid while the handle is
    };
    eng::World& world_;
    std::vector<Filed> filed_;
    IOpponentLookup* kept_ = nullptr;        // valid while the handle is
    eng::Handle<eng::Component> component_;  // the same component, to see it go
};
}  // namespace

void FileOpponentLookup(eng::Component& component, IOpponentLookup& lookup) {
    component.GetWorld().GetModule<OpponentLookupHolder>().File(component, lookup);
}

// Keeps the world's holder after the first call, so later choices skip the module lookup. The
// holder's class is local to this source file, hence the cast back to it.
IOpponentLookup* Soldier::FindOpponentLookup() {
    if (!lookupHolder_) lookupHolder_ = &GetWorld().GetModule<OpponentLookupHolder>();
    return static_cast<OpponentLookupHolder*>(lookupHolder_)->Get();
}

// Null stands both for a scene without an arena and for a side with nobody left. The movement code
// treats the two alike and stands still.
Soldier* Soldier::ChooseNewMoveTarget() {
    IOpponentLookup* arena = FindOpponentLookup();
    if (!arena || !arena->DoesOpponentHaveAliveSoldier(OwnerId())) return nullptr;
    return arena->GetClosestOpponent(*this);
}

void Soldier::ObserveMoveTarget() {
    auto sub = MoveTarget.Subscribe([this](const SoldierRef& target) {
        if (!Present(target)) return;
        // Each target's death leads to a new choice one frame later, when the other observers of
        // that death have also run. The new value passes through this same subscription and gets
        // its own watch; a null choice gets none and ends the chain.
        auto watch = target->OnDeath().Subscribe([this](const Unit&) {
            auto renew = GetWorld().GetScheduler().DelayFrames(
                1, [this] { MoveTarget.SetValue(SoldierRef(ChooseNewMoveTarget())); });
            eng::AddTo(std::move(renew), UntilDeath());
        });
        eng::AddTo(std::move(watch), UntilDeath());
    });
    eng::AddTo(std::move(sub), UntilDeath());
}

void Soldier::SetRun(bool run) {
    if (eng::anim::Animator* animator = GetAnimator()) animator->SetBool("run", run);
}

void Soldier::MoveTowardsTarget() {
    const double until = static_cast<double>(RequireSetup().MoveUntilDistance);
    // Kept squared so that the distance check needs no square root. With MoveUntilDistance 2 the
    // limit is 4; a gap of (3, 0, 4) squares to 25, so the soldier walks. Its direction is then
    // (0.6, 0, 0.8), and at speed 2 a step of 0.02 seconds moves it 0.04.
    squaredMoveUntilDistance = until * until;
    moveSpeed = RequireSetup().MoveSpeed;

    auto steps = eng::rx::EveryPhysicsStep(&GetWorld()).Subscribe([this](const float& dt) {
        Soldier* target = MoveTarget.Value().Get();
        if (!target) return;
        const glm::vec3 own = GetTransform().Position();
        const glm::vec3 gap = target->GetTransform().Position() - own;
        const float squared = (gap.x * gap.x + gap.y * gap.y) + gap.z * gap.z;
        const bool needToCloseGap = squaredMoveUntilDistance < static_cast<double>(squared);
        if (CanMove.Value() && needToCloseGap) {
            const float length = std::sqrt(squared);
            // With a limit near zero two soldiers may stand almost on one spot; the zero direction
            // then avoids dividing by a vanishing length.
            const glm::vec3 direction = length > 1e-5f ? gap / length : glm::vec3(0.0f);
            if (auto* body = _rigidbody.Get()) body->MovePosition(own + direction * moveSpeed * dt);
        }
        // The animator is written only when the value differs, since this runs at every physics
        // step. The run flag stays off during an attack lock even if the target is out of reach.
        const bool run = needToCloseGap && !MoveAnimationLocked.Value();
        if (eng::anim::Animator* animator = GetAnimator())
            if (animator->GetBool("run") != run) animator->SetBool("run", run);
    });
    eng::AddTo(std::move(steps), UntilDeath());

    // The physics step returns early without a target and would leave the run animation on, so
    // losing the target has to switch it off here.
    auto noTarget = MoveTarget.Subscribe([this](const SoldierRef& target) {
        if (!Present(target)) SetRun(false);
    });
    eng::AddTo(std::move(noTarget), ObjectLifetime());
    // Stops the run animation as soon as the lock is set instead of at the next physics step.
    auto locked = MoveAnimationLocked.Subscribe([this](const bool& isLocked) {
        if (isLocked) SetRun(false);
    });
    eng::AddTo(std::move(locked), ObjectLifetime());
}

void Soldier::AddOpponentInRange(Soldier& opponent) {
    SoldierRef ref(&opponent);
    OpponentsInAttackRange.Add(ref);
    // A dead opponent leaves the list through this watch, so the list does not depend on a leave
    // event from colliders that death has switched off.
    auto watch = opponent.OnDeath().Subscribe([this, ref](const Unit&) {
        if (Present(ref)) OpponentsInAttackRange.Remove(ref);
    });
    eng::AddTo(std::move(watch), UntilDeath());
}

// Works in two parts: a sphere query for opponents already inside the radius, then trigger events
// for those who come and go afterwards. Without an attack collider only the query counts.
void Soldier::HandleOpponentInAttackRange() {
    auto& physics = eng::physics::PhysicsWorld::Of(GetWorld());
    // The other side's finders lie on its layer alone (UseSideLayers).
    const auto found = physics.OverlapSphere(GetTransform().Position(), RequireSetup().AttackRadius,
                                             1 << FinderLayerOf(!isEnemy), eng::physics::TriggerPolicy::Collide);
    for (eng::physics::Collider* collider : found) {
        Soldier* other = SoldierBehind(*collider);
        if (IsOpponent(other)) AddOpponentInRange(*other);
    }

    eng::physics::SphereCollider* trigger = attackCollider.Get();
    if (!trigger) return;
    auto entered = trigger->TriggerEntered().Connect([this](eng::physics::Collider& collider) {
        if (!collider.Object().CompareTag(Tags::SoldierFinder)) return;
        Soldier* other = SoldierBehind(collider);
        // The trigger may also report an opponent that the query above has already found; the
        // check keeps it from being listed and watched twice.
        if (IsOpponent(other) && !OpponentsInAttackRange.Contains(SoldierRef(other)))
            AddOpponentInRange(*other);
    });
    eng::AddTo(std::move(entered), UntilDeath());
    auto left = trigger->TriggerLeft().Connect([this](eng::physics::Collider& collider) {
        if (!collider.Object().CompareTag(Tags::SoldierFinder)) return;
        Soldier* other = SoldierBehind(collider);
        if (IsOpponent(other)) OpponentsInAttackRange.Remove(SoldierRef(other));
    });
    eng::AddTo(std::move(left), UntilDeath());
}

// Picks at random among the opponents in range. If there are none, it clears the target and leaves
// a wait behind that takes the next one to enter.
void Soldier::ChooseAttackTarget() {
    if (dead_) return;
    if (OpponentsInAttackRange.Count() > 0) {
        AttackTarget.SetValue(toolbox::SequenceExtensions::GetRandom(OpponentsInAttackRange.Items()));
        return;
    }
    AttackTarget.SetValue(SoldierRef());

    // Wait for the next opponent in range, until a target turns up some other
    // way, the battle ends or this soldier dies.
    auto wait = std::make_shared<eng::CompositeDisposable>();
    // Stored in one slot, so a newer wait takes the place of the one from an earlier call and two
    // never compete for the same arrival.
    attackTargetWait_->Set(wait);
    if (gamePhaseManager->CurrentPhase() == Phase::AttackEnded) {
        wait->Dispose();
        return;
    }
    wait->Add(gamePhaseManager->ObservePhase().Subscribe([wait](const Phase& phase) {
        if (phase == Phase::AttackEnded) wait->Dispose();
    }));
    // Covers a target set by the once-a-second check in ObserveAttackTarget; without this the wait
    // would later replace that target with a newcomer.
    wait->Add(AttackTarget.Subscribe([wait](const SoldierRef& target) {
        if (Present(target)) wait->Dispose();
    }));
    wait->Add(OpponentsInAttackRange.ObserveAdd().Subscribe([this, wait](const SoldierRef& added) {
        // The wait closes before the target is set, so it takes one opponent and a second arrival
        // does not change the choice.
        wait->Dispose();
        AttackTarget.SetValue(added);
    }));
}

void Soldier::ObserveAttackTarget() {
    auto sub = AttackTarget.Subscribe([this](const SoldierRef& target) {
        if (!Present(target)) return;
        // Only the current target's death is watched: setting a new watch replaces the old one, so
        // the death of a former target does not cause another choice.
        attackTargetDeathWatch_->Set(target->OnDeath().Subscribe([this](const Unit&) {
            auto again = GetWorld().GetScheduler().DelayFrames(1, [this] { ChooseAttackTarget(); });
            eng::AddTo(std::move(again), UntilDeath());
        }));
    });
    eng::AddTo(std::move(sub), UntilDeath());

    // A target destroyed without dying emits no death and only its handle turns empty, which
    // changes no reactive value. This regular check notices that and picks again if someone is in
    // range.
    auto poll = GetWorld().GetScheduler().Repeat(1.0, 1.0, [this] {
        if (!Present(AttackTarget.Value()) && OpponentsInAttackRange.Count() > 0)
            AttackTarget.SetValue(toolbox::SequenceExtensions::GetRandom(OpponentsInAttackRange.Items()));
    });
    eng::AddTo(std::move(poll), ObjectLifetime());
}

void Soldier::LookAtAttackTarget() {
    auto sub = eng::rx::EveryFrame(&GetWorld()).Subscribe([this](const float&) {
        Soldier* target = AttackTarget.Value().Get();
        // Without an attack target the soldier faces the one it walks towards; without either it
        // keeps its rotation.
        if (!target) target = MoveTarget.Value().Get();
        if (!target) return;
        const glm::vec3 own = GetTransform().Position();
        // The transform turns in this frame; the body takes the turn at the
        // next step beside its queued move, which only sets the position.
        const glm::quat look = glm::normalize(eng::LookRotation(target->GetTransform().Position() - own, eng::kUp));
        // Facing that way already (walking straight at its target, or both
        // standing): no write, so the body is not moved or woken for nothing.
        if (look == GetTransform().Rotation()) return;
        GetTransform().SetRotation(look);
    });
    eng::AddTo(std::move(sub), UntilDeath());
}

}  // namespace game
