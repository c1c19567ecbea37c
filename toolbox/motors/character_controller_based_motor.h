#pragma once
// Drives the object's character controller: the direction is normalised, so
// only the speed provider sets how fast it goes; the controller applies the
// frame time and gravity.

#include "engine/core/handle.h"
#include "toolbox/motors/base_motor.h"

namespace eng::physics {
class CharacterController;
}

namespace toolbox {

class CharacterControllerBasedMotor : public BaseMotor {
  public:
    void Describe(eng::FieldVisitor& v) override;
    // Editor validation: an empty reference takes the object's own controller.
    void OnValidate();

  protected:
    eng::rx::Observable<eng::rx::Unit> MoveTicks() override;
    void Move(glm::vec3 direction) override;

  private:
    void OnCreated() override;

    eng::Handle<eng::physics::CharacterController> characterController;
    bool warnedMissingController = false;
};

}  // namespace toolbox
