#pragma once
// A first-run hint shown until the player first touches the screen; the
// touch is remembered in the save store, so later scenes and runs skip it.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class SceneObject;
}

namespace game {

class TutorialFinger : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override { HandleTutorialFinger(); }
    void HandleTutorialFinger();

    eng::Handle<eng::SceneObject> frame;
};

}  // namespace game
