// deps: engine_core engine_log
// One frame of N objects, each with a component that has a frame hook and a
// physics-step hook (the frame dt equals the fixed step, so each runs once).
// ns_per_hook is the frame's cost divided by the hook calls it made.

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/app_context.h"
#include "engine/core/world.h"

namespace {

struct Spinner : eng::Component {
    float angle = 0.0f;
    float speed = 1.0f;
    void OnFrame(float dt) override { angle += speed * dt; }
    void OnPhysicsStep(float dt) override { speed += dt * 0.001f; }
};

// Overrides nothing per frame: must cost nothing per frame.
struct Idle : eng::Component {
    int value = 0;
};

void FrameWithHooks(benchmark::State& state) {
    eng::AppContext::ResetForTests();
    const auto objects = static_cast<int>(state.range(0));
    const auto idlePerObject = static_cast<int>(state.range(1));
    eng::World world;
    world.Scenes().CreateScene("Bench");
    for (int i = 0; i < objects; ++i) {
        eng::SceneObject* o = world.CreateObject("Object");
        o->AddComponent<Spinner>();
        for (int k = 0; k < idlePerObject; ++k) o->AddComponent<Idle>();
    }
    const float dt = world.GetTime().FixedDt();
    world.Frame(dt);  // the start pass
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) world.Frame(dt);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    const double hooks = 2.0 * objects * static_cast<double>(state.iterations());
    state.counters["ns_per_hook"] = elapsed.count() / hooks;
    state.counters["steps_per_frame"] = world.GetTime().StepsThisFrame();
}

BENCHMARK(FrameWithHooks)->Args({1000, 0})->Args({10000, 0})->Args({10000, 4})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
