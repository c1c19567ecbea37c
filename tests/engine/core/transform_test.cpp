#include <gtest/gtest.h>

#include <functional>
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
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), kRight);
    ExpectNear(child.LossyScale(), {2, 2, 2});
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3});
    child.SetPosition({10, 5, 0});
    ExpectNear(child.LocalPosition(), {0, 2.5f, 0});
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
    leaf.SetParent(&other, false);
    EXPECT_NE(leaf.Version(), v);
    const uint64_t v2 = leaf.Version();
    other.SetLocalRotation(FromEuler({0, 10, 0}));
    EXPECT_NE(leaf.Version(), v2);
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = child.Version();
        c.write();
        EXPECT_GT(child.Version(), before);
        EXPECT_EQ(child.PositionVersion() > before, c.childPosition);
        EXPECT_EQ(child.RotationVersion() > before, c.childRotation);
        EXPECT_LE(child.PositionVersion(), child.Version());
        EXPECT_LE(child.RotationVersion(), child.Version());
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
    for (int i = 1; i <= 3; ++i) root.SetPosition({static_cast<float>(i), 0, 0});  // nobody reads in between
    EXPECT_EQ(counter.heard, 3);
    const uint64_t before = quiet.Version();
    root.SetRotation(FromEuler({0, 90, 0}));
    EXPECT_GT(quiet.Version(), before);
    EXPECT_GT(quiet.RotationVersion(), before);
    quiet.SetLocalPosition({1, 0, 0});
    root.SetPosition({0, 0, 0});
    ExpectNear(quiet.Position(), {0, 0, -1});
    mid.SetParent(&other);
    const int heard = counter.heard;
    root.SetPosition({7, 0, 0});
    EXPECT_EQ(counter.heard, heard) << "the old parent no longer reaches it";
    other.SetPosition({0, 3, 0});
    EXPECT_EQ(counter.heard, heard + 1);
    deep.SetListener(nullptr);
    other.SetPosition({0, 4, 0});
    EXPECT_EQ(counter.heard, heard + 1);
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
    ExpectNear(hand.Position(), {0, 0, 0});
    EXPECT_GT(hand.RotationVersion(), handBefore);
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
    ExpectNear(c.Position(), c.LocalPosition());
    EXPECT_EQ(b.ChildCount(), 0);
    c.SetParent(nullptr);
    EXPECT_EQ(c.Parent(), nullptr);
    std::vector<std::string> roots;
    for (SceneObject* o : scene().RootObjects()) roots.push_back(o->Name());
    EXPECT_EQ(roots, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(CoreTransform, ReparentUnderOwnDescendantIsRefused) {
    log::Capture capture;
    Transform& a = Create("A")->GetTransform();
    Transform& b = Create("B", &a.Object())->GetTransform();
    EXPECT_FALSE(a.SetParent(&b));
    EXPECT_FALSE(a.SetParent(&a));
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
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"1 Mover enabled-changed"}));
}

}  // namespace
}  // namespace eng
