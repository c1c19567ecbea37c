#pragma once
// The touch input's finger events as streams. Each subscription adds one
// handler to the event and its disposal removes exactly that one; the finger
// passed on is the very record the input hands its own handlers. The streams
// never complete by themselves. `world` (else the world running at
// subscription) is the one whose fingers are heard.

#include "engine/input/finger.h"
#include "engine/rx/observable.h"

namespace eng {
class World;
}

namespace toolbox::FingerStreamExtensions {

eng::rx::Observable<const eng::input::Finger*> OnFingerDownAsObservable(eng::World* world = nullptr);
eng::rx::Observable<const eng::input::Finger*> OnFingerTap(eng::World* world = nullptr);
eng::rx::Observable<const eng::input::Finger*> OnFingerUpAsObservable(eng::World* world = nullptr);
// For every held finger, as the input updates it.
eng::rx::Observable<const eng::input::Finger*> OnFingerUpdateAsObservable(eng::World* world = nullptr);
eng::rx::Observable<const eng::input::Finger*> OnFingerSwipeAsObservable(eng::World* world = nullptr);

}  // namespace toolbox::FingerStreamExtensions
