/*
 * Turns touches into soldiers on the player's territory. A Drawing phase starts two watches: one
 * maps the bag's selected id to a template, the other casts a ray for each finger that goes down
 * outside the UI. A tap that can place a soldier does so and opens a drag, which casts a sphere on
 * each physics step and places more along the way. Taps and drags share raycastHit: each cast
 * overwrites it, CanCreate judges it and PlaceSoldier builds from it, in that order.
 */
#include "game/battle/soldier_creator.h"

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/rx/frame_sources.h"
#include "game/battle/battle_arena.h"
#include "game/battle/first_soldier_placed_event.h"
#include "game/battle/soldier_bag.h"
#include "game/battle/territory.h"
#include "game/config/constants.h"
#include "game/config/repositories.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/streams/finger_stream_extensions.h"

namespace game {
namespace {

// How far both casts reach from the camera.
constexpr float kCastDistance = 1000.0f;

// A collider may sit below or above the object that carries T, so the search goes up the parents
// first and then down the children; null when neither finds one.
template <class T>
T* InHierarchy(eng::SceneObject& object) {
    if (T* found = object.GetComponentInParent<T>()) return found;
    return object.GetComponentInChildren<T>(false);
}

}  // namespace

void SoldierCreator::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("layerMask", layerMask);
    v.Field("yOffset", yOffset);
    v.Field("sphereCastRadius", sphereCastRadius);
}

void SoldierCreator::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    soldierBag = SoldierBag::Instance(&GetWorld());
    GetLifetime().Add(entry_);
    eng::AddTo(gamePhaseManager->ObservePhase()
                   .Where([](const Phase& phase) { return phase == Phase::Drawing; })
                   .Subscribe([this](const Phase&) {
                       HandleSelectedSoldierPrefab();
                       CreateSoldiers();
                   }),
               this);
}

void SoldierCreator::HandleSelectedSoldierPrefab() {
    auto resources = toolbox::ServiceLocator::RequireService<ResourcesRepository>();
    // A repeated Drawing phase would otherwise leave two watches writing the same prefab.
    if (selectionWatch_) selectionWatch_->Dispose();
    selectionWatch_ =
        eng::AddTo(Bag().SelectedId().Subscribe([this, resources](const toolbox::Id* const& id) {
            if (!id) {
                selectedSoldierPrefab.SetValue(nullptr);
                return;
            }
            const SoldierResource* row = nullptr;
            if (resources->Setup) {
                for (const SoldierResource& candidate : resources->Setup->SoldierResources) {
                    if (candidate.Id == id) {  // the very asset, not an equal one
                        row = &candidate;
                        break;
                    }
                }
            }
            // The prefab is cleared, not left as it was: with the former kind's template still in
            // place, a tap would build that kind while the bag lowered the count of the newly
            // selected one.
            if (!row) {
                eng::log::Warning(
                    "SoldierCreator: no row of ResourcesRepository's SoldierResources has the id '{}'",
                    id->Value());
                selectedSoldierPrefab.SetValue(nullptr);
                return;
            }
            selectedSoldierPrefab.SetValue(row->prefab);
            eng::log::Info("selectedSoldierPrefab = {}",
                           row->prefab ? row->prefab->Name() : std::string("null"));
        }),
                   this);
}

// Replacing the content of entry_ ends the previous tap watch together with its drag, so one tap
// is not handled twice. The first-placed flag is made anew with each call, which allows one
// FirstSoldierPlacedEvent per Drawing phase. The tap watch itself does not end with that phase;
// only a drag does.
void SoldierCreator::CreateSoldiers() {
    auto entry = std::make_shared<eng::CompositeDisposable>();
    entry_->Set(entry);
    drag_ = std::make_shared<eng::SerialDisposable>();
    entry->Add(drag_);
    auto isFirstSoldierPlaced = std::make_shared<bool>(false);
    entry->Add(toolbox::FingerStreamExtensions::OnFingerDownAsObservable(&GetWorld())
                   .Where([](const eng::input::Finger* finger) { return !finger->IsOverUI(); })
                   .Subscribe([this, isFirstSoldierPlaced](const eng::input::Finger* const& finger) {
                       const eng::render::Ray ray = GetWorld().GetModule<eng::input::Touch>().GetRay(*finger);
                       OnTap(ray, *isFirstSoldierPlaced);
                   }));
}

void SoldierCreator::OnTap(const eng::render::Ray& ray, bool& isFirstSoldierPlaced) {
    raycastHit = eng::physics::PhysicsWorld::Of(GetWorld())
                     .Raycast(ray.origin, ray.direction, kCastDistance, layerMask);
    // A refused tap opens no drag of its own, so a finger has to come down on a valid spot before
    // its movement can place soldiers.
    if (!CanCreate()) return;
    PlaceSoldier();
    if (!isFirstSoldierPlaced) {
        toolbox::ServiceLocator::RequireService<toolbox::EventBus>()->Raise(FirstSoldierPlacedEvent());
        isFirstSoldierPlaced = true;
    }
    StartDrag();
}

void SoldierCreator::StartDrag() {
    auto run = std::make_shared<eng::CompositeDisposable>();
    drag_->Set(run);
    // The callbacks below are stored inside run. A strong pointer in them would make run keep
    // itself alive, so they hold a weak one and do nothing once it is gone.
    std::weak_ptr<eng::CompositeDisposable> weak = run;
    auto end = [weak] {
        if (auto live = weak.lock()) live->Dispose();
    };
    run->Add(toolbox::FingerStreamExtensions::OnFingerUpAsObservable(&GetWorld())
                 .Subscribe([end](const eng::input::Finger* const&) { end(); }));
    run->Add(gamePhaseManager->ObservePhase().Subscribe([end](const Phase& phase) {
        if (phase != Phase::Drawing) end();
    }));
    run->Add(eng::rx::EveryPhysicsStep(&GetWorld()).Subscribe([this](const float&) { DragStep(); }));
}

void SoldierCreator::DragStep() {
    const auto& fingers = GetWorld().GetModule<eng::input::Touch>().Fingers();
    if (fingers.empty()) return;  // no finger to follow: nothing to cast
    const eng::render::Ray ray = GetWorld().GetModule<eng::input::Touch>().GetRay(*fingers.front());
    // Being wider than the tap's ray, the sphere can also meet a soldier standing beside the
    // finger's path, and CanCreate then refuses the spot. A larger sphereCastRadius therefore
    // tends to space soldiers further apart.
    raycastHit = eng::physics::PhysicsWorld::Of(GetWorld())
                     .SphereCast(ray.origin, sphereCastRadius, ray.direction, kCastDistance, layerMask);
    if (CanCreate()) PlaceSoldier();
}

SoldierBag& SoldierCreator::Bag() const {
    if (!soldierBag) soldierBag = SoldierBag::Instance(&GetWorld());
    return *soldierBag;
}

bool SoldierCreator::CanCreate() const {
    if (!raycastHit || !raycastHit->collider) return false;
    if (!Bag().HasSelectedSoldier()) return false;
    eng::SceneObject& hit = raycastHit->collider->Object();
    if (InHierarchy<Soldier>(hit)) return false;
    Territory* territory = InHierarchy<Territory>(hit);
    if (!territory || territory->OwnerId() != OwnerIds::PlayerId) return false;
    return selectedSoldierPrefab.Value() != nullptr;
}

// Call only right after CanCreate returned true: the hit and the prefab are dereferenced here
// without a check.
void SoldierCreator::PlaceSoldier() {
    const glm::vec3 at = raycastHit->point + glm::vec3(0.0f, yOffset, 0.0f);
    eng::SceneObject* clone =
        eng::Instantiate(GetWorld(), *selectedSoldierPrefab.Value(), at, eng::kIdentityRotation);
    if (!clone) return;  // the template did not build (logged); nothing was placed
    if (Soldier* soldier = clone->GetComponent<Soldier>()) {
        soldier->ActivateDrawCollider(true);
        // A tap still places soldiers once the battle runs; such a soldier
        // fights in it instead of standing by unseen. The arena refuses it
        // before the attack and after the battle's end.
        if (gamePhaseManager->CurrentPhase() == Phase::Attack)
            if (BattleArena* arena = GetWorld().FindFirst<BattleArena>()) arena->JoinBattle(*soldier);
    } else {
        eng::log::Error("SoldierCreator: template '{}' has no Soldier on its root",
                        selectedSoldierPrefab.Value()->Name());
    }
    // Lowered last on purpose: when the count goes from 1 to 0, SoldierButton clears the
    // selection, which sets selectedSoldierPrefab to null, and the error message above still reads
    // its name. The next CanCreate then fails, which stops a running drag from placing more.
    Bag().DecrementSoldierCount();
}

}  // namespace game
