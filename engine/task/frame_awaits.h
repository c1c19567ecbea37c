#pragma once
// Awaits on the frame loop, for task coroutines:
//   co_await WaitUntil([&] { return ready; });   // tested in step 6, from the next frame on
//   co_await NextFrame();  co_await DelayFrames(3);  co_await DelaySeconds(0.5);
//   Scene* scene = co_await world.Scenes().LoadSceneAsync(2);
// Each takes the running world unless given one. A coroutine cancelled (its
// lifetime ended) while waiting is never resumed, and its predicate is no
// longer called.

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/task/task.h"

#include <exception>
#include <functional>
#include <memory>

namespace eng::task {

class WaitUntilAwaiter {
public:
    WaitUntilAwaiter(World& world, std::function<bool()> predicate)
        : world_(&world), predicate_(std::move(predicate)), failure_(std::make_shared<std::exception_ptr>()) {}
    bool await_ready() const { return false; }
    bool Suspend(detail::ResumerPtr resumer);
    // A predicate that threw fails the await with its exception.
    void await_resume() const {
        if (*failure_) std::rethrow_exception(*failure_);
    }

private:
    World* world_;
    std::function<bool()> predicate_;
    std::shared_ptr<std::exception_ptr> failure_;
};

class FrameDelayAwaiter {
public:
    FrameDelayAwaiter(World& world, int frames, double seconds, bool timed)
        : world_(&world), frames_(frames), seconds_(seconds), timed_(timed) {}
    bool await_ready() const { return false; }
    bool Suspend(detail::ResumerPtr resumer);
    void await_resume() const {}

private:
    World* world_;
    int frames_;
    double seconds_;
    bool timed_;
};

// While waiting it does not hold the operation: one the scene manager drops
// uncompleted (at shutdown) lets the waiting coroutine go.
class SceneOperationAwaiter {
public:
    explicit SceneOperationAwaiter(AsyncOperationPtr operation)
        : operation_(std::move(operation)), scene_(std::make_shared<Scene*>(nullptr)) {}
    bool await_ready() const { return !operation_ || operation_->IsDone(); }
    bool Suspend(detail::ResumerPtr resumer);
    // The scene loaded or unloaded (null for no operation).
    Scene* await_resume() const { return operation_ ? operation_->GetScene() : *scene_; }

private:
    AsyncOperationPtr operation_;
    std::shared_ptr<Scene*> scene_;
};

WaitUntilAwaiter WaitUntil(std::function<bool()> predicate, World* world = nullptr);
FrameDelayAwaiter NextFrame(World* world = nullptr);
// Goes on in step 6 of the frame `frames` frames from now (at least 1).
FrameDelayAwaiter DelayFrames(int frames, World* world = nullptr);
// Goes on in the first step 6 at least `seconds` of game time from now.
FrameDelayAwaiter DelaySeconds(double seconds, World* world = nullptr);

// A scene operation as a task, for WhenAll and for code that is not a coroutine.
Task<Scene*> ToTask(AsyncOperationPtr operation);

}  // namespace eng::task

namespace eng {
// Lets a task coroutine `co_await` a scene operation directly.
inline task::SceneOperationAwaiter AsAwaitable(const AsyncOperationPtr& operation) {
    return task::SceneOperationAwaiter(operation);
}
}  // namespace eng
