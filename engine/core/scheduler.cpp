/*
 * Keeps deferred callbacks in four lists, one per kind, and runs those that are due when the World
 * calls Run. Each scheduling call fills an entry and passes it to Add, which lists it and returns
 * a disposable holding it weakly. The cancelled flag serves both for cancellation and for one-shot
 * work that has been started. Passes skip flagged entries and remove them only after their loop,
 * so indexes stay valid while callbacks run.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_time.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace eng {

DisposablePtr Scheduler::Add(std::vector<EntryPtr>& list, EntryPtr entry) {
    std::weak_ptr<Entry> weak = entry;
    list.push_back(std::move(entry));
    // Only marks: the entry may be running right now; it is dropped after its pass.
    return MakeDisposable([weak] {
        if (auto e = weak.lock()) e->cancelled = true;
    });
}

DisposablePtr Scheduler::DelayFrames(int frames, std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    // Asked in frame 10, a count of 0 or 1 gives frame 11 and a count of 3 gives frame 13.
    e->dueFrame = world_.GetTime().FrameCount() + std::max(1, frames);
    return Add(frameDelays_, std::move(e));
}

DisposablePtr Scheduler::DelaySeconds(double seconds, std::function<void()> fn) {
    if (std::isnan(seconds)) {
        log::Error("DelaySeconds was given NaN seconds; the delay ends at the next step 6");
        seconds = 0.0;
    }
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    // The delay is measured in game time from this call, not from the next pass.
    e->start = world_.GetTime().Time();
    e->firstDelay = seconds;
    return Add(timedDelays_, std::move(e));
}

DisposablePtr Scheduler::Repeat(double firstDelay, double period, std::function<void()> fn) {
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    e->start = world_.GetTime().Time();
    e->firstDelay = firstDelay > 0.0 ? firstDelay : 0.0;  // NaN counts as 0 too
    if (period > 0.0 && period < kTimeTolerance) {
        // Catching up on every due tick of such a period would loop near forever.
        log::Warning("Repeat was given a period of {} s, below the time tolerance; it ticks once per frame",
                     period);
        period = 0.0;
    }
    e->period = period;
    // The inline tick counts as tick 0, so the next is due one period after the start: from time 5
    // with period 2, at 7 and then 9. Recording the frame keeps a per-frame timer from ticking
    // again in this frame's pass. The entry is not listed until the callback returns.
    if (e->firstDelay == 0.0) {
        e->ticks = 1;
        e->lastTickFrame = world_.GetTime().FrameCount();
        world_.Guarded("a repeating timer", e->fn);
    }
    return Add(repeats_, std::move(e));
}

DisposablePtr Scheduler::WaitUntil(std::function<bool()> predicate, std::function<void()> done) {
    auto e = std::make_shared<Entry>();
    e->predicate = std::move(predicate);
    e->fn = std::move(done);
    e->dueFrame = world_.GetTime().FrameCount() + 1;
    return Add(waits_, std::move(e));
}

// Flagged entries stay listed until their pass ends, so they are filtered out here; a one-shot is
// no longer counted while its own callback runs.
std::size_t Scheduler::PendingCount() const {
    std::size_t n = 0;
    for (auto* list : {&frameDelays_, &timedDelays_, &repeats_, &waits_})
        n += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [](const EntryPtr& e) { return !e->cancelled; }));
    return n;
}

void Scheduler::Compact(std::vector<EntryPtr>& list) {
    std::erase_if(list, [](const EntryPtr& e) { return e->cancelled; });
}

// Each pass reads its list's size only when it starts, so the order matters: a timed delay
// scheduled by a frame delay is already examined in this same Run, whereas a new wait is held back
// by its due frame.
void Scheduler::Run() {
    RunFrameDelays();
    RunTimedDelays();
    RunRepeats();
    RunWaits();
}

// Each pass covers the entries present when it began; work scheduled during
// it is looked at from the next pass on. Entries are held by a local
// shared_ptr while they run, as the list may grow under them.

void Scheduler::RunFrameDelays() {
    const int64_t frame = world_.GetTime().FrameCount();
    const std::size_t count = frameDelays_.size();
    for (std::size_t i = 0; i < count; ++i) {
        EntryPtr e = frameDelays_[i];
        if (e->cancelled || frame < e->dueFrame) continue;
        // Flagged before the call, so the entry is spent whatever the callback does, including
        // disposing its own handle.
        e->cancelled = true;
        world_.Guarded("a frame delay", e->fn);
    }
    Compact(frameDelays_);
}

void Scheduler::RunTimedDelays() {
    const double now = world_.GetTime().Time();
    const std::size_t count = timedDelays_.size();
    for (std::size_t i = 0; i < count; ++i) {
        EntryPtr e = timedDelays_[i];
        if (e->cancelled || !IsDue(now, e->start + e->firstDelay)) continue;
        e->cancelled = true;
        world_.Guarded("a timed delay", e->fn);
    }
    Compact(timedDelays_);
}

void Scheduler::RunRepeats() {
    // Time and frame are read once, so all timers in the pass are judged against the same instant.
    const double now = world_.GetTime().Time();
    const int64_t frame = world_.GetTime().FrameCount();
    const std::size_t count = repeats_.size();
    for (std::size_t i = 0; i < count; ++i) {
        EntryPtr e = repeats_[i];
        if (e->cancelled) continue;
        // Written as a negated comparison so that a NaN period also lands here, along with zero,
        // negative and infinite ones.
        const bool perFrame = !(e->period > 0.0) || !std::isfinite(e->period);
        if (perFrame) {
            if (e->lastTickFrame == frame || !IsDue(now, e->start + e->firstDelay)) continue;
            e->lastTickFrame = frame;
            ++e->ticks;
            world_.Guarded("a repeating timer", e->fn);
            continue;
        }
        // Every tick that fell due fires, each at start + first + k * period.
        while (!e->cancelled &&
               IsDue(now, e->start + e->firstDelay + static_cast<double>(e->ticks) * e->period)) {
            // Counting first moves the loop on to the next due time. With start 10, first delay 1
            // and period 0.5, a pass at 12.1 fires the ticks for 11, 11.5 and 12 and leaves 12.5
            // for later. A callback that cancels its timer stops the remaining catch-up ticks.
            ++e->ticks;
            e->lastTickFrame = frame;
            world_.Guarded("a repeating timer", e->fn);
        }
    }
    Compact(repeats_);
}

void Scheduler::RunWaits() {
    const int64_t frame = world_.GetTime().FrameCount();
    const std::size_t count = waits_.size();
    for (std::size_t i = 0; i < count; ++i) {
        EntryPtr e = waits_[i];
        if (e->cancelled || frame < e->dueFrame) continue;
        bool holds = false;
        try {
            holds = e->predicate();
        } catch (...) {
            // A predicate that throws would throw every frame: it ends here.
            e->cancelled = true;
            world_.HandleException("a wait-until predicate");
            continue;
        }
        // A test that fails leaves the entry listed, to be tried again in the next frame's pass.
        if (!holds) continue;
        e->cancelled = true;
        world_.Guarded("a wait-until continuation", e->fn);
    }
    Compact(waits_);
}

}  // namespace eng
