#pragma once
// Where a motor goes and how fast: an application supplies the concrete
// providers as components.

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace toolbox {

class DirectionProvider : public eng::Component {
  public:
    // World space; its length matters only to motors that do not normalise.
    virtual glm::vec3 Direction() const = 0;
};

class SpeedProvider : public eng::Component {
  public:
    // World units per second.
    virtual float Speed() const = 0;
};

}  // namespace toolbox
