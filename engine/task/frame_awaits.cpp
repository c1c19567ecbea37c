#include "engine/task/frame_awaits.h"

#include <stdexcept>

namespace eng::task {

namespace {
World& Resolve(World* world) {
    if (world) return *world;
    if (World* current = World::Current()) return *current;
    throw std::logic_error("a frame await was made with no world running");
}
}  // namespace

bool WaitUntilAwaiter::Suspend(detail::ResumerPtr resumer) {
    auto predicate = predicate_;
    auto failure = failure_;
    world_->GetScheduler().WaitUntil(
        [resumer, predicate, failure] {
            if (resumer->Stale()) return true;
            try {
                return predicate();
            } catch (...) {
                *failure = std::current_exception();
                return true;
            }
        },
        [resumer] { resumer->Resume(); });
    return true;
}

bool FrameDelayAwaiter::Suspend(detail::ResumerPtr resumer) {
    auto resume = [resumer] { resumer->Resume(); };
    if (timed_)
        world_->GetScheduler().DelaySeconds(seconds_, resume);
    else
        world_->GetScheduler().DelayFrames(frames_, resume);
    return true;
}

// The operation may be held by the awaiting frame itself (a temporary in the
// co_await expression), so it holds the resumer only weakly; the running
// world's scheduler keeps the resumer until it is used, and lets it go (with
// the frame) when the world ends first.
bool SceneOperationAwaiter::Suspend(detail::ResumerPtr resumer) {
    auto operation = std::move(operation_);
    operation_ = nullptr;
    std::weak_ptr<AsyncOperation> weakOp = operation;
    std::weak_ptr<detail::Resumer> weakResumer = resumer;
    auto scene = scene_;
    World* world = World::Current();
    if (world) world->GetScheduler().WaitUntil([resumer] { return resumer->Stale(); }, [] {});
    detail::ResumerPtr keep = world ? nullptr : resumer;  // no world: the operation keeps it
    operation->OnCompleted([weakResumer, keep, weakOp, scene] {
        if (auto op = weakOp.lock()) *scene = op->GetScene();
        if (auto r = weakResumer.lock()) r->Resume();
    });
    return true;
}

WaitUntilAwaiter WaitUntil(std::function<bool()> predicate, World* world) {
    return WaitUntilAwaiter(Resolve(world), std::move(predicate));
}
FrameDelayAwaiter NextFrame(World* world) { return FrameDelayAwaiter(Resolve(world), 1, 0.0, false); }
FrameDelayAwaiter DelayFrames(int frames, World* world) { return FrameDelayAwaiter(Resolve(world), frames, 0.0, false); }
FrameDelayAwaiter DelaySeconds(double seconds, World* world) {
    return FrameDelayAwaiter(Resolve(world), 0, seconds, true);
}

Task<Scene*> ToTask(AsyncOperationPtr operation) {
    TaskCompletionSource<Scene*> source;
    auto task = source.GetTask();
    if (!operation) {
        source.TrySetResult(nullptr);
        return task;
    }
    std::weak_ptr<AsyncOperation> weak = operation;
    operation->OnCompleted([source, weak]() mutable {
        auto op = weak.lock();
        source.TrySetResult(op ? op->GetScene() : nullptr);
    });
    return task;
}

}  // namespace eng::task
