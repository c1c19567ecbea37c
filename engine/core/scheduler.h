#pragma once
// Work that falls due later, all run in step 6 of the frame, by kind (frame
// delays, timed delays, repeating timers, wait-until tests), each kind in
// scheduling order. Every call returns a disposable that cancels.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/disposable.h"

namespace eng {

class World;

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs in step 6 of frame N + frames, N being the frame it was asked in
    // (start-up is frame 0). frames < 1 counts as 1.
    DisposablePtr DelayFrames(int frames, std::function<void()> fn);
    // Runs in the first step 6 whose game time is at least `seconds` past now.
    DisposablePtr DelaySeconds(double seconds, std::function<void()> fn);
    // Ticks at now + firstDelay + k * period without drift, catching up on
    // every tick that fell due. A first delay of 0 or less fires the first
    // tick inside this call. A period of 0 or less, below kTimeTolerance, or
    // not finite, ticks at most once per frame.
    DisposablePtr Repeat(double firstDelay, double period, std::function<void()> fn);
    // Tests the predicate in step 6 of each frame from the next one on; calls
    // `done` once, the first time it holds.
    DisposablePtr WaitUntil(std::function<bool()> predicate, std::function<void()> done);

    std::size_t PendingCount() const;

    // Step 6; called by the World.
    void Run();

private:
    struct Entry {
        std::function<void()> fn;
        std::function<bool()> predicate;
        int64_t dueFrame = 0;
        double start = 0.0;
        double firstDelay = 0.0;
        double period = 0.0;
        int64_t ticks = 0;
        int64_t lastTickFrame = -1;
        bool cancelled = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;

    DisposablePtr Add(std::vector<EntryPtr>& list, EntryPtr entry);
    void RunFrameDelays();
    void RunTimedDelays();
    void RunRepeats();
    void RunWaits();
    static void Compact(std::vector<EntryPtr>& list);

    World& world_;
    std::vector<EntryPtr> frameDelays_;
    std::vector<EntryPtr> timedDelays_;
    std::vector<EntryPtr> repeats_;
    std::vector<EntryPtr> waits_;
};

}  // namespace eng
