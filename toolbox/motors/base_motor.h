#pragma once
// Moves its object on every tick of MoveTicks along the direction provider's
// direction, and, when asked to look forward, turns it to face that direction
// after the move. A disabled motor neither moves nor turns.

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/rx/observable.h"
#include "engine/rx/subscriber_list.h"
#include "toolbox/motors/providers.h"

namespace eng {
class AppContext;
}

namespace toolbox {

class BaseMotor : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  protected:
    virtual eng::rx::Observable<eng::rx::Unit> MoveTicks() = 0;
    virtual void Move(glm::vec3 direction) = 0;

    void OnStarted() override;

    eng::Handle<SpeedProvider> speedProvider;

  private:
    // True when both providers are there; warns once per motor otherwise.
    bool HasProviders();
    void Turn();

    bool lookForward = false;
    eng::Handle<DirectionProvider> directionProvider;
    bool warnedMissingProvider = false;
};

// The motors and the abstract providers, so that applications can derive
// registered providers from them.
void RegisterMotorsClasses(eng::AppContext& app);

}  // namespace toolbox
