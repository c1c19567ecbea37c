/*
 * Shows the hint object unless the save store says the tutorial was passed, then waits for one
 * finger press. That press saves the flag and hides the hint.
 */
#include "game/effects/tutorial_finger.h"

#include <stdexcept>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "game/config/save_store.h"
#include "toolbox/streams/finger_stream_extensions.h"

namespace game {

void TutorialFinger::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("frame", frame);
}

void TutorialFinger::HandleTutorialFinger() {
    if (SaveStore().LoadBool(SaveKeys::LoadTutorialPassed, false)) return;
    eng::SceneObject* hint = frame.Get();
    // An unset frame is reported only while the tutorial is still to be shown.
    if (!hint) throw std::logic_error("TutorialFinger on '" + Object().Name() + "': frame is not set");
    hint->SetActive(true);
    eng::AddTo(toolbox::FingerStreamExtensions::OnFingerDownAsObservable(&GetWorld())
                   .First()
                   .Subscribe([this](const eng::input::Finger* const&) {
                       SaveStore().SaveBool(SaveKeys::LoadTutorialPassed, true);
                       // The handle is read again because the hint may have been destroyed before
                       // the touch.
                       if (eng::SceneObject* shown = frame.Get()) shown->SetActive(false);
                   }),
               *this);
}

}  // namespace game
