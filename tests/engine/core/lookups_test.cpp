/*
 * Checks how components and objects are reached: through handles, up and down an object tree, and
 * across the scenes of a world. The searches skip inactive objects unless true is passed, and
 * their order is part of what is tested. Health joins Component with an unrelated interface, so
 * handles and searches have to cross between bases as well as go up and down. Two tests build with
 * a TreeBuilder, which holds back created hooks until Finish.
 */
#include <gtest/gtest.h>

#include "tests/support/frame_fixture.h"

namespace eng {
namespace {

using test::FrameFixture;
class CoreLookups : public FrameFixture {};

struct IDamageable {
    virtual ~IDamageable() = default;
    virtual void Hit() = 0;
};

struct Health : Component, IDamageable {
    int hits = 0;
    void Hit() override { ++hits; }
};
struct Armour : Health {};
struct Marker : Component {
    int n = 0;
};

TEST_F(CoreLookups, HandlesConvertAndTestAbsentAfterDestruction) {
    SceneObject* o = Create("O");
    Armour* armour = o->AddComponent<Armour>();
    Handle<Armour> derived(armour);
    // Going towards a base is implicit. Going down or across needs As, which gives an absent
    // handle when the object is not of that type, as with Marker below.
    Handle<Health> base = derived;
    Handle<Component> component = base;
    Handle<IDamageable> hittable(static_cast<IDamageable*>(armour));
    EXPECT_EQ(base.Get(), armour);
    EXPECT_EQ(component.As<Armour>().Get(), armour);
    // Both sides must give the address of the IDamageable part, which differs from that of the
    // Component part.
    EXPECT_EQ(component.As<IDamageable>().Get(), hittable.Get());
    EXPECT_FALSE(component.As<Marker>());
    EXPECT_EQ(hittable.As<Health>().Get(), armour);
    Handle<Marker> none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.WasSet());

    world().Destroy(armour);
    EXPECT_FALSE(derived);
    EXPECT_FALSE(hittable);
    EXPECT_EQ(component.Get(), nullptr);
    // WasSet tells a handle whose target is gone from one that was never set; both test false.
    EXPECT_TRUE(hittable.WasSet());
    Step();
    // After the memory is gone the handles still just test absent.
    EXPECT_FALSE(base);
    EXPECT_FALSE(component.As<Armour>());
}

// A created hook sees the whole tree: a sibling component and a child's.
struct Finder : Component {
    Marker* sibling = nullptr;
    Marker* inChild = nullptr;
    void OnCreated() override {
        sibling = Object().GetComponent<Marker>();
        Transform* child = GetTransform().Find("Child");
        // Without a child named "Child" the result is null, not a failure.
        inChild = child ? child->Object().GetComponent<Marker>() : nullptr;
    }
};

TEST_F(CoreLookups, TwoPassBuildRunsCreatedHooksWithTheTreeComplete) {
    std::vector<std::string> order;
    struct Tracer : Component {
        std::vector<std::string>* order = nullptr;
        void OnCreated() override { order->push_back(Object().Name()); }
    };
    TreeBuilder b = world().BeginBuild(&scene());
    SceneObject* root = b.CreateObject("Root");
    // Added before the sibling Marker and the child exist. If its created hook ran right here,
    // both pointers would stay null.
    Finder* finder = b.AddComponent<Finder>(*root);
    // The pointer is set after AddComponent returns, which is early enough because OnCreated,
    // which uses it, waits for Finish.
    b.AddComponent<Tracer>(*root)->order = &order;
    b.AddComponent<Marker>(*root);
    SceneObject* child = b.CreateObject("Child", root);
    b.AddComponent<Tracer>(*child)->order = &order;
    b.AddComponent<Marker>(*child);
    SceneObject* second = b.CreateObject("Second");
    b.AddComponent<Tracer>(*second)->order = &order;
    EXPECT_FALSE(finder->IsCreated());
    b.Finish();
    EXPECT_EQ(finder->sibling, root->GetComponent<Marker>());
    EXPECT_EQ(finder->inChild, child->GetComponent<Marker>());
    EXPECT_EQ(order, (std::vector<std::string>{"Root", "Child", "Second"}));
    EXPECT_EQ(b.Roots().size(), 2u);
}

TEST_F(CoreLookups, AbortedBuildLeavesNothing) {
    Handle<SceneObject> h;
    {
        // The inner scope ends the builder's life without Finish, which has to remove the
        // half-built object and leave h absent.
        TreeBuilder b = world().BeginBuild(&scene());
        h = b.CreateObject("Half");
        b.AddComponent<Marker>(*h.Get());
    }  // dropped without Finish
    EXPECT_FALSE(h);
    EXPECT_EQ(scene().ObjectCount(), 0);
}

TEST_F(CoreLookups, LookupsGoDepthFirstInChildOrder) {
    // root
    //   a (Marker 1)
    //     a1 (inactive, Marker 2)
    //     a2 (Marker 3)
    //   b (Marker 4)
    SceneObject* root = Create("root");
    SceneObject* a = Create("a", root);
    SceneObject* a1 = Create("a1", a);
    SceneObject* a2 = Create("a2", a);
    SceneObject* b = Create("b", root);
    int n = 0;
    // Numbers the markers in list order: a is 1, a1 is 2, a2 is 3 and b is 4.
    for (SceneObject* o : {a, a1, a2, b}) o->AddComponent<Marker>()->n = ++n;
    a1->SetActive(false);
    auto numbers = [](const std::vector<Marker*>& ms) {
        std::vector<int> out;
        for (auto* m : ms) out.push_back(m->n);
        return out;
    };
    EXPECT_EQ(numbers(root->GetComponentsInChildren<Marker>()), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(numbers(root->GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->n, 1);
    EXPECT_EQ(a1->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(a1->GetComponentInChildren<Marker>(true)->n, 2);
    // The search upwards begins at the object itself, so a2 finds its own 3 and not the 1 of its
    // parent.
    EXPECT_EQ(a2->GetComponentInParent<Marker>()->n, 3);
    // Puts a2 before a1, so the result turns from 1, 2, 3 into 1, 3, 2: the order of siblings
    // counts, not that of creation.
    a2->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(numbers(a->GetComponentsInChildren<Marker>(true)), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(root->GetComponentInParent<Marker>(), nullptr);
    SceneObject* deep = Create("deep", a2);
    EXPECT_EQ(deep->GetComponentInParent<Marker>()->n, 3);
}

TEST_F(CoreLookups, SearchesAcrossScenesGoInSceneThenCreationOrder) {
    Scene* second = world().Scenes().CreateScene("Second");
    SceneObject* late = Create("late");
    SceneObject* inSecond = world().CreateObject("inSecond", *second);
    SceneObject* early = world().CreateObject("early", scene());  // created after inSecond
    for (SceneObject* o : {late, inSecond, early}) {
        o->AddComponent<Health>();
        o->SetTag("Enemy");
    }
    // "late" is the oldest object of the first scene, so the searches below would begin with it if
    // it were active.
    late->SetActive(false);
    EXPECT_EQ(dynamic_cast<Health*>(world().FindFirst<IDamageable>())->Object().Name(), "early");
    std::vector<std::string> tagged;
    for (SceneObject* o : world().FindObjectsWithTag("Enemy")) tagged.push_back(o->Name());
    // The default scene comes first, so "early" precedes "inSecond" although it was created after
    // it.
    EXPECT_EQ(tagged, (std::vector<std::string>{"early", "inSecond"}));
    EXPECT_EQ(world().FindAll<Health>().size(), 2u);
    EXPECT_EQ(world().FindAll<Health>(true).size(), 3u);
    // Moving under a parent in another scene moves the object there.
    early->GetTransform().SetParent(&inSecond->GetTransform());
    EXPECT_EQ(early->GetScene(), second);
    // The default scene now holds just the inactive "late", so the search goes on to the second
    // scene, where inSecond is older than early.
    EXPECT_EQ(dynamic_cast<Health*>(world().FindFirst<IDamageable>())->Object().Name(), "inSecond");
}

}  // namespace
}  // namespace eng
