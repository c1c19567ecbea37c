#pragma once
// Records the events of one type from its construction on and replays them to
// each new subscriber, oldest first, before the live ones. It keeps copies,
// object events too: a raised object need not outlive its Raise.

#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/disposable.h"
#include "engine/rx/subject.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"

namespace toolbox {

template <class T>
class EventBuffer : public eng::IDisposable {
public:
    // Keeps every event.
    EventBuffer() : EventBuffer(Bound{eng::rx::ReplaySubject<T>::Unbounded}) {}
    // Keeps the latest `bufferSize` events; 0 keeps none.
    explicit EventBuffer(int bufferSize) : EventBuffer(Bound{CheckedSize(bufferSize)}) {}

    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;
    ~EventBuffer() override { Dispose(); }

    eng::rx::Observable<T> Observe() const { return subject.AsObservable(); }

    // Stops recording; what is kept is still replayed.
    void Dispose() override {
        if (subscription) subscription->Dispose();
    }
    bool IsDisposed() const override { return !subscription || subscription->IsDisposed(); }

private:
    struct Bound {
        std::size_t size;
    };
    explicit EventBuffer(Bound bound) : subject(bound.size) {
        subscription = RequireEventBus().template AsObservable<T>().Subscribe(
            [this](const T& event) { subject.OnNext(event); });
    }

    static std::size_t CheckedSize(int bufferSize) {
        if (bufferSize < 0)
            throw std::invalid_argument("EventBuffer: bufferSize must be 0 or more, got " +
                                        std::to_string(bufferSize));
        return static_cast<std::size_t>(bufferSize);
    }

    eng::rx::ReplaySubject<T> subject;
    eng::DisposablePtr subscription;
};

}  // namespace toolbox
