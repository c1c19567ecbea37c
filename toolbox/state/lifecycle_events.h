#pragma once
// The events Game raises around every state assignment and during its
// initialization handshake. Game names itself as their sender.

#include <memory>
#include <vector>

#include "toolbox/events/event.h"
#include "toolbox/state/game_state.h"

namespace toolbox {

class IInitializable;

// Raised before every state assignment; the old state is still current.
struct BeforeGameStateChanged : ValueEvent {
    explicit BeforeGameStateChanged(IEventSender* sender = nullptr) : sender_(sender) {}
    IEventSender* Sender() const override { return sender_; }
    void SetSender(IEventSender* sender) { sender_ = sender; }

private:
    IEventSender* sender_;
};

// Raised after every state assignment, also one that changed nothing.
// NewState is the state current once the state's observers have run.
struct AfterGameStateChanged : ValueEvent {
    AfterGameStateChanged() = default;
    AfterGameStateChanged(IEventSender* sender, GameState oldState, GameState newState)
        : OldState(oldState), NewState(newState), sender_(sender) {}
    IEventSender* Sender() const override { return sender_; }
    void SetSender(IEventSender* sender) { sender_ = sender; }

    GameState OldState = GameState::Initializing;
    GameState NewState = GameState::Initializing;

private:
    IEventSender* sender_ = nullptr;
};

// Interested services add themselves to Initializables while it is being
// delivered; every copy of the event shares the one list.
struct BeforeInitializeEvent : ValueEvent {
    explicit BeforeInitializeEvent(IEventSender* sender)
        : sender_(sender), initializables_(std::make_shared<std::vector<IInitializable*>>()) {}
    IEventSender* Sender() const override { return sender_; }
    std::vector<IInitializable*>& Initializables() const { return *initializables_; }

private:
    IEventSender* sender_;
    std::shared_ptr<std::vector<IInitializable*>> initializables_;
};

struct AfterInitializeEvent : ValueEvent {
    explicit AfterInitializeEvent(IEventSender* sender) : sender_(sender) {}
    IEventSender* Sender() const override { return sender_; }

private:
    IEventSender* sender_;
};

// Makes the lifecycle events known by name to authored event callbacks.
void RegisterLifecycleEventTypes();

}  // namespace toolbox
