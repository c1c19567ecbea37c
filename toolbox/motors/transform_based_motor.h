#pragma once
// Moves the transform directly by direction x speed x frame time: the
// direction's length scales the speed.

#include "toolbox/motors/base_motor.h"

namespace toolbox {

class TransformBasedMotor : public BaseMotor {
  protected:
    eng::rx::Observable<eng::rx::Unit> MoveTicks() override;
    void Move(glm::vec3 direction) override;
};

}  // namespace toolbox
