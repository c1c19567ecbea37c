#pragma once
// A spawn point: spawned objects land at random in its horizontal disc.

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace toolbox {

class SpawnTransform : public eng::Component {
  public:
    // The point's own height; drawn from the run's random generator.
    glm::vec3 RandomPosition() const;

    void Describe(eng::FieldVisitor& v) override;

  private:
    float radius = 0.0f;
};

}  // namespace toolbox
