#pragma once
// Places soldiers of the selected kind on the player's own ground: one per
// tap, then one at every physics step while the finger drags on.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/handle.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_math.h"
#include "engine/rx/reactive_property.h"

namespace eng {
class Template;
}

namespace game {

class GamePhaseManager;
class SoldierBag;

class SoldierCreator : public eng::Component {
  public:
    SoldierCreator() = default;

    std::uint32_t layerMask = 0;
    float yOffset = 0.0f;
    float sphereCastRadius = 0.5f;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void HandleSelectedSoldierPrefab();
    void CreateSoldiers();
    bool CanCreate() const;
    void OnTap(const eng::render::Ray& ray, bool& isFirstSoldierPlaced);
    void StartDrag();
    void DragStep();
    void PlaceSoldier();
    // The scene's bag, found again when the one kept is gone.
    SoldierBag& Bag() const;

    // The last cast's hit; empty after a miss.
    std::optional<eng::physics::RaycastHit> raycastHit;
    mutable eng::Handle<SoldierBag> soldierBag;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    eng::rx::ReactiveProperty<const eng::Template*> selectedSoldierPrefab{nullptr};
    eng::DisposablePtr selectionWatch_;
    // What the current entry into the drawing phase set up, and its drag.
    std::shared_ptr<eng::SerialDisposable> entry_ = std::make_shared<eng::SerialDisposable>();
    std::shared_ptr<eng::SerialDisposable> drag_;
};

}  // namespace game
