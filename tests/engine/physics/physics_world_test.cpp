// The physics components inside a running world: trigger dispatch, inactive
// objects, run-time switches, bad input, compound children, layers, an
// editable mesh ground, the character controller and a pinned run.

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include "engine/assets/fields.h"
#include "engine/assets/scene_loader.h"
#include "engine/log/log.h"
#include "engine/render/mesh.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace eng::physics {
namespace {

// Length of one fixed step in seconds. StepPhysics uses it as the frame time too, so step counts
// in the tests turn straight into time: 50 steps are one second.
constexpr float kStep = 0.02f;

// Records trigger hooks of its object: "<step> <enter|leave> <other object>".
class TriggerRecorder : public Component {
public:
    // Points to a log the recorder doesn't own. It must be set before the first hook fires,
    // because Add writes through it unchecked; Watch sets it right after adding the component.
    std::vector<std::string>* lines = nullptr;
    // Optional. It runs after the entry has been logged, so a callback that destroys objects can't
    // change the line for the entry that called it.
    std::function<void(Component&)> onEnter;
    void OnTriggerEntered(Component& other) override {
        Add("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerLeft(Component& other) override { Add("leave", other); }

private:
    // The step number is read at the moment of dispatch, so a test can tell in which step a hook
    // ran. The other object's name is copied into the line, which stays readable after that object
    // is destroyed.
    void Add(const char* what, Component& other) {
        lines->push_back(std::to_string(PhysicsWorld::Of(GetWorld()).StepCount()) + " " + what + " " +
                         other.Object().Name());
    }
};

// Overrides no trigger hook. Adding it to a trigger's object shows that a component without hooks
// doesn't make the trigger heard.
class Inert : public Component {};

class PhysicsComponents : public test::FrameFixture {
protected:
    // Runs before each test body, because scene files and AddComponent by class name look these
    // classes up in the registry.
    PhysicsComponents() { RegisterPhysicsClasses(AppContext::Get()); }

    PhysicsWorld& physics() { return PhysicsWorld::Of(world()); }
    // Exactly one fixed step per frame.
    void StepPhysics(int steps = 1) { Step(steps, kStep); }
    // Rounds to the nearest step because the float division can land just under a whole number,
    // where a plain cast would lose a step. Simulate(0.5f) is 25 steps.
    void Simulate(float seconds) { StepPhysics(static_cast<int>(std::lround(seconds / kStep))); }

    // Without a Rigidbody the box is static. The size is the full extent and not the half: a
    // height of 1 centred at y = -0.5 has its top at y = 0.
    SceneObject* Box(std::string name, glm::vec3 at, glm::vec3 size, bool trigger = false) {
        SceneObject* o = Create(std::move(name));
        o->GetTransform().SetPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return o;
    }
    // The top face lies at y = 0 and reaches 20 units each way in x and z, so a ball of radius 0.5
    // rests on it at y = 0.5.
    SceneObject* Ground() { return Box("ground", {0, -0.5f, 0}, {40, 1, 40}); }
    // A dynamic body under gravity unless the test changes it. The sphere on the same object
    // becomes the body's shape.
    SceneObject* Ball(std::string name, glm::vec3 at, float radius = 0.5f) {
        SceneObject* o = Create(std::move(name));
        o->GetTransform().SetPosition(at);
        o->AddComponent<Rigidbody>();
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        return o;
    }
    // Recorders added here share one log, so a test that watches several objects gets their lines
    // merged in the order of dispatch. Adding one also makes a trigger on that object heard.
    TriggerRecorder* Watch(SceneObject* o) {
        auto* r = o->AddComponent<TriggerRecorder>();
        r->lines = &lines;
        return r;
    }
    std::vector<std::string> lines;
};

// The zone spans y 4.5 to 5.5 and the ball has radius 0.5, so it touches from y = 6 down to y = 4.
// In two seconds of free fall from y = 8 it drops nearly 20 units, well clear below.
TEST_F(PhysicsComponents, BodyFallingThroughTriggerGivesOneEntryAndOneExitToHooksAndSignals) {
    SceneObject* zone = Box("zone", {0, 5, 0}, {4, 1, 4}, true);
    Watch(zone);
    std::vector<std::string> signalled;
    auto* trigger = zone->GetComponent<BoxCollider>();
    trigger->TriggerEntered().Connect([&](Collider& other) { signalled.push_back("enter " + other.Object().Name()); });
    trigger->TriggerLeft().Connect([&](Collider& other) { signalled.push_back("leave " + other.Object().Name()); });
    Ball("ball", {0, 8, 0});
    Simulate(2.0f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" enter ball"), std::string::npos);
    EXPECT_NE(lines[1].find(" leave ball"), std::string::npos);
    // Each line begins with its step number; stoi reads those digits and stops at the space.
    EXPECT_LT(std::stoi(lines[0]), std::stoi(lines[1]));
    EXPECT_EQ(signalled, (std::vector<std::string>{"enter ball", "leave ball"}));
}

// A leave is reported when a collider moves out of a trigger, not when it is taken out of the
// world. The three ways of taking it out must agree on that.
TEST_F(PhysicsComponents, ColliderLeavingTheWorldInsideATriggerGivesNoExit) {
    enum class Way { Disable, Deactivate, Destroy };
    for (Way way : {Way::Disable, Way::Deactivate, Way::Destroy}) {
        SCOPED_TRACE(static_cast<int>(way));
        lines.clear();
        SceneObject* ground = Ground();
        SceneObject* zone = Box("zone", {0, 1, 0}, {4, 2, 4}, true);
        Watch(zone);
        // Starts at its resting height inside the zone, which spans y 0 to 2, so the first step
        // gives exactly the one entry.
        SceneObject* ball = Ball("ball", {0, 0.5f, 0});
        StepPhysics();
        ASSERT_EQ(lines.size(), 1u);
        if (way == Way::Disable) ball->GetComponent<SphereCollider>()->SetEnabled(false);
        if (way == Way::Deactivate) ball->SetActive(false);
        if (way == Way::Destroy) world().Destroy(ball);
        Simulate(0.5f);
        EXPECT_EQ(lines.size(), 1u);
        world().Destroy(zone);
        world().Destroy(ground);
        // In the Destroy round the ball is already gone. The others are removed so that the next
        // round can build the same objects in the same places.
        if (way != Way::Destroy) world().Destroy(ball);
        StepPhysics();
    }
}

// Both balls enter in the same step, so the second entry is already due when the hook for the
// first destroys its object. The dispatch has to check each entry again just before delivering it.
TEST_F(PhysicsComponents, EntryWhoseOtherWasDestroyedEarlierInTheDispatchIsSkipped) {
    SceneObject* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, true);
    TriggerRecorder* rec = Watch(zone);
    physics().SetGravity({0, 0, 0});
    // The zone takes part in a step while it is empty, so both balls are new to it in the next
    // one.
    StepPhysics();
    SceneObject* first = Ball("first", {-1, 0, 0});
    SceneObject* second = Ball("second", {1, 0, 0});
    rec->onEnter = [&](Component& other) {
        if (&other.Object() == first) world().Destroy(second);
    };
    StepPhysics();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("enter first"), std::string::npos);
}

// While the object is inactive, forces and queued moves are lost, but velocity, radius and
// transform writes are kept and take effect once it is active again.
TEST_F(PhysicsComponents, InactiveBodyDropsForcesAndMovesButKeepsVelocityPoseAndFlags) {
    physics().SetGravity({0, 0, 0});
    SceneObject* ball = Ball("ball", {0, 0, 0});
    auto* body = ball->GetComponent<Rigidbody>();
    auto* sphere = ball->GetComponent<SphereCollider>();
    StepPhysics();
    ball->SetActive(false);
    // If this impulse or the move below survived, the ball would end far from x = 0. The check on
    // x covers both at once.
    body->AddForce({1000, 0, 0}, ForceMode::Impulse);
    body->MovePosition({50, 0, 0});
    body->SetVelocity({0, 0, 2});
    sphere->SetRadius(2.0f);
    ball->GetTransform().SetPosition({0, 10, 0});
    StepPhysics(5);
    EXPECT_EQ(physics().OverlapSphere({0, 10, 0}, 0.1f).size(), 0u);
    ball->SetActive(true);
    // The probe reaches from x = 1.85 to 1.95: inside the new radius of 2, far outside the old one
    // of 0.5.
    EXPECT_EQ(physics().OverlapSphere({1.9f, 10, 0}, 0.05f).size(), 1u);  // the new radius
    // The velocity set while inactive carries the ball 2 units along z in this second. Gravity is
    // off, so y stays at 10.
    Simulate(1.0f);
    glm::vec3 p = ball->GetTransform().Position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 10.0f, 1e-4f);
    EXPECT_NEAR(p.z, 2.0f, 1e-3f);
}

// Each setter or query given a NaN or an infinity must log exactly one error and leave the old
// state in place.
TEST_F(PhysicsComponents, NonFiniteInputIsRejectedWithAnError) {
    SceneObject* ball = Ball("ball", {0, 3, 0});
    auto* body = ball->GetComponent<Rigidbody>();
    StepPhysics();
    // Taken after one step of gravity, so it is about -0.196 in y and not zero. The later
    // comparison would therefore also notice a velocity that had been reset.
    glm::vec3 before = body->Velocity();
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"velocity", [&] { body->SetVelocity({nan, 0, 0}); }},
        {"force", [&] { body->AddForce({0, inf, 0}); }},
        {"force at position", [&] { body->AddForceAtPosition({1, 0, 0}, {nan, 0, 0}); }},
        {"move", [&] { body->MovePosition({0, 0, inf}); }},
        {"mass", [&] { body->SetMass(nan); }},
        {"radius", [&] { ball->GetComponent<SphereCollider>()->SetRadius(inf); }},
        {"gravity", [&] { physics().SetGravity({0, nan, 0}); }},
        {"raycast", [&] { physics().Raycast({0, 0, 0}, {nan, 1, 0}); }},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one belongs to that call alone.
        log::Capture capture;
        c.call();
        EXPECT_EQ(capture.Count(log::Level::Error), 1) << c.name;
    }
    EXPECT_EQ(body->Velocity(), before);
    EXPECT_EQ(physics().Gravity().y, -9.81f);
    // A bad value might have been queued and not refused. One more step would bring it into the
    // pose, which must still be finite.
    StepPhysics();
    EXPECT_TRUE(std::isfinite(ball->GetTransform().Position().y));
}

// A kinematic body hangs where it is, reaches a queued move exactly in one step, and falls again
// once it is made dynamic.
TEST_F(PhysicsComponents, KinematicSwitchAndMovePositionReachedInTheNextStep) {
    Ground();
    SceneObject* ball = Ball("ball", {0, 3, 0});
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetIsKinematic(true);
    Simulate(0.5f);
    EXPECT_EQ(ball->GetTransform().Position().y, 3.0f);
    body->MovePosition({2, 3, 0});
    StepPhysics();
    EXPECT_EQ(ball->GetTransform().Position(), glm::vec3(2, 3, 0));
    body->SetIsKinematic(false);
    Simulate(2.0f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
    // The move covered 2 units in one step of 0.02 s, a speed of 100 units per second. Staying at
    // x = 2 shows that this speed isn't kept when the body becomes dynamic.
    EXPECT_NEAR(ball->GetTransform().Position().x, 2.0f, 1e-3f);
}

// A transform's version shows whether the step wrote to it, even where the written pose would
// equal the old one. Sleeping bodies and kinematic ones that haven't moved must not be written.
TEST_F(PhysicsComponents, WriteBackTakesAwakeBodiesAndKinematicOnesMovedSinceTheLastStep) {
    Ground();
    SceneObject* resting = Ball("resting", {0, 0.5f, 0});
    SceneObject* falling = Ball("falling", {3, 5, 0});
    SceneObject* parked = Ball("parked", {6, 3, 0});
    SceneObject* moved = Ball("moved", {-3, 3, 0});
    SceneObject* gone = Ball("gone", {-6, 3, 0});
    SceneObject* freed = Ball("freed", {9, 3, 0});
    for (SceneObject* o : {parked, moved, gone, freed}) o->GetComponent<Rigidbody>()->SetIsKinematic(true);
    StepPhysics();
    // Put to sleep by hand so that the test needn't wait for it to happen.
    resting->GetComponent<Rigidbody>()->Sleep();
    // Read after the first step, so that whatever that step wrote is already counted.
    const uint64_t restingVersion = resting->GetTransform().Version();
    const uint64_t parkedVersion = parked->GetTransform().Version();
    moved->GetComponent<Rigidbody>()->MovePosition({-3, 4, 0});
    gone->GetComponent<Rigidbody>()->MovePosition({-6, 4, 0});
    // Destroyed with its move still queued; the next step has to get past a body that no longer
    // exists.
    world().Destroy(gone);
    // Moved while kinematic, then let go in the same frame: it falls from there.
    freed->GetComponent<Rigidbody>()->MovePosition({9, 4, 0});
    freed->GetComponent<Rigidbody>()->SetIsKinematic(false);
    StepPhysics();
    EXPECT_EQ(resting->GetTransform().Version(), restingVersion);  // asleep: not written
    EXPECT_EQ(parked->GetTransform().Version(), parkedVersion);    // kinematic, not moved
    EXPECT_EQ(moved->GetTransform().Position(), glm::vec3(-3, 4, 0));
    EXPECT_LT(falling->GetTransform().Position().y, 5.0f);
    EXPECT_LT(freed->GetTransform().Position().y, 4.0f);
    // One step of gravity lowers the ball by only about 0.004, to roughly 3.996. The bound of 3.5
    // tells a fall from the move's target apart from one that began at the old height of 3.
    EXPECT_GT(freed->GetTransform().Position().y, 3.5f);
    // Nothing is queued this time: the kinematic ball must stay at its target and not return to
    // the pose it had before the move.
    StepPhysics();
    EXPECT_EQ(moved->GetTransform().Position(), glm::vec3(-3, 4, 0));
}

TEST_F(PhysicsComponents, AMoveAndATransformWriteComposeByOrderPartByPart) {
    // Each write is a queued move or a transform write of one part; for each
    // part the later one holds, and neither undoes the other's part.
    enum Write { MovePos, MoveRot, SetPos, SetRot };
    // The moved, placed and start positions lie units apart, as do the turns in angle, so taking
    // the wrong part can't slip through the tolerances below.
    const glm::vec3 moved{2, 3, 0}, placed{-1, 3, 4};
    const glm::quat movedTurn = eng::AngleAxis(90.0f, eng::kUp);
    const glm::quat setTurn = eng::AngleAxis(-30.0f, eng::kRight) * eng::AngleAxis(45.0f, eng::kUp);
    struct Case {
        std::vector<Write> writes;
        glm::vec3 position;
        glm::quat rotation;
    };
    // The expected value for a part that no write of the case touches: the start position or no
    // rotation.
    const glm::vec3 start{0, 3, 0};
    const glm::quat none = eng::kIdentityRotation;
    // The expected pose comes from the last write of each part. In {MovePos, MoveRot, SetRot,
    // SetPos} the last position write is SetPos and the last rotation write is SetRot, which gives
    // placed and setTurn.
    const std::vector<Case> cases = {
        {{MovePos, SetRot}, moved, setTurn},      // facing a target while walking
        {{SetRot, MovePos}, moved, setTurn},
        {{MoveRot, SetRot}, start, setTurn},      // the write comes later: it holds
        {{SetRot, MoveRot}, start, movedTurn},
        {{MovePos, SetPos}, placed, none},
        {{SetPos, MovePos}, moved, none},
        {{MoveRot, SetPos}, placed, movedTurn},
        {{MovePos, MoveRot, SetRot, SetPos}, placed, setTurn},
        {{SetPos, SetRot, MovePos, MoveRot}, moved, movedTurn},
    };
    // Both kinds of body must follow the same rule, so every case runs once for each.
    for (bool kinematic : {false, true}) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(kinematic ? "kinematic" : "dynamic") + " case " + std::to_string(i));
            SceneObject* ball = Ball("ball", start);
            auto* body = ball->GetComponent<Rigidbody>();
            // One step of gravity would lower a dynamic ball by about 0.004, which is more than
            // the tolerance of 1e-4.
            body->SetUseGravity(false);
            body->SetIsKinematic(kinematic);
            // Brings the ball into the physics world at its start pose first, so the writes act on
            // a body that is already simulated.
            StepPhysics();
            Transform& t = ball->GetTransform();
            for (Write w : cases[i].writes) {
                if (w == MovePos) body->MovePosition(moved);
                if (w == MoveRot) body->MoveRotation(movedTurn);
                if (w == SetPos) t.SetPosition(placed);
                if (w == SetRot) t.SetRotation(setTurn);
            }
            StepPhysics();
            EXPECT_NEAR(glm::distance(t.Position(), cases[i].position), 0.0f, 1e-4f);
            // A quaternion and its negative are the same rotation, so the absolute value of the
            // dot product is compared with 1.
            EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), cases[i].rotation)), 1.0f, 1e-5f);
            // The body's own pose must agree with the transform's, or the next step would start
            // from a different place than the object shows.
            EXPECT_NEAR(glm::distance(body->Position(), cases[i].position), 0.0f, 1e-4f);
            EXPECT_NEAR(std::abs(glm::dot(body->Rotation(), cases[i].rotation)), 1.0f, 1e-5f);
            // Nothing is left over for the step after.
            StepPhysics();
            EXPECT_NEAR(glm::distance(t.Position(), cases[i].position), 0.0f, 1e-4f);
            EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), cases[i].rotation)), 1.0f, 1e-5f);
            world().Destroy(ball);
        }
    }
}

TEST_F(PhysicsComponents, ATransformTurnOfAMovingBodyAfterAQueryFlushStillHolds) {
    // A query between the move and the step brings the move in early; the
    // turn written after that is not undone by it.
    SceneObject* ball = Ball("ball", {0, 3, 0});
    auto* body = ball->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    StepPhysics();
    const glm::quat first = eng::AngleAxis(60.0f, eng::kUp), later = eng::AngleAxis(-20.0f, eng::kUp);
    body->MoveRotation(first);
    body->MovePosition({1, 3, 0});
    // Called only for its side effect: a query first brings pending moves into the physics world.
    // The sphere is far from the ball, and its result isn't used.
    physics().OverlapSphere({5, 5, 5}, 0.1f);
    ball->GetTransform().SetRotation(later);
    StepPhysics();
    EXPECT_NEAR(glm::distance(ball->GetTransform().Position(), glm::vec3(1, 3, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(ball->GetTransform().Rotation(), later)), 1.0f, 1e-5f);
}

// Setting the transform of a kinematic body directly must count for triggers just as MovePosition
// does.
TEST_F(PhysicsComponents, KinematicBodyMovedByItsTransformMeetsAStaticTrigger) {
    SceneObject* zone = Box("zone", {3, 0, 0}, {1, 1, 1}, true);
    Watch(zone);
    SceneObject* mover = Ball("mover", {0, 0, 0}, 0.25f);
    mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
    // Moves 0.25 a step, up to x = 6. The zone spans x 2.5 to 3.5 and the sphere adds 0.25, so
    // contact begins near x = 2.25 and ends near 3.75. The checks leave the exact steps open
    // because both places are borderline touches.
    for (int i = 1; i <= 24; ++i) {
        mover->GetTransform().SetPosition({0.25f * static_cast<float>(i), 0, 0});
        StepPhysics();
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("enter mover"), std::string::npos);
    EXPECT_NE(lines[1].find("leave mover"), std::string::npos);
}

// The child's trigger encloses the ball's own sphere and belongs to the same body, so that pair
// must not be reported. Another body in reach still is.
TEST_F(PhysicsComponents, BodysOwnTriggerOnAChildNeverReportsItsOwnColliders) {
    physics().SetGravity({0, 0, 0});
    SceneObject* ball = Ball("ball", {0, 0, 0});
    SceneObject* sensor = Create("sensor", ball);
    auto* t = sensor->AddComponent<SphereCollider>();
    t->SetIsTrigger(true);
    t->SetRadius(2.0f);
    Watch(sensor);
    EXPECT_EQ(t->AttachedRigidbody(), ball->GetComponent<Rigidbody>());
    Simulate(0.2f);
    EXPECT_TRUE(lines.empty());
    // Spans x 1 to 2: inside the trigger's radius of 2 but clear of the ball's own sphere, so
    // nothing pushes it away.
    Ball("other", {1.5f, 0, 0});
    StepPhysics();
    EXPECT_EQ(lines, std::vector<std::string>{std::to_string(physics().StepCount()) + " enter other"});
}

TEST_F(PhysicsComponents, ATriggerOnAMovingBodysOwnObjectIsWhereTheStepLeftIt) {
    // A shot: a body whose only collider is a trigger, flying through a wall.
    SceneObject* wall = Box("wall", {5, 0, 0}, {1, 4, 4});
    (void)wall;
    SceneObject* shot = Create("shot");
    auto* body = shot->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    auto* hitbox = shot->AddComponent<SphereCollider>();
    hitbox->SetIsTrigger(true);
    hitbox->SetRadius(0.25f);
    Watch(shot);
    StepPhysics();
    // The expected lines count steps from here, so they don't depend on how many steps ran before.
    const int start = physics().StepCount();
    body->SetVelocity({10, 0, 0});
    // With its radius of 0.25, the sphere's front edge is at 4.45 after step 21 and 4.65 after
    // step 22, on either side of the wall's face. Its back edge is at 5.35 after step 28 and 5.55
    // after step 29. After 40 steps it is at x = 8.
    StepPhysics(40);
    // 0.2 per step: the sphere reaches the wall's face (4.5) after step 22
    // (x 4.4) and is past it (5.5) after step 29 (x 5.8).
    EXPECT_EQ(lines, (std::vector<std::string>{std::to_string(start + 22) + " enter wall",
                                               std::to_string(start + 29) + " leave wall"}));
}

// A trigger with no hook or signal listener is not tested against anything. Once someone listens,
// what already touches it becomes its starting set without entries, so that later leaves still
// come out right.
TEST_F(PhysicsComponents, ATriggerNobodyHearsCostsNothingAndListeningTakesItsSetSilently) {
    physics().SetGravity({0, 0, 0});
    SceneObject* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject* ball = Ball("ball", {0, 0, 0});
    StepPhysics(5);
    EXPECT_EQ(physics().GetCounters().triggerPairTests, 0u);
    // Heard from now on: the ball already inside enters nothing.
    std::vector<std::string> signalled;
    // Listening to leaves alone is enough to make the trigger heard.
    zone->GetComponent<BoxCollider>()->TriggerLeft().Connect(
        [&](Collider& other) { signalled.push_back("leave " + other.Object().Name()); });
    StepPhysics(2);
    EXPECT_TRUE(signalled.empty());
    EXPECT_GT(physics().GetCounters().triggerPairTests, 0u);
    // Outside the zone, which ends at x = 2, and in the middle of where the quiet trigger is
    // placed below.
    ball->GetTransform().SetPosition({10, 0, 0});
    StepPhysics();
    EXPECT_EQ(signalled, std::vector<std::string>{"leave ball"});

    // A component with trigger hooks joining a quiet trigger's object makes
    // it heard, with what it touches then taken silently too; one without
    // hooks joining first changes nothing.
    SceneObject* quiet = Box("quiet", {10, 0, 0}, {4, 4, 4}, true);
    // The quiet trigger goes through steps unheard with the ball inside it. That is why joining
    // later gives no entry, unlike a trigger that is heard before its first step.
    StepPhysics(2);
    quiet->AddComponent<Inert>();
    StepPhysics(2);
    EXPECT_TRUE(lines.empty());
    Watch(quiet);
    StepPhysics(2);
    EXPECT_TRUE(lines.empty());
    ball->GetTransform().SetPosition({20, 0, 0});
    StepPhysics();
    EXPECT_EQ(lines, std::vector<std::string>{std::to_string(physics().StepCount()) + " leave ball"});
}

// The counterpart of silent listening: a trigger that was not in the world at the last step has no
// set to take over, so what it touches counts as entering.
TEST_F(PhysicsComponents, ATriggerHeardBeforeItsFirstStepEntersWhatItTouches) {
    physics().SetGravity({0, 0, 0});
    Ball("ball", {0, 0, 0});
    StepPhysics();
    // Made over a body that was there before it and one made after it, and
    // heard at once (as a launched shot is): it had no set at the last step.
    SceneObject* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, true);
    Ball("late", {1, 0, 0});
    std::vector<std::string> heard;
    auto* trigger = zone->GetComponent<BoxCollider>();
    trigger->TriggerEntered().Connect([&](Collider& other) { heard.push_back("enter " + other.Object().Name()); });
    StepPhysics();
    EXPECT_EQ(heard, (std::vector<std::string>{"enter ball", "enter late"}));
    // A quiet one back in the world and heard in the same frame: the same.
    heard.clear();
    auto* quiet = Box("quiet", {0, 0, 0}, {4, 4, 4}, true)->GetComponent<BoxCollider>();
    // The first trigger is still connected to the same log here, but its set doesn't change, so
    // only the second one adds lines.
    StepPhysics();
    quiet->SetEnabled(false);
    StepPhysics();
    quiet->SetEnabled(true);
    quiet->TriggerEntered().Connect([&](Collider& other) { heard.push_back("back " + other.Object().Name()); });
    StepPhysics();
    EXPECT_EQ(heard, (std::vector<std::string>{"back ball", "back late"}));
}

// The sensor starts as a solid part of the walker's body, placed relative to it, and becomes a
// trigger with a place of its own in the world. It was in the world at the last step, so the set
// it takes on being heard is silent.
TEST_F(PhysicsComponents, AColliderMadeATriggerAndHeardAtOnceTakesTheSetAtItsPlace) {
    physics().SetGravity({0, 0, 0});
    Ball("decoy", {0, 0, 0});  // where a pose relative to the body would put it
    // Its centre is 0.5 from the sensor's, within reach of the trigger's radius of 1 plus its own
    // 0.5. It belongs to the set taken silently; if that set were taken at the origin, this ball
    // would be heard entering afterwards.
    Ball("neighbour", {10.5f, 0, 0});
    SceneObject* walker = Ball("walker", {10, 0, 0});
    SceneObject* child = Create("sensor", walker);
    auto* sensor = child->AddComponent<SphereCollider>();  // a solid of the walker at first
    sensor->SetRadius(0.2f);
    StepPhysics();
    sensor->SetRadius(1.0f);
    sensor->SetIsTrigger(true);
    std::vector<std::string> heard;
    sensor->TriggerEntered().Connect([&](Collider& other) { heard.push_back("enter " + other.Object().Name()); });
    sensor->TriggerLeft().Connect([&](Collider& other) { heard.push_back("leave " + other.Object().Name()); });
    StepPhysics(3);
    EXPECT_TRUE(heard.empty());
}

// Layers 3 and 4 ignore each other, which rules out the zone against the ball and against the
// sensor. The sensor and the ball are one body. No pair is left, so the counter must stay at zero
// even though all three overlap.
TEST_F(PhysicsComponents, TriggerPairsAreFilteredByLayerBeforeAnyTest) {
    physics().SetGravity({0, 0, 0});
    physics().IgnoreLayerCollision(3, 4);
    SceneObject* zone = Box("zone", {0, 0, 0}, {4, 4, 4}, true);
    zone->SetLayer(3);
    Watch(zone);
    SceneObject* ball = Ball("ball", {0, 0, 0});
    ball->SetLayer(4);
    SceneObject* sensor = Create("sensor", ball);
    sensor->SetLayer(4);
    auto* t = sensor->AddComponent<SphereCollider>();
    t->SetIsTrigger(true);
    Watch(sensor);
    StepPhysics(3);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(physics().GetCounters().triggerPairTests, 0u);
}

// Queries bring changed poses into the physics world before they run. The counters show that this
// costs by what moved and not by how many objects there are.
TEST_F(PhysicsComponents, AFlushBringsInOnlyWhatMovedSinceTheLastOne) {
    Ground();
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 50; ++i) crates.push_back(Box("crate", {static_cast<float>(i) * 2.0f, 3, 0}, {1, 1, 1}));
    for (int i = 0; i < 50; ++i) Ball("ball", {static_cast<float>(i) * 2.0f, 0.5f, 5});
    Simulate(3.0f);  // the balls fall asleep
    // No step runs between the readings, so only the queries can change the counters.
    auto before = physics().GetCounters();
    for (int i = 0; i < 3; ++i) physics().Raycast({0, 10, 0}, {0, -1, 0});
    auto after = physics().GetCounters();
    EXPECT_EQ(after.collidersPosed, before.collidersPosed);
    EXPECT_EQ(after.bodiesFlushed, before.bodiesFlushed);
    // Crate 7 stands at x = 14 and goes up from y = 3 to y = 4, so the ray from above meets its
    // top at 4.5. Only this one collider may be posed again.
    crates[7]->GetTransform().SetPosition({14, 4, 0});
    auto hit = physics().Raycast({14, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->Object(), crates[7]);
    EXPECT_NEAR(hit->point.y, 4.5f, 1e-4f);
    EXPECT_EQ(physics().GetCounters().collidersPosed, after.collidersPosed + 1);
}

// A soldier's switched-off sphere rides along with its body unposed; back on,
// and the body's other trigger staying on all along, both sit where their
// objects are and hear what is there.
TEST_F(PhysicsComponents, ASwitchedOffTriggerOnAMovingBodyIsPosedOnlyAsItComesBack) {
    physics().SetGravity({0, 0, 0});
    SceneObject* ball = Ball("ball", {0, 0, 0});
    ball->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    // Makes a watched trigger on a child 2 units to the side of the ball, so that it travels with
    // the body without touching its sphere.
    auto sensor = [&](const char* name) {
        SceneObject* o = Create(name, ball);
        o->GetTransform().SetLocalPosition({0, 0, 2});
        auto* t = o->AddComponent<SphereCollider>();
        t->SetIsTrigger(true);
        Watch(o);
        return t;
    };
    SphereCollider* off = sensor("off");
    SphereCollider* on = sensor("on");
    // Switched off before the first step, so it has not been in a step when it comes back.
    off->SetEnabled(false);
    // Lies in the path of both triggers at z = 2, while the ball passes at z = 0 without touching
    // it.
    Box("post", {12, 0, 2}, {1, 1, 1});
    StepPhysics();
    const auto before = physics().GetCounters();
    StepPhysics(50);  // 5 m further
    // Each step the one left on, and nothing else, follows the body.
    EXPECT_EQ(physics().GetCounters().collidersPosed, before.collidersPosed + 50);
    off->SetEnabled(true);
    // Read straight after switching on, with no step between, so the bounds must already be
    // brought up to date. The ball is at about x = 5.1 after 51 steps of 0.1.
    const glm::vec3 at = ball->GetTransform().Position() + glm::vec3(0, 0, 2);
    for (SphereCollider* t : {off, on}) {
        Bounds b = t->WorldBounds();
        ASSERT_FALSE(b.empty);
        EXPECT_NEAR(glm::length(b.Center() - at), 0.0f, 1e-4f);
    }
    EXPECT_TRUE(lines.empty());
    // The ball goes on to about x = 15.1, so both triggers have passed the post's far side at
    // 12.5.
    StepPhysics(100);  // past the post at x = 12
    std::vector<std::string> heard;
    // Cuts off the step number and then sorts, because both triggers meet the post in the same
    // steps and the order between them isn't part of the test.
    for (const std::string& line : lines) heard.push_back(line.substr(line.find(' ') + 1));
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"enter post", "enter post", "leave post", "leave post"}));
}

// The filter applies to bodies as well as triggers, in either order of the two layers, and must be
// applied again when an object changes layer after it was created.
TEST_F(PhysicsComponents, LayersThatDoNotCollidePassThroughAndALayerChangeRefilters) {
    SceneObject* ground = Ground();
    ground->SetLayer(3);
    physics().IgnoreLayerCollision(3, 5);
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(5, 3));
    SceneObject* a = Ball("a", {-2, 0.5f, 0});
    SceneObject* b = Ball("b", {2, 0.5f, 0});
    b->SetLayer(5);
    Simulate(0.5f);
    EXPECT_NEAR(a->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_LT(b->GetTransform().Position().y, -0.5f);
    // The ball is resting on the ground by now, so the contact that holds it up has to be dropped
    // as well.
    a->SetLayer(5);
    Simulate(0.5f);
    EXPECT_LT(a->GetTransform().Position().y, -0.5f);
}

// A solid collider on a child without its own body becomes part of the nearest body above it, yet
// a query still returns the child's collider and not the body's.
TEST_F(PhysicsComponents, ChildCollidersFormTheBodysShapeAndQueriesNameThem) {
    physics().SetGravity({0, 0, 0});
    SceneObject* root = Create("root");
    root->GetTransform().SetPosition({10, 0, 0});
    root->AddComponent<Rigidbody>();
    root->AddComponent<SphereCollider>();
    SceneObject* arm = Create("arm", root);
    arm->GetTransform().SetLocalPosition({0, 3, 0});
    auto* armBox = arm->AddComponent<BoxCollider>();
    // No step has run yet: the query itself brings in the new objects. Hits come nearest first:
    // the box's top is at y = 3.5, 6.5 from the start, and the sphere's is at 0.5, 9.5 from it.
    auto hits = physics().RaycastAll({10, 10, 0}, {0, -1, 0}, 20);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, armBox);
    EXPECT_NEAR(hits[0].distance, 6.5f, 1e-4f);
    EXPECT_EQ(hits[1].collider, root->GetComponent<SphereCollider>());
    EXPECT_EQ(armBox->AttachedRigidbody(), root->GetComponent<Rigidbody>());
    // Moving the body moves its child shape; queries see it without a step.
    root->GetTransform().SetPosition({20, 0, 0});
    auto moved = physics().Raycast({20, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->collider, armBox);
    Bounds bounds = armBox->WorldBounds();
    EXPECT_FALSE(bounds.empty);
    EXPECT_NEAR(bounds.Center().x, 20.0f, 1e-4f);
    EXPECT_NEAR(bounds.Center().y, 3.0f, 1e-4f);
}

// Adding a Rigidbody takes over a static collider already on the object, and destroying it gives
// the collider back as a static one. Both show in AttachedRigidbody at once, before any step.
TEST_F(PhysicsComponents, ABodyAddedOrDestroyedAtRunTimeTakesOrReleasesTheColliders) {
    SceneObject* crate = Box("crate", {0, 5, 0}, {1, 1, 1});
    auto* box = crate->GetComponent<BoxCollider>();
    Simulate(0.2f);
    EXPECT_EQ(crate->GetTransform().Position().y, 5.0f);  // static: stays
    auto* body = crate->AddComponent<Rigidbody>();
    EXPECT_EQ(box->AttachedRigidbody(), body);
    Simulate(0.2f);
    float fallen = crate->GetTransform().Position().y;
    EXPECT_LT(fallen, 5.0f);
    // Destroys the component only; the object and its collider stay.
    world().Destroy(body);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    Simulate(0.2f);
    // Compared exactly, because the step writes nothing to an object without a body.
    EXPECT_EQ(crate->GetTransform().Position().y, fallen);
    auto hit = physics().Raycast({0, 20, 0}, {0, -1, 0}, 40);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, box);
}

TEST_F(PhysicsComponents, AColliderReparentedUnderABodyJoinsIt) {
    physics().SetGravity({0, 0, 0});
    SceneObject* carrier = Ball("carrier", {0, 0, 0});
    SceneObject* crate = Box("crate", {0, 0, 3}, {1, 1, 1});
    auto* box = crate->GetComponent<BoxCollider>();
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    // The crate keeps its place in the world, so it rides 3 units along z from the carrier's
    // centre, where the ray below looks for it.
    crate->GetTransform().SetParent(&carrier->GetTransform());
    carrier->GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
    Simulate(1.0f);
    EXPECT_EQ(box->AttachedRigidbody(), carrier->GetComponent<Rigidbody>());
    EXPECT_NEAR(crate->GetTransform().Position().x, 1.0f, 1e-3f);
    auto hit = physics().Raycast({1, 10, 3}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, box);
}

// The collider's own parent stays the same: only an ancestor above it moves
// between a body's subtree and the scene's root.
TEST_F(PhysicsComponents, AColliderFollowsItsAncestorsIntoABodyAndOutAgain) {
    physics().SetGravity({0, 0, 0});
    SceneObject* carrier = Ball("carrier", {0, 0, 0});
    SceneObject* holder = Create("holder");
    holder->GetTransform().SetPosition({0, 0, 3});
    SceneObject* crate = Box("crate", {0, 0, 3}, {1, 1, 1});
    crate->GetTransform().SetParent(&holder->GetTransform());
    auto* box = crate->GetComponent<BoxCollider>();
    auto* body = carrier->GetComponent<Rigidbody>();
    StepPhysics();
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);

    // Only the holder gets a new parent. The crate's own parent link is untouched, so the collider
    // has to notice a change further up the tree.
    holder->GetTransform().SetParent(&carrier->GetTransform());
    body->SetVelocity({1, 0, 0});
    Simulate(1.0f);
    EXPECT_EQ(box->AttachedRigidbody(), body);
    EXPECT_NEAR(crate->GetTransform().Position().x, 1.0f, 1e-3f);
    auto hit = physics().Raycast({1, 10, 3}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, box);

    // Out again: it stays where it was let go while the carrier rolls on.
    holder->GetTransform().SetParent(nullptr);
    Simulate(1.0f);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    EXPECT_NEAR(crate->GetTransform().Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(carrier->GetTransform().Position().x, 2.0f, 1e-3f);
    hit = physics().Raycast({1, 10, 3}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, box);
    // The crate spans x 0.5 to 1.5 and the carrier is at z = 0. A hit here would mean that the
    // collider had gone on with the carrier.
    EXPECT_FALSE(physics().Raycast({2, 10, 3}, {0, -1, 0}, 20).has_value());
}

// A bad value doesn't fail the load: it is logged with its object and field, and the field keeps
// its default, here a mass of 1.
TEST_F(PhysicsComponents, BadAuthoredValuesAreReportedNamingObjectAndField) {
    auto data = nlohmann::json::parse(R"({"objects": [
        {"name": "odd", "components": [{"class": "MeshCollider", "mesh": "Teapot"},
                                       {"class": "Rigidbody", "mass": -2}]}]})");
    log::Capture capture;
    auto roots = assets::LoadSceneJson(world(), scene(), data, "bad.json");
    ASSERT_TRUE(roots.Ok());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "\"odd\": mesh: no built-in mesh named \"Teapot\""));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "\"odd\": mass -2 must be positive"));
    EXPECT_EQ(roots.Value()[0]->GetComponent<Rigidbody>()->Mass(), 1.0f);
}

TEST_F(PhysicsComponents, NegativeColliderSizesAreRefusedAsNegativeMassIs) {
    auto data = nlohmann::json::parse(R"({"objects": [
        {"name": "box", "components": [{"class": "BoxCollider", "size": [2, -1, 2]}]},
        {"name": "ball", "components": [{"class": "SphereCollider", "radius": -3}]},
        {"name": "pill", "components": [{"class": "CapsuleCollider", "radius": -0.2, "height": -4}]}]})");
    log::Capture capture;
    auto roots = assets::LoadSceneJson(world(), scene(), data, "bad.json");
    ASSERT_TRUE(roots.Ok());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "BoxCollider on \"box\": size (2, -1, 2) must not be negative"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "SphereCollider on \"ball\": radius -3 must not be negative"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "CapsuleCollider on \"pill\": radius -0.2 must not be negative"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "CapsuleCollider on \"pill\": height -4 must not be negative"));
    // Only y was negative, but the size is refused as a whole and not part by part.
    EXPECT_EQ(roots.Value()[0]->GetComponent<BoxCollider>()->Size(), glm::vec3(1.0f));
    auto* ball = roots.Value()[1]->GetComponent<SphereCollider>();
    EXPECT_EQ(ball->Radius(), 0.5f);
    EXPECT_EQ(roots.Value()[2]->GetComponent<CapsuleCollider>()->Height(), 2.0f);

    // And at run time, as a bad mass is.
    capture.Clear();
    // The setters follow the same rule as loading: one error for each refused call, and the value
    // from before stays.
    ball->SetRadius(-1.0f);
    roots.Value()[0]->GetComponent<BoxCollider>()->SetSize({1, 1, -1});
    EXPECT_EQ(ball->Radius(), 0.5f);
    EXPECT_EQ(roots.Value()[0]->GetComponent<BoxCollider>()->Size(), glm::vec3(1.0f));
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
    ball->SetRadius(0.0f);  // a point is allowed
    EXPECT_EQ(ball->Radius(), 0.0f);
}

TEST_F(PhysicsComponents, CollidersTakeTheirObjectsScale) {
    struct Case {
        const char* name;
        std::function<Collider*(SceneObject*)> add;
        glm::vec3 scale;
        glm::vec3 boundsSize;
    };
    // A box scales on each axis. A sphere takes the largest scale: (1, 3, 2) makes the diameter 3.
    // A capsule's height follows y and its radius the wider of the other axes, so (2, 1, 1) gives
    // radius 1 and height 2, which is just a ball 2 across.
    const std::vector<Case> cases = {
        {"box", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); }, {2, 3, 4}, {2, 3, 4}},
        {"sphere", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); }, {1, 3, 2}, {3, 3, 3}},
        {"capsule", [](SceneObject* o) { return o->AddComponent<CapsuleCollider>(); }, {1, 2, 1}, {1, 4, 1}},
        {"capsule wide", [](SceneObject* o) { return o->AddComponent<CapsuleCollider>(); }, {2, 1, 1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SceneObject* o = Create(c.name);
        o->GetTransform().SetPosition({0, 50, 0});
        Collider* collider = c.add(o);
        o->GetTransform().SetLocalScale(c.scale);  // after creation: picked up at the flush
        glm::vec3 size = collider->WorldBounds().Size();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.boundsSize[k], 0.02f) << c.name << " axis " << k;
        world().Destroy(o);
    }
}

// Replacing the scene starts the simulation and its step count afresh, while gravity and the
// ignored layer pairs carry over as settings of the world.
TEST_F(PhysicsComponents, FreshBulletWorldWhenTheSceneIsReplaced) {
    Ball("ball", {0, 3, 0});
    physics().SetGravity({0, -5, 0});
    physics().IgnoreLayerCollision(1, 2);
    StepPhysics(3);
    EXPECT_EQ(physics().StepCount(), 3);
    // Emits the signal by hand in place of a real load, so the ball, which nobody destroyed,
    // counts as a survivor.
    world().Scenes().SceneReplaced().Emit(scene());
    EXPECT_EQ(physics().StepCount(), 0);
    EXPECT_EQ(physics().Gravity().y, -5.0f);
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(2, 1));
    EXPECT_EQ(physics().OverlapSphere({0, 3, 0}, 1.0f).size(), 1u);  // a survivor joins the new world
}

// A replacing load drops the Bullet world whole: the objects destroyed with
// the old scene are not taken out of it one by one, and a query made while
// they go (by a destroyed hook) finds none of them; what survives joins the
// fresh world.
TEST_F(PhysicsComponents, AReplacingLoadDropsTheWorldWholeAndKeepsWhatSurvives) {
    render::GroundPlateSettings settings;
    render::GroundPlate plate(settings);
    SceneObject* ground = Create("ground");
    ground->AddComponent<MeshCollider>()->SetMesh(plate.GetMesh());
    SceneObject* walker = Ball("walker", {0, 0.5f, 0});
    SceneObject* range = Create("range", walker);
    auto* sphere = range->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(3.0f);
    int entries = 0;
    auto heard = sphere->TriggerEntered().Connect([&](Collider&) { ++entries; });
    // They stand at x = 1, 2 and 3, all within reach of the walker's trigger. At least three
    // entries are expected and not exactly three, since the ground may count too.
    for (int i = 0; i < 3; ++i) Ball("near" + std::to_string(i), {1.0f + static_cast<float>(i), 0.5f, 0});
    SceneObject* survivor = Ball("survivor", {40, 0.5f, 0});
    StepPhysics(5);
    EXPECT_GE(entries, 3);
    // Comes before the objects are destroyed, as in a replacing load. From here until
    // SceneReplaced, queries must still answer correctly.
    world().Scenes().SceneReplacing().Emit();
    // The roots are collected first because destroying them changes the list being walked.
    std::vector<SceneObject*> going;
    for (SceneObject* root : scene().RootObjects())
        if (root != survivor) going.push_back(root);
    for (SceneObject* o : going) {
        world().Destroy(o);
        // Asked after each single destroy, with the others still alive, so that a collider left
        // behind would be found while its object is already marked destroyed.
        for (Collider* c : physics().OverlapSphere({0, 0.5f, 0}, 6.0f))
            EXPECT_FALSE(c->Object().IsDestroyed()) << c->Object().Name() << " after " << o->Name();
    }
    EXPECT_TRUE(physics().OverlapSphere({0, 0.5f, 0}, 6.0f).empty());
    // The survivor can be found in between as well, not only once the new world is there.
    EXPECT_EQ(physics().OverlapSphere({40, 0.5f, 0}, 1.0f).size(), 1u);
    world().Scenes().SceneReplaced().Emit(scene());
    EXPECT_EQ(physics().OverlapSphere({40, 0.5f, 0}, 1.0f).size(), 1u);
    EXPECT_TRUE(physics().OverlapSphere({0, 0.5f, 0}, 6.0f).empty());
    // The handler writes to a local of this test, so the connection is ended before that local
    // goes.
    heard->Dispose();
}

// A body at rest or asleep isn't looked at again by itself, so a change to the ground under it has
// to wake it.
TEST_F(PhysicsComponents, ItemNextToTheOpeningFallsOnceTheOpeningIsUnderItAsleepToo) {
    for (bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        render::GroundPlateSettings settings;
        settings.openingRadius = 1.0f;
        render::GroundPlate plate(settings);
        SceneObject* ground = Create("ground");
        ground->AddComponent<MeshCollider>()->SetMesh(plate.GetMesh());
        // Spans x 2.2 to 2.8. The opening has radius 1 and ends centred at x = 3, where it covers
        // x 2 to 4 and the ball fits through.
        SceneObject* item = Ball("item", {2.5f, 0.3f, 0}, 0.3f);
        Simulate(0.5f);
        EXPECT_NEAR(item->GetTransform().Position().y, 0.3f, 0.05f);
        if (asleep) {
            item->GetComponent<Rigidbody>()->Sleep();
            ASSERT_TRUE(item->GetComponent<Rigidbody>()->IsSleeping());
        }
        for (int i = 1; i <= 40; ++i) {
            plate.MoveOpening({0.075f * static_cast<float>(i), 0, 0});  // ends at x = 3
            StepPhysics();
        }
        Simulate(1.0f);
        EXPECT_LT(item->GetTransform().Position().y, -1.0f);
        auto stats = ground->GetComponent<MeshCollider>()->Stats();
        // Shows that the collider followed at least some of the mesh changes by refitting.
        EXPECT_GT(stats.refits, 0);
        // Both go before the plate, a local of this round that provides the ground's mesh.
        world().Destroy(ground);
        world().Destroy(item);
        StepPhysics();
    }
}

// The controller moves its object itself, without a Rigidbody: it slides along what blocks it and
// falls when nothing holds it up.
TEST_F(PhysicsComponents, CharacterControllerWalksSlidesAndFalls) {
    Ground();
    // The near face is at z = 4.5, so with a radius of 0.5 the controller has to stop at about z =
    // 4.
    Box("wall", {0, 1, 5}, {10, 2, 1});
    SceneObject* hero = Create("hero");
    hero->GetTransform().SetPosition({0, 0.5f, 0});
    auto* cc = hero->AddComponent<CharacterController>();
    // Walk diagonally into the wall for two seconds: blocked along z, sliding along x.
    for (int i = 0; i < 120; ++i) {
        // Frames of a sixtieth of a second, shorter than the fixed step, with one move in each.
        // Unblocked, 120 of them would take the hero to z = 8; along x nothing is in the way and
        // it gets to 2.
        Step(1, 1.0f / 60.0f);
        cc->SimpleMove({1, 0, 4});
    }
    glm::vec3 p = hero->GetTransform().Position();
    EXPECT_TRUE(cc->IsGrounded());
    // The velocity is the one asked for, z included, although the wall stopped that part.
    EXPECT_EQ(cc->Velocity(), glm::vec3(1, 0, 4));
    EXPECT_LT(p.z, 4.5f - 0.5f + 0.02f);
    EXPECT_GT(p.z, 3.9f);
    EXPECT_NEAR(p.x, 2.0f, 0.1f);
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    // Off the ground's edge it falls.
    hero->GetTransform().SetPosition({30, 0, 0});
    // Half a second past the ground's edge at x = 20: a free fall of about 1.2 units, enough for
    // the bound of -1.
    for (int i = 0; i < 30; ++i) {
        Step(1, 1.0f / 60.0f);
        cc->SimpleMove({0, 0, 0});
    }
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_LT(hero->GetTransform().Position().y, -1.0f);
}

TEST_F(PhysicsComponents, ClassesAreRegisteredWithTheirFields) {
    ClassRegistry& classes = AppContext::Get().Classes();
    struct Case {
        const char* className;
        std::vector<const char*> fields;
    };
    const std::vector<Case> cases = {
        {"Rigidbody", {"mass", "isKinematic", "useGravity", "drag", "angularDrag", "freezeRotationX"}},
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "mesh"}},
        {"CharacterController", {"radius", "height", "center"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(classes.IsA<Component>(c.className)) << c.className;
        SceneObject* o = Create(c.className);
        // Created by name, as a scene file would do it, and then asked for its fields under the
        // names used in such files.
        Component* comp = o->AddComponent(c.className);
        ASSERT_NE(comp, nullptr) << c.className;
        FieldVisitor v;
        comp->Describe(v);
        for (const char* f : c.fields) EXPECT_NE(v.Find(f), nullptr) << c.className << "." << f;
    }
    EXPECT_TRUE(classes.IsA<Collider>("CapsuleCollider"));
    // IsA follows the class hierarchy, so a component that isn't a collider must be told apart
    // from those that are.
    EXPECT_FALSE(classes.IsA<Collider>("Rigidbody"));
}

TEST_F(PhysicsComponents, ASceneLoadsBodiesAndCollidersFromJson) {
    auto data = nlohmann::json::parse(R"({"objects": [
        {"name": "ground", "position": [0, -0.5, 0],
         "components": [{"class": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "plate", "position": [0, -5, 0], "components": [{"class": "MeshCollider", "mesh": "Plane"}]},
        {"name": "ball", "position": [0, 2, 0], "layer": 4, "children": [
            {"name": "sensor", "components": [{"class": "SphereCollider", "isTrigger": true, "radius": 1.5}]}],
         "components": [{"class": "Rigidbody", "mass": 2.5, "drag": 0.5},
                        {"class": "CapsuleCollider", "radius": 0.25, "height": 1.0, "direction": 2}]}]})");
    auto roots = assets::LoadSceneJson(world(), scene(), data, "physics_test.json");
    ASSERT_TRUE(roots.Ok()) << roots.Error().message;
    // Roots come back in the order of the file: ground, plate, ball.
    SceneObject* ball = roots.Value()[2];
    // Starts below the ground box, whose underside is at y = -1, and one unit above the plate at y
    // = -5.
    auto below = physics().Raycast({3, -4, 3}, {0, -1, 0}, 5);
    ASSERT_TRUE(below.has_value());
    EXPECT_EQ(below->collider, roots.Value()[1]->GetComponent<MeshCollider>());
    EXPECT_NEAR(below->distance, 1.0f, 1e-4f);
    auto* body = ball->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Mass(), 2.5f);
    EXPECT_EQ(body->Drag(), 0.5f);
    auto* capsule = ball->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->Direction(), 2);
    // Direction 2 lays the capsule along z, so its height of 1 shows there and its diameter of 0.5
    // across.
    Bounds b = capsule->WorldBounds();
    EXPECT_NEAR(b.Size().z, 1.0f, 0.01f);
    EXPECT_NEAR(b.Size().x, 0.5f, 0.01f);
    auto* sensor = ball->GetTransform().Children()[0]->Object().GetComponent<SphereCollider>();
    EXPECT_TRUE(sensor->IsTrigger());
    EXPECT_EQ(sensor->AttachedRigidbody(), body);
    // The sensor's sphere of radius 1.5 surrounds the capsule and would be met first. Ignoring
    // triggers lets the ray through to the solid shape, and the mask limits it to the ball's
    // layer.
    auto hit = physics().Raycast({0, 10, 0}, {0, -1, 0}, 20, 1u << 4, TriggerPolicy::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, capsule);
    // The capsule lies on its side, so it comes to rest at its radius of 0.25 and not at half its
    // height.
    Simulate(1.0f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.25f, 0.05f);
}

// Folds n bytes into the running hash h and returns it, so that calls can be chained. Each byte is
// combined before the multiplication, which wraps at 64 bits, so the order of the bytes matters as
// well as their values.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A soldier's body: rotations frozen, one capsule above its feet. It stands
// with its object's origin on the ground, walks by queued moves and turns by
// transform writes, its trigger following; the write-back never puts the
// capsule's centre where the object's origin belongs.
TEST_F(PhysicsComponents, FrozenBodyWithOneRaisedCapsuleStandsWalksAndTurnsOnItsFeet) {
    Ground();
    SceneObject* soldier = Create("soldier");
    soldier->GetTransform().SetPosition({0, 0.02f, 0});
    auto* body = soldier->AddComponent<Rigidbody>();
    body->SetFreezeRotation(true, true, true);
    auto* capsule = soldier->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    // Half the height, which puts the capsule's lower end at the object's origin.
    capsule->SetCenter({0, 0.9f, 0});
    SceneObject* finder = Create("finder");
    // Keeps the finder's local pose instead of its place in the world, so it sits exactly at the
    // soldier's origin although that is 0.02 above the ground.
    finder->GetTransform().SetParent(&soldier->GetTransform(), false);
    auto* sphere = finder->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(0.4f);
    sphere->SetCenter({0, 0.9f, 0});
    Simulate(1.0f);
    EXPECT_NEAR(soldier->GetTransform().Position().y, 0.0f, 0.02f);
    for (int i = 0; i < 60; ++i) {
        // Each target starts from the pose the last step wrote back, so an origin mixed up with
        // the capsule's centre would add up over the 60 steps. Together they come to 3 units along
        // z.
        body->MovePosition(soldier->GetTransform().Position() + glm::vec3(0, 0, 0.05f));
        // Written after the move was queued: the step has to keep the move's position and this
        // rotation together.
        soldier->GetTransform().SetRotation(glm::angleAxis(0.02f * static_cast<float>(i), glm::vec3(0, 1, 0)));
        StepPhysics();
    }
    EXPECT_NEAR(soldier->GetTransform().Position().y, 0.0f, 0.02f);
    EXPECT_NEAR(soldier->GetTransform().Position().z, 3.0f, 0.05f);
    auto capsuleBox = capsule->WorldBounds();
    auto finderBox = sphere->WorldBounds();
    EXPECT_NEAR(capsuleBox.max.y, 1.8f, 0.05f);
    EXPECT_NEAR(capsuleBox.min.y, 0.0f, 0.05f);
    EXPECT_NEAR(finderBox.Center().y, 0.9f, 0.05f);
    EXPECT_NEAR(finderBox.Center().z, capsuleBox.Center().z, 1e-3f);
}

// Colliders out of the world are not posed while they are out: one switched
// back on, after its object moved, is found where the object is now.
TEST_F(PhysicsComponents, ColliderSwitchedOffMovedAndBackOnIsWhereItsObjectIs) {
    // Triggers and solids are both tried, since each must be posed again on its return.
    SceneObject* probe = Box("probe", {0, 0, 0}, {1, 1, 1}, true);
    SceneObject* solid = Box("solid", {0, 0, 0}, {1, 1, 1});
    StepPhysics();
    for (SceneObject* o : {probe, solid}) {
        auto* c = o->GetComponent<BoxCollider>();
        c->SetEnabled(false);
        o->GetTransform().SetPosition({5, 0, 0});
        StepPhysics();
        o->GetTransform().SetPosition({10, 0, 0});
        StepPhysics();
        c->SetEnabled(true);
        EXPECT_NEAR(c->WorldBounds().Center().x, 10.0f, 1e-4f) << o->Name();
        // Looks for this one collider among all layers with triggers included, so the other box
        // being near doesn't disturb the answer.
        auto found = [&](glm::vec3 at) {
            auto all = physics().OverlapSphere(at, 0.1f, ~0u, TriggerPolicy::Collide);
            return std::find(all.begin(), all.end(), c) != all.end();
        };
        EXPECT_TRUE(found({10, 0, 0})) << o->Name();
        EXPECT_FALSE(found({0, 0, 0})) << o->Name();
        // Taken out again so that it plays no part in the next round.
        c->SetEnabled(false);
    }
}

// A guard on determinism: the same scene and the same steps must give the same poses to the last
// bit. A change to the order of bodies, the step or the solver will show here first.
TEST_F(PhysicsComponents, SixtyBodiesFiveHundredStepsGiveThePinnedPoses) {
    Box("ground", {0, -0.5f, 0}, {30, 1, 30});
    std::vector<SceneObject*> items;
    for (int i = 0; i < 60; ++i) {
        SceneObject* o = Create("item" + std::to_string(i));
        // Two layers of five rows by six columns. Item 37 is in column 1, row 1 of the upper
        // layer: x = -1.9, z = -1.4 and y = 2.5.
        float x = static_cast<float>(i % 6) * 1.1f - 3.0f, z = static_cast<float>((i / 6) % 5) * 1.1f - 2.5f;
        o->GetTransform().SetPosition({x, 1.0f + static_cast<float>(i / 30) * 1.5f, z});
        o->GetTransform().SetRotation(glm::angleAxis(0.1f * static_cast<float>(i), glm::vec3(0, 1, 0)));
        o->AddComponent<Rigidbody>()->SetMass(1.0f + static_cast<float>(i % 3));
        // Odd items are spheres and even ones boxes, with three different masses and a different
        // turn for each, so the run covers mixed contacts.
        if (i % 2) o->AddComponent<SphereCollider>()->SetRadius(0.45f);
        else o->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
        items.push_back(o);
    }
    StepPhysics(500);
    uint64_t h = 1469598103934665603ull;
    for (SceneObject* o : items) {
        glm::vec3 p = o->GetTransform().Position();
        glm::quat q = o->GetTransform().Rotation();
        // Hashes the raw bytes of the floats, so even a difference in the last bit changes the
        // result. The items are taken in the order they were made, which must stay fixed too.
        h = Fnv(h, &p, sizeof p);
        h = Fnv(h, &q, sizeof q);
    }
    // On failure the message gives the hash that came out, which is the number to pin after an
    // intended change in behaviour.
    EXPECT_EQ(h, 8599377542131168935ull) << h;
}

}  // namespace
}  // namespace eng::physics
