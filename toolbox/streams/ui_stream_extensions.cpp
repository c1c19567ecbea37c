/*
 * Wraps the signals of views, buttons and signal streams as observables. Building one only stores
 * its target; each subscription then connects one handler and returns that connection as its
 * disposable. The four view functions differ only in the signal they hand to the shared helper,
 * while buttons and signal streams pass on a pointer as their value.
 */
#include "toolbox/streams/ui_stream_extensions.h"

#include "engine/core/handle.h"
#include "engine/core/signal.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/view.h"

namespace toolbox::UIStreamExtensions {

namespace {

using eng::rx::Observable;
using eng::rx::Observer;
using eng::rx::Unit;
using ViewEvent = eng::Signal<>& (eng::ui::View::*)();

// The view is held by handle: its callback is reached only while it lives.
Observable<Unit> FromViewEvent(eng::ui::View& view, ViewEvent event) {
    eng::Handle<eng::ui::View> target(view);
    return Observable<Unit>([target, event](Observer<Unit> o) -> eng::DisposablePtr {
        eng::ui::View* live = target.Get();
        // The observer gets neither a value nor a completion here, and the empty disposable still
        // gives the caller something to dispose.
        if (!live) return eng::EmptyDisposable();
        auto next = std::move(o.next);
        return (live->*event)().Connect([next] { next(Unit{}); });
    });
}

}  // namespace

Observable<Unit> OnVisibleObservable(eng::ui::View& view) {
    return FromViewEvent(view, &eng::ui::View::OnVisible);
}
Observable<Unit> OnShowObservable(eng::ui::View& view) {
    return FromViewEvent(view, &eng::ui::View::OnShow);
}
Observable<Unit> OnHiddenObservable(eng::ui::View& view) {
    return FromViewEvent(view, &eng::ui::View::OnHidden);
}
Observable<Unit> OnHideObservable(eng::ui::View& view) {
    return FromViewEvent(view, &eng::ui::View::OnHide);
}

Observable<eng::ui::Button*> OnClickedAsObservable(eng::ui::Button& button) {
    eng::Handle<eng::ui::Button> target(button);
    return Observable<eng::ui::Button*>([target](Observer<eng::ui::Button*> o) -> eng::DisposablePtr {
        eng::ui::Button* live = target.Get();
        if (!live) return eng::EmptyDisposable();
        auto next = std::move(o.next);
        // The raw pointer is enough inside the handler, because it runs only from this same
        // button's click signal.
        return live->OnClick().Connect([next, live] { next(live); });
    });
}

Observable<const eng::ui::SignalRecord*> OnSignalAsObservable(eng::ui::SignalStream& signalStream) {
    using Record = const eng::ui::SignalRecord*;
    // A plain pointer without a liveness check, unlike the handles above: the signal stream has to
    // outlive every later subscription.
    eng::ui::SignalStream* stream = &signalStream;
    return Observable<Record>([stream](Observer<Record> o) -> eng::DisposablePtr {
        auto next = std::move(o.next);
        return stream->OnSignal().Connect([next](const eng::ui::SignalRecord& record) { next(&record); });
    });
}

}  // namespace toolbox::UIStreamExtensions
