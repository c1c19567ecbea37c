/*
 * Pins down when component hooks run and how creating, activating, disabling and destroying change
 * that order. The ordering tests attach recorders with Record, advance the world with Step and
 * compare the lines in log, which hold the frame number, the object name and the hook. Frame 0 is
 * the time before the first Step, and an action between two Steps is logged under the frame that
 * ended last. Small components override single hooks to create, destroy or throw in mid-frame. The
 * last test makes its own World, because it looks at what happens while a world is torn down.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"

namespace eng {
namespace {

using test::FrameFixture;
class CoreHooks : public FrameFixture {};
using test::HookRecorder;
using Lines = std::vector<std::string>;

// Overriding one of the two trigger hooks is enough for the whole kHookTrigger flag; LeavesOnly
// shows the same for the other one.
struct EntersOnly : Component {
    void OnTriggerEntered(Component&) override {}
};
struct LeavesOnly : Component {
  private:
    void OnTriggerLeft(Component&) override {}
};
struct FramesOnly : Component {
    void OnFrame(float) override {}
};

TEST_F(CoreHooks, ClassesTellWhichTriggerHooksTheyOverride) {
    static_assert(HookFlagsOf<EntersOnly>() == kHookTrigger);
    static_assert(HookFlagsOf<LeavesOnly>() == kHookTrigger);  // private overrides count
    static_assert(HookFlagsOf<FramesOnly>() == kHookFrame);
    SceneObject* o = Create("O");
    EXPECT_EQ(o->AddComponent<EntersOnly>()->OverriddenHooks(), kHookTrigger);
    // Masked, unlike the check above: this line asks just that the trigger bit is absent and
    // leaves other bits open.
    EXPECT_EQ(o->AddComponent<FramesOnly>()->OverriddenHooks() & kHookTrigger, 0);
}

TEST_F(CoreHooks, HooksRunInFrameOrderWithFrameNumbers) {
    SceneObject* a = Create("A");
    Record(a);
    // One fixed step per frame: the frame dt equals the fixed step.
    Step(2, 0.02f);
    // Runs between frames, so the destroyed line carries frame 2, and the Step after it adds no
    // line for A.
    world().Destroy(a);
    Step(1, 0.02f);
    EXPECT_EQ(log.Lines(), (Lines{"0 A created", "1 A started", "1 A physics-step", "1 A frame", "1 A after-frame",
                                  "2 A physics-step", "2 A frame", "2 A after-frame", "2 A destroyed"}));
}

TEST_F(CoreHooks, FrameHooksRunInCreationOrderAndOnlyForLiveComponents) {
    SceneObject* a = Create("A");
    SceneObject* b = Create("B");
    SceneObject* c = Create("C");
    // B gets its recorder before A although A is the older object: the order of the frame hooks
    // follows the creation of the components, so B comes first in frame 1.
    Record(b);
    Record(a);
    HookRecorder* rc = Record(c);
    rc->SetEnabled(false);
    Step();
    EXPECT_EQ(log.Only("frame"), (Lines{"1 B frame", "1 A frame"}));
    // A disabled component does not start.
    EXPECT_EQ(log.Of("C"), (Lines{"0 C created", "0 C enabled-changed"}));
    log.Clear();
    rc->SetEnabled(true);  // logs enabled-changed at frame 1
    // The component's own enabled flag stays on, yet it logs enabled-changed, because an inactive
    // object turns off its components too.
    b->SetActive(false);
    Step();
    EXPECT_EQ(log.Lines(), (Lines{"1 C enabled-changed", "1 B enabled-changed", "2 C started", "2 A physics-step",
                                  "2 C physics-step", "2 A frame", "2 C frame", "2 A after-frame",
                                  "2 C after-frame"}));
}

// A component added to an active object during the frame is created at once
// and starts in the next frame's start pass.
struct Spawner : Component {
    int64_t spawnAt = 1;
    void OnFrame(float) override {
        // The equality test makes this happen in a single frame; without it another Child would
        // appear in each frame.
        if (GetWorld().GetTime().FrameCount() != spawnAt) return;
        SceneObject* child = GetWorld().CreateObject("Child", &Object());
        child->AddComponent<HookRecorder>();
    }
};

TEST_F(CoreHooks, ComponentAddedDuringFrameStartsNextFrame) {
    // Parent has no recorder, so the log holds lines of Child alone. Child misses the physics
    // step, frame and after-frame hooks of frame 1, in which it was made.
    Create("Parent")->AddComponent<Spawner>();
    Step(3);
    EXPECT_EQ(log.Lines(), (Lines{"1 Child created", "2 Child started", "2 Child physics-step", "2 Child frame",
                                  "2 Child after-frame", "3 Child physics-step", "3 Child frame",
                                  "3 Child after-frame"}));
}

TEST_F(CoreHooks, DestroyTakesEffectAtOnceForTheWholeTree) {
    SceneObject* root = Create("Root");
    SceneObject* child = Create("Child", root);
    SceneObject* hidden = Create("Hidden", root);
    hidden->SetActive(false);
    Record(root);
    HookRecorder* childRec = Record(child);
    Record(hidden);  // never created: it is inactive
    bool rootLifetime = false, childLifetime = false, componentLifetime = false;
    // Three separate lifetimes, one for the root object, one for the child object and one for the
    // child's component: destroying the root has to dispose of them all within the call.
    root->GetLifetime().Add(MakeDisposable([&] { rootLifetime = true; }));
    child->GetLifetime().Add(MakeDisposable([&] { childLifetime = true; }));
    childRec->GetLifetime().Add(MakeDisposable([&] { componentLifetime = true; }));
    Handle<SceneObject> hChild(child);
    Handle<HookRecorder> hRec(childRec);
    // Lets the active recorders be created and started first, so that the cleared log shows
    // nothing but the effects of Destroy.
    Step();
    log.Clear();

    world().Destroy(root);
    EXPECT_FALSE(hChild);
    EXPECT_FALSE(hRec);
    EXPECT_TRUE(rootLifetime && childLifetime && componentLifetime);
    // The parent's hook comes before the child's.
    EXPECT_EQ(log.Lines(), (Lines{"1 Root destroyed", "1 Child destroyed"}));
    // Memory stays valid until the end of the frame.
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_EQ(child->Name(), "Child");
    // Searches and the scene's root list drop destroyed objects at once, although their memory is
    // still held.
    EXPECT_EQ(world().FindFirst<HookRecorder>(), nullptr);
    EXPECT_TRUE(scene().RootObjects().empty());
    // The root pointer can still be passed because no Step has run since the first Destroy.
    world().Destroy(root);  // again: nothing
    Step(2);
    EXPECT_EQ(log.Lines().size(), 2u);
}

struct SelfDestroyer : Component {
    void OnFrame(float) override {
        // The hook goes on using its own object after this call, which works because Destroy marks
        // things at once and frees them later.
        GetWorld().Destroy(&Object());
        // This object and this component stay readable until the end of the frame.
        sawItself = Object().IsDestroyed() && IsDestroyed() && GetLifetime().IsDisposed();
    }
    bool sawItself = false;
};

TEST_F(CoreHooks, DestroyDuringFrameStopsLaterHooksAndKeepsMemory) {
    SceneObject* a = Create("A");
    // Added before the recorder, so its frame hook runs first. The recorder's frame and
    // after-frame hooks would follow in the same frame and must not appear.
    auto* s = a->AddComponent<SelfDestroyer>();
    Record(a);
    bool seen = false;
    // This signal comes after the frame hooks but before the memory is released, so s can still be
    // read here.
    world().AfterFrameSignal().Connect([&](float) { seen = s->sawItself; });
    Step();
    EXPECT_TRUE(seen);
    EXPECT_EQ(log.Lines(), (Lines{"0 A created", "1 A started", "1 A destroyed"}));
}

TEST_F(CoreHooks, DestroyAfterDelayFirstDueWins) {
    SceneObject* a = Create("A");
    Record(a);
    world().Destroy(a, 0.5);
    // The earliest time stands between two later ones, so neither the first nor the last request
    // wins by its place. At 0.02 per frame, 0.2 is reached in frame 10.
    world().Destroy(a, 0.2);
    world().Destroy(a, 1.0);
    Step(11, 0.02f);  // game time 0.22
    EXPECT_EQ(log.Only("destroyed"), (Lines{"10 A destroyed"}));
}

TEST_F(CoreHooks, DestroyComponentAlone) {
    SceneObject* a = Create("A");
    HookRecorder* r = Record(a);
    Handle<Component> h(r);
    Step();
    world().Destroy(r);
    EXPECT_FALSE(h);
    EXPECT_EQ(a->GetComponent<HookRecorder>(), nullptr);
    EXPECT_FALSE(a->IsDestroyed());
    Step();
    // The hook ran once, inside Destroy: the Step after it left no newer line.
    EXPECT_EQ(log.Lines().back(), "1 A destroyed");
    EXPECT_EQ(a->ComponentCount(), 0);
}

// A frame in which a few of many objects go closes up the lists by lookup,
// one in which many go by a walk: either way every list keeps its order and
// loses exactly those, in every scene, also for an object moved between scenes.
TEST_F(CoreHooks, DestroyingAFewOrManyAmongManyLeavesEveryListInOrder) {
    Scene* second = world().Scenes().CreateScene("Second");
    std::vector<SceneObject*> all;
    for (int i = 0; i < 60; ++i) {
        // Every third object, o2, o5 and so on up to o59, goes to the second scene: 20 there and
        // 40 in the default scene.
        SceneObject* o = i % 3 == 2 ? world().CreateObject(fmt::format("o{}", i), *second) : Create(fmt::format("o{}", i));
        Record(o);
        all.push_back(o);
    }
    // 4 % 3 is 1, so o4 began in the default scene; this move is why expected counts i == 4 as
    // belonging to the second.
    all[4]->GetTransform().SetParent(&all[5]->GetTransform());  // into the second scene, among older ones
    Step();
    auto names = [](const Scene& s) {
        std::vector<std::string> out;
        for (SceneObject* o : s.ObjectList()) out.push_back(o->Name());
        return out;
    };
    // Rebuilds a scene's list from the creation numbers. The comparison sets "belongs to the
    // second scene" against "s is the second scene": o7 gives false, so it is listed when s is the
    // default scene.
    auto expected = [&](const Scene& s, const std::set<int>& gone) {
        std::vector<std::string> out;
        for (int i = 0; i < 60; ++i)
            if (!gone.count(i) && (i % 3 == 2 || i == 4) == (&s == second)) out.push_back(fmt::format("o{}", i));
        return out;
    };
    // A few: a child moved between scenes, its new parent's sibling, a lone
    // component on a live object, two in the default scene.
    world().Destroy(all[4]);
    world().Destroy(all[8]);
    world().Destroy(all[0]);
    world().Destroy(all[31]);
    world().Destroy(all[7]->GetComponent<HookRecorder>());
    Step();
    std::set<int> gone{0, 4, 8, 31};
    EXPECT_EQ(names(scene()), expected(scene(), gone));
    EXPECT_EQ(names(*second), expected(*second, gone));
    EXPECT_EQ(all[7]->ComponentCount(), 0);
    // Of 60 recorders, four went with their objects and one was taken off o7, so 55 remain and
    // five destroyed lines were logged.
    EXPECT_EQ(world().FindAll<HookRecorder>().size(), 60u - gone.size() - 1);
    EXPECT_EQ(log.Only("destroyed").size(), gone.size() + 1);
    // Many: half of what is left, and new objects made after.
    for (int i = 1; i < 60; i += 2)
        if (!gone.count(i)) {
            // There are 30 odd numbers and o31 is already gone, so 29 of the 56 remaining objects
            // go. o5 is among them, but its child o4 went earlier, so nothing else is pulled
            // along.
            world().Destroy(all[static_cast<std::size_t>(i)]);
            gone.insert(i);
        }
    Step();
    EXPECT_EQ(names(scene()), expected(scene(), gone));
    EXPECT_EQ(names(*second), expected(*second, gone));
    SceneObject* late = Create("late");
    world().Destroy(all[2]);
    gone.insert(2);
    Step();
    // expected knows just o0 to o59, so "late" is added by hand. It belongs at the end as the
    // newest object of the default scene; o2 was in the second.
    auto withLate = expected(scene(), gone);
    withLate.push_back("late");
    EXPECT_EQ(names(scene()), withLate);
    EXPECT_EQ(names(*second), expected(*second, gone));
    EXPECT_FALSE(late->IsDestroyed());
}

// Both are read from the component and the object alone, without a walk:
// they must follow every way the hierarchy's activity and the components change.
TEST_F(CoreHooks, ActiveAndEnabledAndComponentCountFollowTheirChanges) {
    SceneObject* root = Create("Root");
    SceneObject* child = Create("Child", root);
    SceneObject* off = Create("Off");
    off->SetActive(false);
    HookRecorder* r = Record(child);
    HookRecorder* second = Record(child);
    // Attached while Off is inactive, so its state has to be right from the start and not just
    // after a later change.
    HookRecorder* hidden = Record(Create("Hidden", off));
    EXPECT_TRUE(r->IsActiveAndEnabled());
    EXPECT_FALSE(hidden->IsActiveAndEnabled()) << "attached under an inactive object";
    root->SetActive(false);
    EXPECT_FALSE(r->IsActiveAndEnabled());
    root->SetActive(true);
    EXPECT_TRUE(r->IsActiveAndEnabled());
    child->GetTransform().SetParent(&off->GetTransform());
    EXPECT_FALSE(r->IsActiveAndEnabled()) << "moved under an inactive object";
    // One activation must reach both the child that was moved here and the one created here.
    off->SetActive(true);
    EXPECT_TRUE(r->IsActiveAndEnabled());
    EXPECT_TRUE(hidden->IsActiveAndEnabled());
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsActiveAndEnabled());
    r->SetEnabled(true);

    EXPECT_EQ(child->ComponentCount(), 2);
    world().Destroy(second);
    EXPECT_FALSE(second->IsActiveAndEnabled());
    // The count falls inside Destroy, before the memory goes. The Step below shows that the later
    // removal does not lower it a second time.
    EXPECT_EQ(child->ComponentCount(), 1);
    Step();
    EXPECT_EQ(child->ComponentCount(), 1);
    world().Destroy(child);
    // r and child are still readable because no Step has run since the child was destroyed.
    EXPECT_FALSE(r->IsActiveAndEnabled());
    EXPECT_EQ(child->ComponentCount(), 0);
    // Added to a destroyed object: never counted.
    Record(child);
    EXPECT_EQ(child->ComponentCount(), 0);
}

TEST_F(CoreHooks, InactiveObjectIsCreatedAtFirstActivation) {
    TreeBuilder b = world().BeginBuild(&scene());
    SceneObject* root = b.CreateObject("Root");
    SceneObject* off = b.CreateObject("Off", root);
    // Set before Finish, so Finish skips the created hooks of Off and of Below, which is active
    // itself but has an inactive parent.
    off->SetActive(false);
    SceneObject* below = b.CreateObject("Below", off);
    b.AddComponent<HookRecorder>(*root);
    b.AddComponent<HookRecorder>(*off);
    b.AddComponent<HookRecorder>(*below);
    EXPECT_TRUE(log.Lines().empty());  // no created hook before Finish
    b.Finish();
    EXPECT_EQ(log.Lines(), (Lines{"0 Root created"}));
    // Brings the frame count to 2, which is the number on the created lines below.
    Step(2);
    log.Clear();
    int activeChanges = 0;
    below->ActiveChanged().Connect([&] { ++activeChanges; });
    // The created hooks run inside this call, parent before child; the started hooks wait for the
    // next frame, number 3.
    off->SetActive(true);
    EXPECT_EQ(log.Lines(), (Lines{"2 Off created", "2 Below created"}));
    EXPECT_EQ(activeChanges, 1);
    Step();
    EXPECT_EQ(log.Only("started"), (Lines{"3 Off started", "3 Below started"}));
    // Deactivating again runs no destroyed hook and keeps the lifetime.
    off->SetActive(false);
    EXPECT_FALSE(off->GetLifetime().IsDisposed());
    EXPECT_EQ(activeChanges, 2);
}

TEST_F(CoreHooks, NeverCreatedComponentGetsNoDestroyedHook) {
    SceneObject* off = Create("Off");
    // Must precede Record: on an active object the created hook would run at once, and a destroyed
    // hook would then follow.
    off->SetActive(false);
    Record(off);
    world().Destroy(off);
    Step();
    EXPECT_TRUE(log.Lines().empty());
}

struct Failing : Component {
    void OnFrame(float) override { throw std::runtime_error("boom"); }
};

TEST_F(CoreHooks, ExceptionInHookIsLoggedAndTheFrameGoesOn) {
    // With rethrowing off, the world logs and counts what a hook throws. Bad throws in both
    // frames, giving two errors, and Good still gets its frame hook after it.
    world().SetRethrowExceptions(false);
    log::Capture capture;
    Create("Bad")->AddComponent<Failing>();
    Record(Create("Good"));
    Step(2);
    EXPECT_EQ(log.Only("frame"), (Lines{"1 Good frame", "2 Good frame"}));
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "boom"));
    EXPECT_EQ(world().ExceptionCount(), 2);

    // The same exception now leaves Step and reaches the caller.
    world().SetRethrowExceptions(true);
    EXPECT_THROW(Step(), std::runtime_error);
}

TEST_F(CoreHooks, FixedStepsFollowTheAccumulator) {
    int steps = 0;
    world().PhysicsStepSignal().Connect([&](float dt) {
        // Exact comparison is right here: the signal passes on the fixed step, not the frame time
        // of 1/60.
        EXPECT_EQ(dt, 0.02f);
        ++steps;
    });
    // 600 frames of 1/60 second make 10 seconds, or 500 steps of 0.02. Since 1/60 has no exact
    // float form, a step lost or gained through rounding would show here.
    Step(600, 1.0f / 60.0f);
    EXPECT_EQ(steps, 500);
    EXPECT_EQ(world().GetTime().StepCount(), 500);
    // A long frame runs at most the bound and drops the backlog.
    world().GetTime().SetMaxStepsPerFrame(4);
    steps = 0;
    // One second would be 50 steps. The bound lets 4 run, and the zero-length frame after it shows
    // that the other 46 were not kept for later.
    Step(1, 1.0f);
    EXPECT_EQ(steps, 4);
    Step(1, 0.0f);
    EXPECT_EQ(steps, 4);
}

TEST_F(CoreHooks, SystemsRunAtTheirStagesInOrder) {
    std::vector<std::string> seen;
    // Added before the system with number 100 but run after it: within a stage the number decides,
    // not the order of adding.
    auto late300 = world().AddSystem(FrameStage::LateUpdate, 300, [&](float) { seen.push_back("late300"); });
    // The returned object is dropped here, yet the system still runs in both frames; it takes an
    // explicit Dispose, as for late300 below, to remove one.
    world().AddSystem(FrameStage::LateUpdate, 100, [&](float) { seen.push_back("late100"); });
    world().AddSystem(FrameStage::Animation, 0, [&](float) { seen.push_back("anim"); });
    world().AddSystem(FrameStage::Input, 0, [&](float) { seen.push_back("input"); });
    world().AddSystem(FrameStage::PhysicsSimulate, 0, [&](float) { seen.push_back("simulate"); });
    world().PhysicsStepSignal().Connect([&](float) { seen.push_back("step"); });
    world().FrameSignal().Connect([&](float) { seen.push_back("frame"); });
    world().AfterFrameSignal().Connect([&](float) { seen.push_back("after"); });
    world().GetScheduler().DelayFrames(1, [&] { seen.push_back("delay"); });
    Step(1, 0.02f);
    EXPECT_EQ(seen, (Lines{"step", "simulate", "input", "frame", "delay", "anim", "after", "late100", "late300"}));
    late300->Dispose();
    seen.clear();
    // A frame of zero length has no fixed step, so "step" and "simulate" are missing, and "delay"
    // had its one run in the frame before.
    Step(1, 0.0f);
    EXPECT_EQ(seen, (Lines{"input", "frame", "anim", "after", "late100"}));
}

// GetModule passes the world to the constructor, so a module type needs one that takes a World&.
struct Counter {
    explicit Counter(World& w) : world(&w) { ++made; }
    World* world;
    static inline int made = 0;
};

TEST_F(CoreHooks, ModulesAreMadeOnFirstUse) {
    // The counter is static and outlives a test, so it is reset before counting.
    Counter::made = 0;
    // FindModule just looks and makes nothing; the first GetModule below constructs the module and
    // the second returns the same one.
    EXPECT_EQ(world().FindModule<Counter>(), nullptr);
    Counter& a = world().GetModule<Counter>();
    Counter& b = world().GetModule<Counter>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.world, &world());
    EXPECT_EQ(Counter::made, 1);
    EXPECT_EQ(World::Current(), &world());
}

TEST_F(CoreHooks, LayerAndActivationSignals) {
    log::Capture capture;
    SceneObject* a = Create("A");
    int layerChanges = 0;
    a->LayerChanged().Connect([&] { ++layerChanges; });
    a->SetLayer(5);
    // The same value again is no change and raises no signal. 32 and -1 are refused with one error
    // each, and the layer stays 5.
    a->SetLayer(5);
    a->SetLayer(32);
    a->SetLayer(-1);
    EXPECT_EQ(a->Layer(), 5);
    EXPECT_EQ(layerChanges, 1);
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Layer 32 of object 'A'"));

    SceneObject* child = Create("Child", a);
    child->SetActive(false);
    int childChanges = 0;
    // Connected after the child was switched off, so that change is not counted. The signal
    // follows the state in the hierarchy, not the object's own flag.
    child->ActiveChanged().Connect([&] { ++childChanges; });
    a->SetActive(false);  // the child was inactive already: no change for it
    child->SetActive(true);  // still inactive in the hierarchy
    EXPECT_EQ(childChanges, 0);
    // The child's own flag was turned on above, so activating the parent now changes its state in
    // the hierarchy.
    a->SetActive(true);
    EXPECT_EQ(childChanges, 1);
    EXPECT_TRUE(child->ActiveInHierarchy());
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Leaves a replacement behind when destroyed, `depth` times over.
struct Respawner : Component {
    // Points to the test's log, which must outlive the world. It has to be set on each new
    // component because OnDestroyed uses it without a check.
    test::EventLog* log = nullptr;
    int depth = 0;
    void OnDestroyed() override {
        log->Add(0, Object().Name(), "destroyed");
        // Ends the chain: with depth 2, R leaves R+ with depth 1, which leaves R++ with depth 0,
        // which leaves nothing.
        if (depth == 0) return;
        auto* next = GetWorld().CreateObject(Object().Name() + "+")->AddComponent<Respawner>();
        next->log = log;
        next->depth = depth - 1;
    }
};

TEST(CoreTeardown, DestroyedHooksRunForObjectsMadeDuringTeardown) {
    AppContext::ResetForTests();
    test::EventLog log;
    {
        // The inner scope destroys the world while log, declared outside, is still alive to take
        // the lines of the destroyed hooks.
        World world;
        world.Scenes().CreateScene("S");
        auto* r = world.CreateObject("R")->AddComponent<Respawner>();
        r->log = &log;
        r->depth = 2;
    }
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"0 R destroyed", "0 R+ destroyed", "0 R++ destroyed"}));
    EXPECT_EQ(World::Current(), nullptr);
}

}  // namespace
}  // namespace eng
