#pragma once
// Removes its object when the drawing phase begins and the watched item was
// not collected. An item collected and destroyed since counts as collected:
// the watch remembers the item's last `collected` value.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class CollectableItem;
class GamePhaseManager;

class DestroyIfNotCollected : public eng::Component {
  public:
    eng::Handle<CollectableItem> collectableItem;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void DestroyUnlessCollected();
    // Starts remembering the watched item's `collected` for when it is gone.
    void Watch();
    bool WasCollected();

    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    eng::Handle<CollectableItem> watched_;
    // The watched item's value when it was destroyed; false until then.
    std::shared_ptr<bool> lastCollected_ = std::make_shared<bool>(false);
};

}  // namespace game
