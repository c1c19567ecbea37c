#pragma once
// What every event and every sender is. Events are small records raised on
// the EventBus; the toolbox's own events name who raised them.

namespace toolbox {

// Marks an object that can be named as the sender of an event.
class IEventSender {
public:
    virtual ~IEventSender() = default;
};

class IEvent {
public:
    virtual ~IEvent() = default;
    // Who raised the event; empty for events that do not say.
    virtual IEventSender* Sender() const = 0;

protected:
    IEvent() = default;
    IEvent(const IEvent&) = default;
    IEvent& operator=(const IEvent&) = default;
};

// A value event: a small record of which each subscriber gets its own copy
// (the framework's own events are these). Every other event is an object,
// handed to each subscriber as the very object that was raised.
class ValueEvent : public IEvent {
protected:
    ValueEvent() = default;
    ValueEvent(const ValueEvent&) = default;
    ValueEvent& operator=(const ValueEvent&) = default;
};

}  // namespace toolbox
