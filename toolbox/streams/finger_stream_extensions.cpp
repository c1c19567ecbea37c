/*
 * Turns the touch module's finger signals into streams through one helper. Each public function
 * only chooses a signal, as a pointer to the Touch member that returns it. Nothing is looked up or
 * connected until someone subscribes.
 */
#include "toolbox/streams/finger_stream_extensions.h"

#include "engine/core/signal.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/rx/frame_sources.h"

namespace toolbox::FingerStreamExtensions {

namespace {

using FingerEvent = eng::Signal<const eng::input::Finger&>& (eng::input::Touch::*)();

eng::rx::Observable<const eng::input::Finger*> FromFingerEvent(FingerEvent event, eng::World* world) {
    return eng::rx::Observable<const eng::input::Finger*>(
        [event, world](eng::rx::Observer<const eng::input::Finger*> o) -> eng::DisposablePtr {
            // Resolved at each subscription, not when the stream is built, so two subscriptions to
            // one stream made with a null world can hear different worlds.
            eng::input::Touch& touch = eng::rx::detail::ResolveWorld(world).GetModule<eng::input::Touch>();
            auto next = std::move(o.next);
            // Passes the address of the signal's argument, not a copy. Nothing here extends its
            // life, so a subscriber should copy what it needs later.
            return (touch.*event)().Connect([next](const eng::input::Finger& finger) { next(&finger); });
        });
}

}  // namespace

eng::rx::Observable<const eng::input::Finger*> OnFingerDownAsObservable(eng::World* world) {
    return FromFingerEvent(&eng::input::Touch::FingerDown, world);
}
eng::rx::Observable<const eng::input::Finger*> OnFingerTap(eng::World* world) {
    return FromFingerEvent(&eng::input::Touch::FingerTap, world);
}
eng::rx::Observable<const eng::input::Finger*> OnFingerUpAsObservable(eng::World* world) {
    return FromFingerEvent(&eng::input::Touch::FingerUp, world);
}
eng::rx::Observable<const eng::input::Finger*> OnFingerUpdateAsObservable(eng::World* world) {
    return FromFingerEvent(&eng::input::Touch::FingerUpdate, world);
}
eng::rx::Observable<const eng::input::Finger*> OnFingerSwipeAsObservable(eng::World* world) {
    return FromFingerEvent(&eng::input::Touch::FingerSwipe, world);
}

}  // namespace toolbox::FingerStreamExtensions
