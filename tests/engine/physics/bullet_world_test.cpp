// The Bullet-facing layer on its own: trigger sets, filtering, queries,
// force modes, mesh refits and determinism.

#include "engine/physics/detail/bullet_world.h"

#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace eng::physics::detail {
namespace {

// Fifty steps make one simulated second.
constexpr float kDt = 0.02f;

// A trigger event stamped with the step that raised it, so tests can compare order as well as
// counts.
struct Recorded {
    int step;
    Id trigger;
    Id other;
    bool entered;
};

// One world per test and a running list of its trigger events. Tests that count events must
// advance through Step() or Simulate(), since a bare w.Step() leaves the list as it was.
class PhysicsBulletWorld : public ::testing::Test {
protected:
    BulletWorld w;
    std::vector<Recorded> events;

    void Step() {
        w.Step(kDt);
        // Triggers are updated after the step, so the events describe the poses that step
        // produced.
        for (const TriggerEvent& e : w.UpdateTriggers()) events.push_back({w.StepCount(), e.trigger, e.other, e.entered});
    }
    void Simulate(float seconds) {
        // Rounded because a float quotient such as 0.5 / 0.02 can land just below 25, and a plain
        // cast would then lose a step.
        int steps = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < steps; ++i) Step();
    }
    int Count(Id trigger, bool entered) const {
        int n = 0;
        // Adds 1 for a match and 0 otherwise, since && binds tighter than +=.
        for (const Recorded& e : events) n += e.trigger == trigger && e.entered == entered;
        return n;
    }

    static ShapeDef Box(glm::vec3 size) { return {ShapeType::Box, {}, size}; }
    static ShapeDef Sphere(float r) {
        ShapeDef s;
        s.type = ShapeType::Sphere;
        s.radius = r;
        return s;
    }
    Id Static(const ShapeDef& shape, glm::vec3 at, bool trigger = false, int layer = 0) {
        // The last value is the owning body, 0 for none. The pose is set before the collider
        // enters the world, so it never takes part at a default place.
        Id c = w.CreateCollider({shape, trigger, layer, 0});
        w.SetColliderPose(c, {at});
        w.SetColliderInWorld(c, true);
        return c;
    }
    // A box 1 high centred on y = -0.5 has its top face at y = 0, so a ball of radius 0.5 comes to
    // rest with its centre at 0.5.
    Id Ground() { return Static(Box({20, 1, 20}), {0, -0.5f, 0}); }
    struct BodyIds {
        Id body, collider;
    };
    BodyIds Ball(glm::vec3 at, float r = 0.5f, bool kinematic = false, int layer = 0) {
        BulletWorld::BodyState s;
        s.kinematic = kinematic;
        // The layer goes to the body here and to its collider below; keep the two equal when
        // testing the layer matrix.
        s.layer = layer;
        Id b = w.CreateBody(s, {at});
        w.SetBodyInWorld(b, true);
        Id c = w.CreateCollider({Sphere(r), false, layer, b});
        w.SetColliderInWorld(c, true);
        return {b, c};
    }
};

TEST_F(PhysicsBulletWorld, BodyFallingThroughTriggerEntersOnceAndLeavesOnce) {
    Id trigger = Static(Box({4, 1, 4}), {0, 5, 0}, true);
    BodyIds ball = Ball({0, 8, 0});
    // The trigger spans y 4.5 to 5.5. The ball, radius 0.5, begins to overlap when its centre
    // passes 6 and is clear below 4. There is no ground, so it falls on and exactly one entry and
    // one exit are expected.
    Simulate(3.0f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].entered);
    EXPECT_FALSE(events[1].entered);
    EXPECT_EQ(events[0].other, ball.collider);
    EXPECT_EQ(events[0].trigger, trigger);
    EXPECT_LT(events[0].step, events[1].step);
}

TEST_F(PhysicsBulletWorld, RestingInsideTriggerNeverLeavesEvenAsleep) {
    Ground();
    Id trigger = Static(Box({4, 2, 4}), {0, 1, 0}, true);
    BodyIds ball = Ball({0, 3, 0});
    Simulate(6.0f);
    // The ball rests at y = 0.5 inside a trigger spanning 0 to 2. Sleep is checked first because
    // the case rests on it: a body at rest that dropped out of the overlap set would show up as a
    // false exit.
    EXPECT_TRUE(w.IsSleeping(ball.body));
    EXPECT_EQ(Count(trigger, true), 1);
    EXPECT_EQ(Count(trigger, false), 0);
}

TEST_F(PhysicsBulletWorld, DisabledOrDestroyedColliderLeavesSilently) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        BulletWorld fresh;
        (void)fresh;
        Ground();
        Id trigger = Static(Box({4, 2, 4}), {0, 1, 0}, true);
        BodyIds ball = Ball({0, 0.5f, 0});
        Step();
        ASSERT_EQ(Count(trigger, true), 1);
        if (destroy) w.DestroyCollider(ball.collider); else w.SetColliderInWorld(ball.collider, false);
        // Asked before any further step, so the collider has to leave the set within the call that
        // disables or destroys it, not at the next trigger update.
        EXPECT_TRUE(w.Touching(trigger).empty());
        Simulate(0.5f);
        EXPECT_EQ(Count(trigger, false), 0);
        // Both passes share the fixture's world. Taking this trigger out and emptying the list
        // keep the first pass out of the second.
        w.SetColliderInWorld(trigger, false);
        events.clear();
    }
}

TEST_F(PhysicsBulletWorld, KinematicBodyMeetsStaticTrigger) {
    Id trigger = Static(Box({1, 1, 1}), {3, 0, 0}, true);
    BodyIds k = Ball({0, 0, 0}, 0.25f, true);
    for (int i = 1; i <= 20; ++i) {
        // The ball goes from x = 0.25 to 5 in steps of 0.25. The trigger spans 2.5 to 3.5, so with
        // radius 0.25 they overlap between 2.25 and 3.75. A step is shorter than that stretch, so
        // the ball cannot jump over it, and it is well clear at the end.
        w.MoveTo(k.body, {{0.25f * static_cast<float>(i), 0, 0}});
        Step();
    }
    EXPECT_EQ(Count(trigger, true), 1);
    EXPECT_EQ(Count(trigger, false), 1);
}

TEST_F(PhysicsBulletWorld, KinematicTriggerMovedOntoAnotherBodysTriggerEntersOnceEach) {
    BulletWorld::BodyState ks;
    ks.kinematic = true;
    Id mover = w.CreateBody(ks, {{0, 0, 0}});
    w.SetBodyInWorld(mover, true);
    Id moverTrigger = w.CreateCollider({Sphere(1.0f), true, 0, mover});
    w.SetColliderPose(moverTrigger, {{0, 0, 0}});
    w.SetColliderInWorld(moverTrigger, true);
    BulletWorld::BodyState s;
    s.useGravity = false;
    Id still = w.CreateBody(s, {{5, 0, 0}});
    w.SetBodyInWorld(still, true);
    Id stillTrigger = w.CreateCollider({Sphere(1.0f), true, 0, still});
    w.SetColliderPose(stillTrigger, {{5, 0, 0}});
    w.SetColliderInWorld(stillTrigger, true);
    Step();
    // Two spheres of radius 1 overlap when their centres are less than 2 apart. They start 5 apart
    // and this move brings them to 1.
    w.MoveTo(mover, {{4, 0, 0}});
    w.SetColliderPose(moverTrigger, {{4, 0, 0}});
    for (int i = 0; i < 5; ++i) Step();
    // Each trigger reports the other once, and the remaining steps of unbroken overlap add no
    // events.
    EXPECT_EQ(Count(moverTrigger, true), 1);
    EXPECT_EQ(Count(stillTrigger, true), 1);
    EXPECT_EQ(Count(moverTrigger, false) + Count(stillTrigger, false), 0);
    EXPECT_TRUE(w.IsTouching(moverTrigger, stillTrigger));
}

TEST_F(PhysicsBulletWorld, OwnTriggerNeverReportsItsOwnBody) {
    // Without gravity the bodies stay put, so an event can come from overlap alone and not from
    // falling.
    w.SetGravity({0, 0, 0});
    BodyIds ball = Ball({0, 0.5f, 0});
    Id own = w.CreateCollider({Sphere(2.0f), true, 0, ball.body});
    w.SetColliderPose(own, {{0, 0.5f, 0}});
    w.SetColliderInWorld(own, true);
    Simulate(0.5f);
    EXPECT_TRUE(events.empty());
    // A foreign ball 1 m away lies inside the same 2 m trigger and is reported. This shows that
    // the silence above comes from ownership and not from a trigger that does not work.
    BodyIds other = Ball({1.0f, 0.5f, 0});
    Step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].other, other.collider);
}

TEST_F(PhysicsBulletWorld, IgnoredLayersPassThroughSolidsAndTriggers) {
    Static(Box({20, 1, 20}), {0, -0.5f, 0}, false, 3);
    Id trigger = Static(Box({4, 1, 4}), {0, -3, 0}, true, 3);
    // Ground and trigger are on layer 3 and the ball is on 5, so this one pair switches off both
    // the contact and the trigger events.
    w.SetLayersCollide(3, 5, false);
    BodyIds ball = Ball({0, 2, 0}, 0.5f, false, 5);
    Simulate(1.5f);
    // The trigger's lower face is at -3.5, so a centre below -5 means the ball has passed the
    // ground and the trigger.
    EXPECT_LT(w.BodyPose(ball.body).position.y, -5.0f);
    EXPECT_EQ(Count(trigger, true), 0);
    EXPECT_TRUE(w.LayersCollide(3, 4));
    // Asks for the pair in reverse: one call sets both directions, and the pair 3 and 4 stays as
    // it was.
    EXPECT_FALSE(w.LayersCollide(5, 3));
}

TEST_F(PhysicsBulletWorld, ChangingTheMatrixRefiltersExistingPairs) {
    Static(Box({20, 1, 20}), {0, -0.5f, 0}, false, 2);
    BodyIds ball = Ball({0, 0.5f, 0}, 0.5f, false, 1);
    Simulate(0.5f);
    EXPECT_NEAR(w.BodyPose(ball.body).position.y, 0.5f, 0.05f);
    // The ball already rests on the ground, so this pair exists. If the change reached new pairs
    // alone, the ball would stay at 0.5 instead of sinking below -0.5.
    w.SetLayersCollide(1, 2, false);
    Simulate(0.5f);
    EXPECT_LT(w.BodyPose(ball.body).position.y, -0.5f);
}

TEST_F(PhysicsBulletWorld, InactiveBodyDropsForcesAndMovesKeepsVelocity) {
    BulletWorld::BodyState s;
    s.useGravity = false;
    Id b = w.CreateBody(s, {{0, 0, 0}});
    Id c = w.CreateCollider({Sphere(0.5f), false, 0, b});
    w.SetColliderInWorld(c, true);
    w.SetBodyInWorld(b, false);
    // Out of the world, forces and moves return false and are not saved up for later, so x is
    // still 0 at the end. A velocity set meanwhile is kept: 1 m/s over 50 steps of 0.02 s gives z
    // = 1.
    EXPECT_FALSE(w.AddForce(b, {100, 0, 0}, ForceKind::Impulse));
    EXPECT_FALSE(w.MoveTo(b, {{9, 9, 9}}));
    w.SetVelocity(b, {0, 0, 1});
    w.SetBodyInWorld(b, true);
    Simulate(1.0f);
    glm::vec3 p = w.BodyPose(b).position;
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-3f);
}

TEST_F(PhysicsBulletWorld, ForceModes) {
    struct Case {
        ForceKind kind;
        glm::vec3 input;
        float mass;
        glm::vec3 velocityAfterStep;
    };
    // Mass counts for Impulse, 3 / 3 = 1, and for Force; VelocityChange and Acceleration ignore
    // it. The masses differ from 1 so that a mix-up changes the result.
    const Case cases[] = {
        {ForceKind::VelocityChange, {1.25f, 0, 0}, 3.0f, {1.25f, 0, 0}},
        {ForceKind::Impulse, {3, 0, 0}, 3.0f, {1, 0, 0}},
        {ForceKind::Force, {50, 0, 0}, 2.0f, {0.5f, 0, 0}},         // 50/2 * 0.02
        {ForceKind::Acceleration, {50, 0, 0}, 2.0f, {1.0f, 0, 0}},  // 50 * 0.02
    };
    for (const Case& k : cases) {
        BulletWorld world;
        BulletWorld::BodyState s;
        s.mass = k.mass;
        s.useGravity = false;
        s.angularDrag = 0;
        Id b = world.CreateBody(s, {});
        world.SetBodyInWorld(b, true);
        Id c = world.CreateCollider({Sphere(0.5f), false, 0, b});
        world.SetColliderInWorld(c, true);
        world.Step(kDt);
        // Put to sleep on purpose, to show that AddForce wakes the body in every mode.
        world.Sleep(b);
        ASSERT_TRUE(world.IsSleeping(b));
        ASSERT_TRUE(world.AddForce(b, k.input, k.kind));
        EXPECT_FALSE(world.IsSleeping(b));
        if (k.kind == ForceKind::VelocityChange) {
            EXPECT_EQ(world.Velocity(b), k.input);  // exact, before the step
        }
        world.Step(kDt);
        glm::vec3 v = world.Velocity(b);
        EXPECT_NEAR(v.x, k.velocityAfterStep.x, 1e-5f) << static_cast<int>(k.kind);
        // The position moves in the same step as the velocity, not one step later.
        EXPECT_GT(world.BodyPose(b).position.x, 0.0f);
    }
}

TEST_F(PhysicsBulletWorld, KinematicSwitchAtRunTime) {
    Ground();
    BodyIds ball = Ball({0, 3, 0});
    w.SetKinematic(ball.body, true);
    Simulate(0.5f);
    // Half a second as a kinematic body leaves the height exactly unchanged; gravity takes hold
    // again once the switch is undone below.
    EXPECT_FLOAT_EQ(w.BodyPose(ball.body).position.y, 3.0f);
    w.SetKinematic(ball.body, false);
    Simulate(2.0f);
    EXPECT_NEAR(w.BodyPose(ball.body).position.y, 0.5f, 0.05f);
}

// A body that cannot turn, with one offset child (a soldier's capsule above
// its feet), goes without a compound: every pose read and written is still
// its object's, a turn of the object turns the child about the object's
// origin, and letting it turn brings the compound back.
TEST_F(PhysicsBulletWorld, TurnlessBodyWithOneOffsetChildKeepsItsObjectPose) {
    Ground();
    BulletWorld::BodyState s;
    s.freezeRotation = {true, true, true};
    Id b = w.CreateBody(s, {{0, 2, 0}});
    w.SetBodyInWorld(b, true);
    ShapeDef capsule;
    capsule.type = ShapeType::Capsule;
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    // Height 1.8 centred on 0.9 spans y 0 to 1.8 in object space, so the capsule's lowest point is
    // the object's origin. That is why a standing body reads y = 0 and not 0.9.
    capsule.center = {0, 0.9f, 0};
    Id c = w.CreateCollider({capsule, false, 0, b});
    w.SetColliderInWorld(c, true);
    Simulate(2.0f);
    // Standing on the ground: the object's origin at its feet.
    EXPECT_NEAR(w.BodyPose(b).position.y, 0.0f, 0.02f);
    auto box = w.ColliderBounds(c);
    ASSERT_TRUE(box);
    // The second corner of the bounds is the upper one; the first is the lower.
    EXPECT_NEAR(box->second.y, 1.8f, 0.03f);
    EXPECT_EQ(w.Raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, TriggerPolicy::Ignore).front().collider, c);

    // Teleported and turned a quarter about x: the capsule now lies along z
    // from the object's origin.
    const glm::quat quarter = glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0));
    // A quarter turn about x takes +y to +z, so the 1.8 m length now runs along z from 0 to 1.8.
    // Upwards just the radius remains, giving a top at 3 + 0.3 = 3.3.
    w.SetBodyPose(b, {{5, 3, 0}, quarter});
    EXPECT_NEAR(w.BodyPose(b).position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(w.BodyPose(b).position.y, 3.0f, 1e-5f);
    box = w.ColliderBounds(c);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->first.z, 0.0f, 0.05f);
    EXPECT_NEAR(box->second.z, 1.8f, 0.05f);
    EXPECT_NEAR(box->second.y, 3.3f, 0.05f);

    // A queued move of the position keeps the turn; the pending pose is the object's.
    w.MovePart(b, glm::vec3(6, 3, 0), std::nullopt);
    ASSERT_TRUE(w.PendingMove(b));
    EXPECT_NEAR(w.PendingMove(b)->position.x, 6.0f, 1e-5f);
    w.Flush();
    EXPECT_NEAR(w.BodyPose(b).position.x, 6.0f, 1e-5f);
    // For unit quaternions a dot product of 1 means the same rotation.
    EXPECT_NEAR(glm::dot(w.BodyPose(b).rotation, quarter), 1.0f, 1e-5f);

    // Free to turn again: the same object pose, the child still offset.
    w.SetFreezeRotation(b, {false, false, false});
    // Applies the change without a step, so gravity has no chance to alter the pose compared
    // below.
    w.Flush();
    EXPECT_NEAR(w.BodyPose(b).position.x, 6.0f, 1e-5f);
    EXPECT_NEAR(w.BodyPose(b).position.y, 3.0f, 1e-5f);
    box = w.ColliderBounds(c);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->second.z, 1.8f, 0.05f);
}

// --- queries ---------------------------------------------------------------

class PhysicsQuery : public PhysicsBulletWorld {
protected:
    Id box, trigger, far;
    BodyIds compoundBody;
    Id childA, childB;
    void SetUp() override {
        // Three boxes stand on the z axis with near faces at 4.5, 9.5 and 14.5, so one ray from
        // the origin meets them in this order. The last is on layer 4, the others on 0, which lets
        // the mask tell them apart.
        box = Static(Box({1, 1, 1}), {0, 0, 5}, false, 0);
        trigger = Static(Box({1, 1, 1}), {0, 0, 10}, true, 0);
        far = Static(Box({1, 1, 1}), {0, 0, 15}, false, 4);
        BulletWorld::BodyState s;
        s.useGravity = false;
        Id b = w.CreateBody(s, {{10, 0, 0}});
        w.SetBodyInWorld(b, true);
        // Two solids share one body at x = 10: a sphere at its origin and a box 3 above. Queries
        // have to name the collider that was hit, not just the body.
        childA = w.CreateCollider({Sphere(0.5f), false, 0, b});
        w.SetColliderPose(childA, {{0, 0, 0}});
        w.SetColliderInWorld(childA, true);
        childB = w.CreateCollider({Box({1, 1, 1}), false, 0, b});
        w.SetColliderPose(childB, {{0, 3, 0}});
        w.SetColliderInWorld(childB, true);
        // The collider id stays 0 because this body has two of them.
        compoundBody = {b, 0};
    }
    static std::vector<Id> Ids(const std::vector<QueryHitId>& hits) {
        std::vector<Id> ids;
        for (auto& h : hits) ids.push_back(h.collider);
        return ids;
    }
};

TEST_F(PhysicsQuery, RaycastOrderMaskAndTriggerPolicy) {
    struct Case {
        uint32_t mask;
        TriggerPolicy policy;
        bool globalHitsTriggers;
        std::vector<Id> expected;
    };
    // UseGlobal follows the world's setting, while Ignore and Collide override it in either
    // direction. The mask holds one bit per layer: 1u << 4 keeps just the far box, and its
    // complement drops it. Expected ids are listed nearest first, so the order is tested too.
    const std::vector<Case> cases = {
        {kAllLayers, TriggerPolicy::UseGlobal, true, {box, trigger, far}},
        {kAllLayers, TriggerPolicy::UseGlobal, false, {box, far}},
        {kAllLayers, TriggerPolicy::Ignore, true, {box, far}},
        {kAllLayers, TriggerPolicy::Collide, false, {box, trigger, far}},
        {1u << 4, TriggerPolicy::Collide, true, {far}},
        {~(1u << 4), TriggerPolicy::Ignore, true, {box}},
    };
    for (const Case& c : cases) {
        w.SetQueriesHitTriggers(c.globalHitsTriggers);
        auto hits = w.Raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask, c.policy);
        EXPECT_EQ(Ids(hits), c.expected);
    }
    // The direction has length 2, yet the distance is 4.5 and not 2.25: it is measured in world
    // units whatever the vector's length.
    auto hits = w.Raycast({0, 0, 0}, {0, 0, 2}, 100, kAllLayers, TriggerPolicy::Ignore);
    ASSERT_FALSE(hits.empty());
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f);
    // A reach of 4.4 ends short of the face at 4.5.
    EXPECT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 1}, 4.4f, kAllLayers, TriggerPolicy::Collide).empty());
}

TEST_F(PhysicsQuery, CompoundChildIsNamed) {
    auto down = w.Raycast({10, 10, 0}, {0, -1, 0}, 20, kAllLayers, TriggerPolicy::Ignore);
    EXPECT_EQ(Ids(down), (std::vector<Id>{childB, childA}));
    // The box at height 3 has its top at 3.5, and 10 - 3.5 = 6.5. The sphere below it is a hit of
    // its own although both belong to one body.
    EXPECT_NEAR(down[0].distance, 6.5f, 1e-4f);
    auto sweep = w.SphereCast({10, 10, 0}, 0.25f, {0, -1, 0}, 20, kAllLayers, TriggerPolicy::Ignore);
    EXPECT_EQ(Ids(sweep), (std::vector<Id>{childB, childA}));
    // Spans y 3.4 to 3.8, which reaches the top of the box at 3.5 and stays far from the sphere.
    EXPECT_EQ(w.OverlapSphere({10, 3.6f, 0}, 0.2f, kAllLayers, TriggerPolicy::Ignore), std::vector<Id>{childB});
    EXPECT_EQ(w.OverlapSphere({10, 0, 0}, 0.1f, kAllLayers, TriggerPolicy::Ignore), std::vector<Id>{childA});
}

TEST_F(PhysicsQuery, OverlapTouchingCountsAGapDoesNot) {
    struct Case {
        const char* name;
        float gap;
        bool hit;
    };
    const Case cases[] = {{"overlapping", -0.01f, true}, {"touching", 0.0f, true}, {"gap of 0.005", 0.005f, false}};
    for (const Case& c : cases) {
        // The box's face is at z = 4.5.
        float r = 0.5f;
        // Places the centre so that the surface stops short of the face by the gap: 0.005 gives a
        // centre at 3.995 and a surface at 4.495. A negative gap pushes it in.
        auto sphere = w.OverlapSphere({0, 0, 4.5f - r - c.gap}, r, kAllLayers, TriggerPolicy::Ignore);
        EXPECT_EQ(!sphere.empty(), c.hit) << c.name << " sphere";
        // The capsule lies along x, so its side meets the face rather than a round end.
        auto capsule = w.OverlapCapsule({-1, 0, 4.5f - r - c.gap}, {1, 0, 4.5f - r - c.gap}, r, kAllLayers,
                                        TriggerPolicy::Ignore);
        EXPECT_EQ(!capsule.empty(), c.hit) << c.name << " capsule";
    }
    // UseGlobal finds the trigger here although the test sets nothing: a new world's queries
    // include triggers.
    EXPECT_EQ(w.OverlapSphere({0, 0, 10}, 0.2f, kAllLayers, TriggerPolicy::UseGlobal), std::vector<Id>{trigger});
    EXPECT_TRUE(w.OverlapSphere({0, 0, 10}, 0.2f, kAllLayers, TriggerPolicy::Ignore).empty());
    // The mask 1u is layer 0, and the far box is on 4.
    EXPECT_TRUE(w.OverlapSphere({0, 0, 15}, 0.2f, 1u, TriggerPolicy::Collide).empty());
}

TEST_F(PhysicsQuery, SphereCastDropsStartInsideAndRejectsNonFinite) {
    // The cast starts at the centre of the first box. A collider already overlapped at the start
    // is not a hit, and the trigger is ruled out by policy, so the far box alone is left.
    auto hits = w.SphereCast({0, 0, 5}, 0.25f, {0, 0, 1}, 20, kAllLayers, TriggerPolicy::Ignore);
    EXPECT_EQ(Ids(hits), std::vector<Id>{far});
    log::Capture capture;
    float nan = std::nanf("");
    EXPECT_TRUE(w.Raycast({nan, 0, 0}, {0, 0, 1}, 10, kAllLayers, TriggerPolicy::Collide).empty());
    EXPECT_TRUE(w.SphereCast({0, 0, 0}, INFINITY, {0, 0, 1}, 10, kAllLayers, TriggerPolicy::Collide).empty());
    EXPECT_TRUE(w.OverlapSphere({0, 0, 0}, nan, kAllLayers, TriggerPolicy::Collide).empty());
    EXPECT_TRUE(w.Raycast({0, 0, 0}, {0, 0, 0}, 10, kAllLayers, TriggerPolicy::Collide).empty());
    // One error for each bad call: a NaN origin, an infinite radius, a NaN radius and a direction
    // of zero length. All four return empty.
    EXPECT_EQ(capture.Count(log::Level::Error), 4);
}

// --- mesh ground with an opening -------------------------------------------

// A square plate of n x n cells with a square opening in the middle whose rim
// vertices can be pushed outwards.
struct Plate {
    EditableMesh mesh;
    // Cells per side. There are n + 1 vertices per side, stored row by row, so the vertex at x, z
    // has index z * (n + 1) + x.
    int n;
    float cell;
    // Indices of the eight vertices around the opening; rimHome holds their starting positions in
    // the same order.
    std::vector<uint32_t> rim;
    std::vector<glm::vec3> rimHome;

    Plate(int cells, float size) : n(cells), cell(size / static_cast<float>(cells)) {
        std::vector<glm::vec3> p;
        std::vector<uint32_t> idx;
        float half = size * 0.5f;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                p.push_back({-half + static_cast<float>(x) * cell, 0, -half + static_cast<float>(z) * cell});
        // With n = 20 this is 10, so cells 9 and 10 are left out along both axes and the hole runs
        // from -1 to 1 m. The hole is centred just for an even n.
        int mid = n / 2;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                if ((x == mid || x == mid - 1) && (z == mid || z == mid - 1)) continue;  // the opening
                uint32_t a = static_cast<uint32_t>(z * (n + 1) + x), b = a + 1, c = a + static_cast<uint32_t>(n + 1),
                         d = c + 1;
                // a and b lie in this row, c and d in the next. Taking (c - a) x (b - a) gives
                // (0,0,1) x (1,0,0) = (0,1,0), so the faces look up.
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        for (int z = mid - 1; z <= mid + 1; ++z)
            for (int x = mid - 1; x <= mid + 1; ++x)
                if (x != mid || z != mid) rim.push_back(static_cast<uint32_t>(z * (n + 1) + x));
        // Must come before the move below, which empties p.
        for (uint32_t r : rim) rimHome.push_back(p[r]);
        mesh = EditableMesh(std::move(p), std::move(idx));
    }
    // Scales the rim out from the centre by k.
    void Open(float k) {
        // Scales from the home positions, not the current ones, so repeated calls do not add up: k
        // = 2 means twice the starting size whatever came before.
        for (size_t i = 0; i < rim.size(); ++i) mesh.SetPosition(rim[i], {rimHome[i].x * k, 0, rimHome[i].z * k});
    }
};

TEST_F(PhysicsBulletWorld, ItemNextToTheOpeningFallsOnceTheRimPassesUnderIt) {
    for (bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        BulletWorld world;
        Plate plate(20, 20.0f);  // cells of 1 m, opening 2 x 2 m around the centre
        ShapeDef s;
        s.type = ShapeType::Mesh;
        // The shape holds a pointer, so the plate has to stay alive while the world steps. It also
        // means that edits to the mesh are picked up without handing it over again.
        s.mesh = &plate.mesh;
        Id ground = world.CreateCollider({s, false, 0, 0});
        world.SetColliderInWorld(ground, true);
        BulletWorld::BodyState st;
        Id item = world.CreateBody(st, {{1.8f, 0.2f, 0.0f}});
        world.SetBodyInWorld(item, true);
        Id ic = world.CreateCollider({Sphere(0.2f), false, 0, item});
        world.SetColliderInWorld(ic, true);
        for (int i = 0; i < 100; ++i) world.Step(kDt);
        EXPECT_NEAR(world.BodyPose(item).position.y, 0.2f, 0.02f);
        if (asleep) {
            // A sleeping item does not notice by itself that its support is gone; this pass shows
            // that the moving ground wakes it.
            world.Sleep(item);
            ASSERT_TRUE(world.IsSleeping(item));
        }
        for (int i = 1; i <= 30; ++i) {
            // The opening's edge starts at x = 1, so it lies at k. It reaches the item's centre at
            // 1.8 when i = 16 and goes on to 2.5, beyond the ball's whole width.
            plate.Open(1.0f + 0.05f * static_cast<float>(i));  // rim reaches 2.5 m
            world.Step(kDt);
        }
        for (int i = 0; i < 50; ++i) world.Step(kDt);
        EXPECT_LT(world.BodyPose(item).position.y, -1.0f);
        EXPECT_GT(world.MeshStats(ground).refits, 0);
        // The rim moves inside the plate's outer bounds, so refitting the tree is enough and no
        // rebuild is expected.
        EXPECT_EQ(world.MeshStats(ground).rebuilds, 0);
    }
}

TEST_F(PhysicsBulletWorld, VertexLeavingTheTreeBoundsRebuildsOnceAndLogs) {
    Plate plate(4, 4.0f);
    ShapeDef s;
    s.type = ShapeType::Mesh;
    s.mesh = &plate.mesh;
    Id ground = w.CreateCollider({s, false, 0, 0});
    w.SetColliderInWorld(ground, true);
    log::Capture capture;
    // Vertex 0 is the corner at -2, -2, and this takes it far outside the bounds the tree was
    // built with.
    plate.mesh.SetPosition(0, {-40, 0, -40});
    Step();
    // A second step with no edit, to show that the rebuild is not repeated.
    Step();
    EXPECT_EQ(w.MeshStats(ground).rebuilds, 1);
    EXPECT_TRUE(capture.Contains(log::Level::Info, "wider bounds"));
    // Nothing lay under -20, -20 before, so the hit has to be on the triangle stretched to the new
    // corner.
    auto hits = w.Raycast({-20, 5, -20}, {0, -1, 0}, 10, kAllLayers, TriggerPolicy::Collide);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, ground);
    // New topology: one triangle far away; the old surface is gone.
    plate.mesh.Set({{50, 0, 50}, {52, 0, 50}, {50, 0, 52}}, {0, 2, 1});
    Step();
    EXPECT_EQ(w.MeshStats(ground).rebuilds, 2);
    EXPECT_TRUE(w.Raycast({-20, 5, -20}, {0, -1, 0}, 10, kAllLayers, TriggerPolicy::Collide).empty());
    // From the corner at 50, 50 the point lies 0.5 along each leg of 2 m, inside the new triangle.
    EXPECT_EQ(w.Raycast({50.5f, 5, 50.5f}, {0, -1, 0}, 10, kAllLayers, TriggerPolicy::Collide).size(), 1u);
}

// --- determinism -----------------------------------------------------------

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    // Folds bytes into h one at a time, xor before multiply. The caller passes the last result
    // back in, so several buffers make one hash, and their order matters.
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

TEST(PhysicsDeterminism, SixtyBodiesFiveHundredStepsPinnedHash) {
    BulletWorld w;
    Id g = w.CreateCollider({{ShapeType::Box, {}, {30, 1, 30}}, false, 0, 0});
    w.SetColliderPose(g, {{0, -0.5f, 0}});
    w.SetColliderInWorld(g, true);
    std::vector<Id> bodies;
    for (int i = 0; i < 60; ++i) {
        BulletWorld::BodyState s;
        s.mass = 1.0f + static_cast<float>(i % 3);
        // Fills layers of 30, six along x and five along z, with the second layer 1.5 higher. Body
        // 37 gets column 1, row 1 and layer 1: x = -1.9, z = -1.4, y = 2.5.
        float x = static_cast<float>(i % 6) * 1.1f - 3.0f, z = static_cast<float>((i / 6) % 5) * 1.1f - 2.5f;
        float y = 1.0f + static_cast<float>(i / 30) * 1.5f;
        Id b = w.CreateBody(s, {{x, y, z}, glm::angleAxis(0.1f * static_cast<float>(i), glm::vec3(0, 1, 0))});
        w.SetBodyInWorld(b, true);
        ShapeDef shape;
        // Spheres and boxes alternate, so contacts between both kinds enter the result.
        if (i % 2) {
            shape.type = ShapeType::Sphere;
            shape.radius = 0.45f;
        } else {
            shape.size = {0.8f, 0.8f, 0.8f};
        }
        Id c = w.CreateCollider({shape, false, 0, b});
        w.SetColliderInWorld(c, true);
        bodies.push_back(b);
    }
    for (int i = 0; i < 500; ++i) w.Step(kDt);
    uint64_t h = 1469598103934665603ull;
    for (Id b : bodies) {
        Pose p = w.BodyPose(b);
        // Position and rotation are hashed separately, not as a whole Pose, so padding bytes
        // cannot leak in. The raw float bytes are used, and a change in the last bit changes the
        // hash.
        h = Fnv(h, &p.position, sizeof p.position);
        h = Fnv(h, &p.rotation, sizeof p.rotation);
    }
    // Bodies must be created and hashed in the same order for this to hold. A change to shapes,
    // masses, step size or floating-point behaviour can alter the value too; the message prints
    // the new one.
    EXPECT_EQ(h, 12957201225761654631ull) << h;
}

}  // namespace
}  // namespace eng::physics::detail
