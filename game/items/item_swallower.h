#pragma once
// Collects the items that fall into its trigger under the ground opening:
// each becomes a parked, inactive child of the scene's "CollectedSoldiers"
// container, after the bus has been told of it. Non-throwable items are
// destroyed instead.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class SceneObject;
class Template;
namespace physics {
class Collider;
}
namespace render {
class FeedbackPlayer;
}  // namespace render
}  // namespace eng
namespace toolbox {
class EventBus;
}

namespace game {

class CollectedSoldiers;

class ItemSwallower : public eng::Component {
  public:
    eng::Handle<eng::physics::Collider> _collider;
    const eng::Template* expFloatingText = nullptr;
    float floatingTextYOffset = 0.0f;
    eng::Handle<eng::render::FeedbackPlayer> feedbackPlayer;

    void Describe(eng::FieldVisitor& v) override;

    // The container made when this swallower started (absent before).
    CollectedSoldiers* Container() const { return container_.Get(); }

  private:
    void OnCreated() override;
    void OnStarted() override;
    void Swallow(eng::physics::Collider& other);

    toolbox::EventBus* eventBus = nullptr;
    eng::Handle<CollectedSoldiers> container_;
};

}  // namespace game
