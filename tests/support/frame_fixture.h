#pragma once
// A fresh application context and world for a test, frames stepped by hand,
// and a recorder component that logs its hooks with frame numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/world.h"

namespace eng::test {

inline constexpr float kFrameDt = 1.0f / 60.0f;

// What happened, in order: "<frame> <who> <what>".
class EventLog {
public:
    void Add(int64_t frame, std::string_view who, std::string_view what);
    const std::vector<std::string>& Lines() const { return lines_; }
    // Lines whose <what> is `what`.
    std::vector<std::string> Only(std::string_view what) const;
    // Lines whose <who> is `who`.
    std::vector<std::string> Of(std::string_view who) const;
    void Clear() {
        lines_.clear();
        entries_.clear();
    }

private:
    struct Entry {
        std::string who;
        std::string what;
    };
    std::vector<std::string> lines_;
    std::vector<Entry> entries_;  // parallel to lines_; names may contain spaces
};

// Logs created, started, frame, after-frame, physics-step, enabled-changed,
// trigger-entered, trigger-left and destroyed. `who` defaults to the object's name.
// Registered as "HookRecorder"; one made by name writes to the harness's log.
class HookRecorder : public Component {
public:
    HookRecorder();
    EventLog* log = nullptr;
    std::string who;

    void OnCreated() override { Record("created"); }
    void OnStarted() override { Record("started"); }
    void OnFrame(float) override { Record("frame"); }
    void OnAfterFrame(float) override { Record("after-frame"); }
    void OnPhysicsStep(float) override { Record("physics-step"); }
    void OnEnabledChanged() override { Record("enabled-changed"); }
    void OnTriggerEntered(Component&) override { Record("trigger-entered"); }
    void OnTriggerLeft(Component&) override { Record("trigger-left"); }
    void OnDestroyed() override { Record("destroyed"); }

protected:
    void Record(std::string_view what);
};

// Usable outside GoogleTest fixtures (parameterised tests, e2e drivers).
class FrameHarness {
public:
    // Resets the AppContext, then makes a world with one empty scene "Test".
    // Exceptions escaping hooks are rethrown so that a test sees them.
    FrameHarness();
    virtual ~FrameHarness();

    World& world() { return *world_; }
    Scene& scene() { return *scene_; }
    int64_t frame() const { return world_->GetTime().FrameCount(); }

    // Runs `frames` frames of `dt` each.
    void Step(int frames = 1, float dt = kFrameDt);
    // Steps until the predicate holds or `maxFrames` ran; true when it held.
    template <typename Pred>
    bool StepUntil(Pred pred, int maxFrames = 600, float dt = kFrameDt) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step(1, dt);
        }
        return pred();
    }

    SceneObject* Create(std::string name, SceneObject* parent = nullptr);
    // Adds a recorder writing to `log` (who: `who`, else the object's name).
    HookRecorder* Record(SceneObject* object, std::string who = {});

    EventLog log;

private:
    std::unique_ptr<World> world_;
    Scene* scene_ = nullptr;
};

class FrameFixture : public ::testing::Test, public FrameHarness {};

}  // namespace eng::test
