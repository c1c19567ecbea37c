#pragma once
// A screen view's show, visible, hide and hidden callbacks, a button's clicks
// and a signal stream's signals as streams. Each subscription adds one
// handler and its disposal removes exactly that one; the streams never
// complete by themselves. A view or button that is gone by the time of a
// subscription gives a stream that says nothing; disposing after it is gone
// does nothing.

#include "engine/rx/observable.h"
#include "engine/rx/subscriber_list.h"

namespace eng::ui {
class Button;
class SignalStream;
struct SignalRecord;
class View;
}  // namespace eng::ui

namespace toolbox::UIStreamExtensions {

eng::rx::Observable<eng::rx::Unit> OnVisibleObservable(eng::ui::View& view);
eng::rx::Observable<eng::rx::Unit> OnShowObservable(eng::ui::View& view);
eng::rx::Observable<eng::rx::Unit> OnHiddenObservable(eng::ui::View& view);
eng::rx::Observable<eng::rx::Unit> OnHideObservable(eng::ui::View& view);
// Every click gives the button itself.
eng::rx::Observable<eng::ui::Button*> OnClickedAsObservable(eng::ui::Button& button);
// Every raise gives the stream's own record of it, the same one to every
// subscriber. The signal stream is a data asset and lives for the run.
eng::rx::Observable<const eng::ui::SignalRecord*> OnSignalAsObservable(eng::ui::SignalStream& signalStream);

}  // namespace toolbox::UIStreamExtensions
