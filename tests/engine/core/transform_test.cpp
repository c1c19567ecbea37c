/*
 * Checks transform hierarchies: world poses derived from local values, the version numbers that
 * mark pose changes, and the listeners told about them. World poses are cached, and a write makes
 * the caches below it stale, so many tests vary which part is read, and when, between two writes.
 * Two helpers work out the right answer without caches: WorldFromScratch multiplies local poses up
 * the parent chain, and ListenersBelow walks the children. The hand-written cases pin single
 * rules, and a randomised test then mixes every kind of edit and compares with both helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"

namespace eng {
namespace {

using test::FrameFixture;
class CoreTransform : public FrameFixture {};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CoreTransform, WorldPoseFollowsTheHierarchy) {
    Transform& parent = Create("P")->GetTransform();
    Transform& child = Create("C", &parent.Object())->GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(FromEuler({0, 90, 0}));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // The child's local (0, 0, 1) is doubled by the parent's scale, turned from forward to right
    // by the yaw of 90 and moved by 10, which gives x = 12.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), kRight);
    ExpectNear(child.LossyScale(), {2, 2, 2});
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3});
    child.SetPosition({10, 5, 0});
    // The world point lies 5 above the parent, and the parent's scale of 2 halves that to a local
    // 2.5.
    ExpectNear(child.LocalPosition(), {0, 2.5f, 0});
    // The target is straight along world z from the child, so the child faces world forward
    // although its parent is turned by 90 degrees.
    child.LookAt({10, 5, 10});
    ExpectNear(child.Forward(), kForward);
}

TEST_F(CoreTransform, VersionMovesWithAnyWorldPoseChange) {
    Transform& root = Create("R")->GetTransform();
    Transform& mid = Create("M", &root.Object())->GetTransform();
    Transform& leaf = Create("L", &mid.Object())->GetTransform();
    Transform& other = Create("O")->GetTransform();
    const uint64_t leafBefore = leaf.Version();
    const uint64_t otherBefore = other.Version();
    root.SetLocalPosition({1, 0, 0});
    EXPECT_NE(leaf.Version(), leafBefore);
    EXPECT_EQ(other.Version(), otherBefore);
    const uint64_t v = leaf.Version();
    // Changing the parent counts as a pose change in itself. After it the leaf has to follow its
    // new ancestor, which the write to other below checks.
    leaf.SetParent(&other, false);
    EXPECT_NE(leaf.Version(), v);
    const uint64_t v2 = leaf.Version();
    other.SetLocalRotation(FromEuler({0, 10, 0}));
    EXPECT_NE(leaf.Version(), v2);
}

// Position and rotation have versions of their own, comparable with Version(). A part counts as
// written when its version is above the Version() read before the write. A parent's turn or scale
// also moves the child's position, since its offset is turned or scaled with it. Reparenting marks
// both parts, even though the world pose is kept by default.
TEST_F(CoreTransform, PartVersionsTellWhichPartOfTheWorldPoseWasWritten) {
    Transform& parent = Create("P")->GetTransform();
    Transform& child = Create("C", &parent.Object())->GetTransform();
    struct Case {
        const char* what;
        std::function<void()> write;
        bool childPosition, childRotation;
    };
    const std::vector<Case> cases = {
        {"own position", [&] { child.SetPosition({1, 2, 3}); }, true, false},
        {"own local position", [&] { child.SetLocalPosition({0, 1, 0}); }, true, false},
        {"own rotation", [&] { child.SetRotation(FromEuler({0, 30, 0})); }, false, true},
        {"own local rotation", [&] { child.SetLocalEulerAngles({10, 0, 0}); }, false, true},
        {"own pose", [&] { child.SetPositionAndRotation({1, 1, 1}, kIdentityRotation); }, true, true},
        {"own scale", [&] { child.SetLocalScale({2, 2, 2}); }, false, false},
        {"parent moved", [&] { parent.SetPosition({4, 0, 0}); }, true, false},
        {"parent turned", [&] { parent.SetRotation(FromEuler({0, 45, 0})); }, true, true},
        {"parent scaled", [&] { parent.SetLocalScale({3, 3, 3}); }, true, false},
        {"reparented", [&] { child.SetParent(nullptr); }, true, true},
    };
    // The cases run in order on the same two transforms, so each starts from the pose the one
    // before it left. Only differences from "before" are checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = child.Version();
        c.write();
        EXPECT_GT(child.Version(), before);
        EXPECT_EQ(child.PositionVersion() > before, c.childPosition);
        EXPECT_EQ(child.RotationVersion() > before, c.childRotation);
        EXPECT_LE(child.PositionVersion(), child.Version());
        EXPECT_LE(child.RotationVersion(), child.Version());
        // The reparenting case leaves the child without a parent; it is put back so that a parent
        // case placed after it would still reach the child.
        if (!child.Parent()) child.SetParent(&parent);
    }
}

TEST_F(CoreTransform, AListenerHearsEveryWorldPoseChangeOfItsTransform) {
    struct Counter : Transform::Listener {
        int heard = 0;
        void TransformChanged(Transform&) override { ++heard; }
    };
    Transform& root = Create("R")->GetTransform();
    Transform& leaf = Create("L", &root.Object())->GetTransform();
    Transform& other = Create("O")->GetTransform();
    Counter counter;
    leaf.SetListener(&counter);
    leaf.SetLocalPosition({1, 0, 0});
    root.SetRotation(FromEuler({0, 30, 0}));  // through its parent
    root.SetLocalScale({2, 2, 2});
    other.SetPosition({5, 5, 5});  // not its own
    leaf.SetParent(&other);
    // Four are heard: its own move, the root's turn, the root's scale and its own reparenting. The
    // write to other came before the leaf was its child.
    EXPECT_EQ(counter.heard, 4);
    leaf.SetListener(nullptr);
    leaf.SetLocalPosition({0, 0, 0});
    EXPECT_EQ(counter.heard, 4);
}

// A write stops at a subtree that is stale already, unless a listener sits
// in it: deep listeners still hear every change above, after a reparent
// those of their new ancestors only, and the stale subtree's poses and
// versions still follow.
TEST_F(CoreTransform, AWriteReachesListenersAndPosesBelowAStaleSubtree) {
    struct Counter : Transform::Listener {
        int heard = 0;
        void TransformChanged(Transform&) override { ++heard; }
    };
    Transform& root = Create("R")->GetTransform();
    Transform& mid = Create("M", &root.Object())->GetTransform();
    Transform& deep = Create("D", &mid.Object())->GetTransform();
    Transform& quiet = Create("Q", &mid.Object())->GetTransform();
    Transform& other = Create("O")->GetTransform();
    Counter counter;
    deep.SetListener(&counter);
    // After the first write the subtree is stale and stays so. The next two must still go down to
    // deep, because it has a listener.
    for (int i = 1; i <= 3; ++i) root.SetPosition({static_cast<float>(i), 0, 0});  // nobody reads in between
    EXPECT_EQ(counter.heard, 3);
    const uint64_t before = quiet.Version();
    root.SetRotation(FromEuler({0, 90, 0}));
    // quiet has no listener and was already stale, so the write need not visit it, yet its version
    // has to show the change when asked.
    EXPECT_GT(quiet.Version(), before);
    EXPECT_GT(quiet.RotationVersion(), before);
    quiet.SetLocalPosition({1, 0, 0});
    root.SetPosition({0, 0, 0});
    // The root's yaw of 90 turns the local (1, 0, 0) to (0, 0, -1), and the root is back at the
    // origin.
    ExpectNear(quiet.Position(), {0, 0, -1});
    mid.SetParent(&other);
    // Read after the reparenting, because that may itself be heard and is not what the next lines
    // count.
    const int heard = counter.heard;
    root.SetPosition({7, 0, 0});
    EXPECT_EQ(counter.heard, heard) << "the old parent no longer reaches it";
    other.SetPosition({0, 3, 0});
    EXPECT_EQ(counter.heard, heard + 1);
    deep.SetListener(nullptr);
    other.SetPosition({0, 4, 0});
    EXPECT_EQ(counter.heard, heard + 1);
    // mid kept its world pose while other stood at the origin, so moving other to y = 4 just lifts
    // quiet by 4.
    ExpectNear(quiet.Position(), {0, 4, -1});
    // A second write to a part still stale from the first leaves its
    // children alone, and they still follow it.
    Transform& arm = Create("A")->GetTransform();
    Transform& hand = Create("H", &arm.Object())->GetTransform();
    hand.SetLocalPosition({0, 1, 0});
    ExpectNear(hand.Position(), {0, 1, 0});
    const uint64_t handBefore = hand.Version();
    arm.SetLocalPose({1, 0, 0}, kIdentityRotation, {1, 1, 1});
    arm.SetLocalPose({2, 0, 0}, FromEuler({0, 0, 90}), {2, 2, 2});
    // The hand's (0, 1, 0) is scaled to (0, 2, 0), rolled by 90 to (-2, 0, 0) and moved by the
    // arm's 2 to the origin. Had the second write been lost, it would still be at (1, 1, 0).
    ExpectNear(hand.Position(), {0, 0, 0});
    EXPECT_GT(hand.RotationVersion(), handBefore);
}

// Records which transforms heard of a change, in order.
struct Heard : Transform::Listener {
    std::vector<Transform*> order;
    void TransformChanged(Transform& t) override { order.push_back(&t); }
};

// The listeners a change of `t` must reach: those in its subtree, depth first
// in children order.
std::vector<Transform*> ListenersBelow(Transform& t) {
    std::vector<Transform*> out;
    std::vector<Transform*> stack{&t};
    while (!stack.empty()) {
        Transform* x = stack.back();
        stack.pop_back();
        if (x->GetListener()) out.push_back(x);
        // Children are pushed last to first, so the first child is on top of the stack and its
        // whole subtree is visited before the next sibling. An explicit stack also copes with very
        // deep chains.
        for (auto it = x->Children().rbegin(); it != x->Children().rend(); ++it) stack.push_back(*it);
    }
    return out;
}

// The world matrix from the local poses, without any cache.
glm::mat4 WorldFromScratch(const Transform& t) {
    glm::mat4 m(1.0f);
    // Walking upwards, each ancestor is multiplied on the left, so the result is root * ... *
    // parent * t.
    for (const Transform* x = &t; x; x = x->Parent()) {
        glm::mat4 local = glm::mat4_cast(x->LocalRotation());
        // Scaling the columns of the rotation matrix equals rotation * scale, so a point is scaled
        // first, then turned, then moved by the fourth column.
        for (int i = 0; i < 3; ++i) local[i] *= x->LocalScale()[i];
        local[3] = glm::vec4(x->LocalPosition(), 1.0f);
        m = local * m;
    }
    return m;
}

void ExpectWorldIsFresh(const Transform& t, const char* what) {
    const glm::mat4 expected = WorldFromScratch(t);
    const glm::mat4& cached = t.LocalToWorld();
    // The tolerance grows with the value: 0.001 around zero, 0.011 for an expected 10. A failed
    // ASSERT leaves this helper but not the test that called it.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            ASSERT_NEAR(cached[c][r], expected[c][r], 1e-3f * (1.0f + std::abs(expected[c][r])))
                << what << ": '" << t.Object().Name() << "' column " << c << " row " << r;
}

// A write reaches readers below it through parts that were never told of it:
// a middle with no listener, a part read before the write and one not, a
// second write before any read, and a write below a read that came first.
TEST_F(CoreTransform, AReadBelowAWrittenAncestorSeesItThroughAMiddleWithoutListener) {
    Transform& root = Create("R")->GetTransform();
    Transform& mid = Create("M", &root.Object())->GetTransform();
    Transform& heard = Create("H", &mid.Object())->GetTransform();
    Transform& quiet = Create("Q", &mid.Object())->GetTransform();
    Transform& tip = Create("T", &quiet.Object())->GetTransform();
    Heard listener;
    heard.SetListener(&listener);
    mid.SetLocalPosition({0, 1, 0});
    tip.SetLocalPosition({0, 0, 1});
    ExpectNear(tip.Position(), {0, 1, 1});
    root.SetRotation(FromEuler({0, 90, 0}));
    ExpectNear(mid.Position(), {0, 1, 0});  // the middle first, then below it
    ExpectNear(tip.Position(), {1, 1, 0});
    root.SetPosition({5, 0, 0});
    root.SetPosition({6, 0, 0});
    ExpectNear(tip.Position(), {7, 1, 0});  // the leaf first: it brings its ancestors in
    ExpectNear(quiet.Position(), {6, 1, 0});
    quiet.SetLocalScale({2, 2, 2});
    root.SetLocalScale({1, 3, 1});
    // quiet's scale of 2 puts the tip 2 ahead, which the root's yaw turns into x, and 6 + 2 = 8.
    // The root's scale of 3 lifts mid's height of 1 to 3.
    ExpectNear(tip.Position(), {8, 3, 0});
    ExpectNear(tip.LossyScale(), {2, 6, 2});
    // Five writes lie above heard: mid's local position and four on the root. The writes to tip
    // and quiet are beside it and must not be heard.
    EXPECT_EQ(listener.order, (std::vector<Transform*>(5, &heard)));
    for (const Transform* t : {&root, &mid, &heard, &quiet, &tip}) ExpectWorldIsFresh(*t, "at the end");
}

// The listeners below a write hear of it in children order, depth first,
// also through children with no listener of their own, and follow sibling
// moves, reparents, listeners set and cleared and children destroyed.
TEST_F(CoreTransform, ListenersBelowAWriteHearInTreeOrderAfterEveryChangeOfTheTree) {
    Transform& root = Create("R")->GetTransform();
    Transform& a = Create("A", &root.Object())->GetTransform();
    Transform& b = Create("B", &root.Object())->GetTransform();
    Transform& bMid = Create("BM", &b.Object())->GetTransform();
    Transform& bDeep = Create("BD", &bMid.Object())->GetTransform();
    Transform& d = Create("D", &b.Object())->GetTransform();
    Transform& c = Create("C", &root.Object())->GetTransform();
    Transform& other = Create("O")->GetTransform();
    Heard listener;
    for (Transform* t : {&root, &a, &bDeep, &c}) t->SetListener(&listener);
    // Inside this test the name hides the fixture's Step(), so no frame can be run with it here.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<Transform*> heard;  // on a write of the root
    };
    const std::vector<Step> steps = {
        {"as built", [] {}, {&root, &a, &bDeep, &c}},
        {"the last child made first", [&] { c.SetSiblingIndex(0); }, {&root, &c, &a, &bDeep}},
        {"a listener cleared", [&] { a.SetListener(nullptr); }, {&root, &c, &bDeep}},
        {"the listener-free middle made first", [&] { b.SetSiblingIndex(0); }, {&root, &bDeep, &c}},
        {"the deep part moved under a child without listener",
         [&] { bMid.SetParent(&a); },
         {&root, &c, &bDeep}},
        {"a listener set on it again", [&] { a.SetListener(&listener); }, {&root, &c, &a, &bDeep}},
        {"its last listener gone from a subtree", [&] { c.SetParent(&other); }, {&root, &a, &bDeep}},
        {"moved back as the first child",
         [&] {
             c.SetParent(&root);
             c.SetSiblingIndex(0);
         },
         {&root, &c, &a, &bDeep}},
        {"a listener on the last child left in the middle",
         [&] { d.SetListener(&listener); },
         {&root, &c, &d, &a, &bDeep}},
        {"the middle child destroyed", [&] { world().Destroy(&b.Object()); }, {&root, &c, &a, &bDeep}},
        {"the root's own listener cleared", [&] { root.SetListener(nullptr); }, {&c, &a, &bDeep}},
    };
    // The steps build on each other: each expected list holds for the tree as all the earlier
    // changes left it, so reordering them means rewriting the lists.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Cleared after the change, because a reparenting is heard as well and the lists cover
        // just the write of the root.
        listener.order.clear();
        // From the second step on the root already has this position. Writing an equal value must
        // still reach the listeners.
        root.SetLocalPosition({0, 1, 0});
        EXPECT_EQ(listener.order, step.heard);
        // The walk over the current tree confirms the hand-written list, so a mistake in either
        // one shows.
        EXPECT_EQ(listener.order, ListenersBelow(root));
        listener.order.clear();
        // Its list is empty except while c is a child of other, which shows that a listener moves
        // over with its transform and comes back with it.
        other.SetLocalPosition({0, 0, 1});
        EXPECT_EQ(listener.order, ListenersBelow(other)) << "the other tree";
    }
}

// A subtree read at a late version moved under a parent last written long
// before, with or without keeping its world pose, reads its new pose; so does
// a destroyed part, which keeps the world pose it had when it went.
TEST_F(CoreTransform, AMovedSubtreeReadsItsPoseUnderAParentWrittenLongAgo) {
    Transform& old = Create("Old")->GetTransform();
    old.SetPosition({10, 0, 0});
    old.SetRotation(FromEuler({0, 90, 0}));
    ExpectNear(old.Position(), {10, 0, 0});
    Transform& top = Create("Top")->GetTransform();
    Transform& under = Create("Under", &top.Object())->GetTransform();
    Transform& leaf = Create("Leaf", &under.Object())->GetTransform();
    under.SetLocalPosition({0, 1, 0});
    // The repeated writes and reads push the versions in this tree far past the last write of old.
    // Once moved there, the leaf must not take its cached pose for current merely because its
    // version is higher than the new parent's.
    for (int i = 0; i < 50; ++i) {
        leaf.SetLocalPosition({0, 0, static_cast<float>(i % 3)});
        ExpectNear(leaf.Position(), {0, 1, static_cast<float>(i % 3)});
    }
    leaf.SetLocalPosition({0, 0, 2});
    under.SetParent(&old, false);  // local values kept
    // old stands at x = 10 with a yaw of 90, so under's (0, 1, 0) stays a lift of 1 and the leaf's
    // local z of 2 becomes x: (12, 1, 0).
    ExpectNear(leaf.Position(), {12, 1, 0});
    ExpectNear(under.Position(), {10, 1, 0});
    under.SetParent(&top);  // world pose kept
    ExpectNear(leaf.Position(), {12, 1, 0});
    leaf.SetParent(&old, false);
    // The leaf keeps its local (0, 0, 2) but loses under's lift, so y drops from 1 to 0.
    ExpectNear(leaf.Position(), {12, 0, 0});
    ExpectWorldIsFresh(under, "moved back");

    // Stale when destroyed: the world pose at that moment stays.
    Transform& part = Create("Part", &old.Object())->GetTransform();
    Transform& tip = Create("Tip", &part.Object())->GetTransform();
    tip.SetLocalPosition({0, 0, 1});
    ExpectNear(tip.Position(), {11, 0, 0});
    // Nobody reads part or tip between this move and the destruction, so their cached poses still
    // say 10 and 11. The destruction has to settle them at 20 and 21.
    old.SetPosition({20, 0, 0});
    world().Destroy(&part.Object());
    ExpectNear(part.Position(), {20, 0, 0});
    ExpectNear(tip.Position(), {21, 0, 0});
}

// Far deeper than any scene: writes and reads do not run out of stack, and
// listeners at the bottom still hear.
TEST_F(CoreTransform, AVeryDeepChainReadsAndTellsItsListeners) {
    constexpr int kDepth = 5000;
    Transform& top = Create("0")->GetTransform();
    Transform* t = &top;
    Transform* middle = nullptr;
    for (int i = 1; i < kDepth; ++i) {
        t = &Create(std::to_string(i), &t->Object())->GetTransform();
        // Each link is one unit above its parent, so the last one, i = 4999, ends at y = kDepth -
        // 1.
        t->SetLocalPosition({0, 1, 0});
        if (i == kDepth / 2) middle = t;
    }
    Heard listener;
    t->SetListener(&listener);
    middle->SetListener(&listener);
    top.SetPosition({3, 0, 0});
    // Floats near 5000 are about 0.0005 apart, so the default tolerance of 1e-4 would be too fine
    // here.
    ExpectNear(t->Position(), {3, kDepth - 1, 0}, 1e-2f);
    top.SetPosition({4, 0, 0});
    // Two writes of the top reach the two listeners twice, the middle before the bottom. The links
    // themselves were placed before the listeners were set.
    EXPECT_EQ(listener.order, (std::vector<Transform*>{middle, t, middle, t}));
    ExpectNear(t->Position(), {4, kDepth - 1, 0}, 1e-2f);
}

// Random writes, reads, reparents, sibling moves, listener changes, new and
// destroyed objects on one forest, checked against poses computed from the
// local values and listeners found by walking the tree.
TEST_F(CoreTransform, RandomEditsKeepPosesAndListenersRight) {
    // Fixed seeds make each run repeat the same edits; the trace and the "op" number in a failure
    // tell where to stop when replaying it.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, so n must be at least 1.
        auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        auto real = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        std::vector<Transform*> live;
        // About one in four new objects is a root and the others go under a random live one. The
        // check for an empty list comes first, since pick(0) has no valid range.
        auto make = [&] {
            SceneObject* parent =
                live.empty() || pick(4) == 0 ? nullptr : &live[pick(static_cast<int>(live.size()))]->Object();
            live.push_back(&Create(std::to_string(live.size()), parent)->GetTransform());
        };
        for (int i = 0; i < 40; ++i) make();
        Heard listener;
        for (int op = 0; op < 3000; ++op) {
            Transform& t = *live[pick(static_cast<int>(live.size()))];
            // Taken before the edit, so afterwards a version above it means that this very edit
            // changed the transform.
            const uint64_t latest = Transform::LatestVersion();
            listener.order.clear();
            // Cases that break are pose writes and go on to the listener and version checks below
            // the switch. Those that continue change no live pose, or only read one. Numbers 9 to
            // 11 are reads, so many parts stay stale over several writes.
            switch (pick(12)) {
            case 0:
            case 1:
                t.SetLocalPosition({real(-3, 3), real(-3, 3), real(-3, 3)});
                break;
            case 2:
                t.SetLocalRotation(FromEuler({real(-90, 90), real(-180, 180), 0}));
                break;
            case 3:
                t.SetLocalPose({real(-3, 3), 0, real(-3, 3)}, FromEuler({0, real(-180, 180), 0}),
                               glm::vec3(real(0.8f, 1.25f)));
                break;
            case 4:
                t.SetPositionAndRotation({real(-5, 5), real(-5, 5), 0}, FromEuler({0, 0, real(-90, 90)}));
                break;
            case 5: {
                Transform* parent = pick(5) == 0 ? nullptr : live[pick(static_cast<int>(live.size()))];
                // IsChildOf() counts a transform as its own child, so this also catches t picked
                // as its own parent. Such a pick makes t a root, since a loop would be refused.
                if (parent && parent->IsChildOf(t)) parent = nullptr;
                // Already under that parent, so there would be no move to check.
                if (parent == t.Parent()) continue;
                t.SetParent(parent, pick(2) == 0);
                break;
            }
            case 6:
                t.SetSiblingIndex(pick(t.Parent() ? t.Parent()->ChildCount() : 3));
                // Changing the order among siblings moves nothing in the world, so no listener may
                // hear of it. The new order shows up in later writes, through ListenersBelow.
                EXPECT_TRUE(listener.order.empty());
                continue;
            case 7:
                t.SetListener(t.GetListener() ? nullptr : &listener);
                continue;
            case 8:
                // Destroys one time in eight while more than 20 are alive and otherwise creates,
                // so the forest does not run empty.
                if (pick(8) == 0 && live.size() > 20) {
                    // A destroyed subtree keeps its world poses.
                    std::vector<std::pair<Transform*, glm::mat4>> gone;
                    for (Transform* x : live)
                        if (x->IsChildOf(t)) gone.emplace_back(x, WorldFromScratch(*x));
                    world().Destroy(&t.Object());
                    // Runs after the destruction and so relies on destroyed transforms still
                    // knowing their ancestors. t refers to the transform itself, not to its slot
                    // in live, so erasing from the list does not disturb it.
                    std::erase_if(live, [&](Transform* x) { return x->IsChildOf(t); });
                    for (const auto& [x, pose] : gone)
                        for (int c = 0; c < 4; ++c)
                            ExpectNear(glm::vec3(x->LocalToWorld()[c]), glm::vec3(pose[c]), 1e-3f);
                } else {
                    make();
                }
                continue;
            default:
                ExpectWorldIsFresh(t, "read");
                continue;
            }
            ASSERT_EQ(listener.order, ListenersBelow(t)) << "op " << op;
            // Checks both directions: t and everything below it must have a newer version, and
            // everything else must have kept its old one.
            for (Transform* x : live) ASSERT_EQ(x->Version() > latest, x->IsChildOf(t)) << "op " << op;
        }
        for (Transform* x : live) ExpectWorldIsFresh(*x, "at the end");
        // The listener ends with this seed's pass while the world lives on, so it is taken off
        // every live transform before the forest is destroyed.
        for (Transform* x : live) x->SetListener(nullptr);
        for (SceneObject* o : scene().RootObjects()) world().Destroy(o);
        Step();
    }
}

TEST_F(CoreTransform, ReparentKeepsWorldPoseOrLocalPose) {
    Transform& a = Create("A")->GetTransform();
    Transform& b = Create("B")->GetTransform();
    Transform& c = Create("C")->GetTransform();
    b.SetPosition({5, 0, 0});
    b.SetRotation(FromEuler({0, 90, 0}));
    c.SetPosition({1, 2, 3});
    c.SetParent(&b);  // keeps the world pose
    ExpectNear(c.Position(), {1, 2, 3});
    EXPECT_EQ(b.ChildCount(), 1);
    c.SetParent(&a, false);  // keeps the local values
    // a is at the origin, unturned and unscaled, so kept local values and the world position
    // agree.
    ExpectNear(c.Position(), c.LocalPosition());
    EXPECT_EQ(b.ChildCount(), 0);
    c.SetParent(nullptr);
    EXPECT_EQ(c.Parent(), nullptr);
    std::vector<std::string> roots;
    for (SceneObject* o : scene().RootObjects()) roots.push_back(o->Name());
    // Released from its parent, c is listed as a root again, behind a and b.
    EXPECT_EQ(roots, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(CoreTransform, ReparentUnderOwnDescendantIsRefused) {
    log::Capture capture;
    Transform& a = Create("A")->GetTransform();
    Transform& b = Create("B", &a.Object())->GetTransform();
    EXPECT_FALSE(a.SetParent(&b));
    EXPECT_FALSE(a.SetParent(&a));
    // A refused move leaves the tree as it was and logs one error per attempt, whether the new
    // parent is a descendant or the transform itself.
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
}

TEST_F(CoreTransform, ReparentUnderInactiveParentDeactivates) {
    SceneObject* off = Create("Off");
    off->SetActive(false);
    SceneObject* mover = Create("Mover");
    Record(mover);
    Step();
    log.Clear();
    mover->GetTransform().SetParent(&off->GetTransform());
    EXPECT_FALSE(mover->ActiveInHierarchy());
    Step();
    // The hook carries frame 1, so it ran inside SetParent() and did not wait for the next frame.
    // Frame 2 adds no lines, because an object under an inactive parent gets no updates.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1 Mover enabled-changed"}));
}

}  // namespace
}  // namespace eng
