#pragma once
// Removes its object when the drawing phase begins and the watched item was
// not collected.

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

    std::shared_ptr<GamePhaseManager> gamePhaseManager;
};

}  // namespace game
