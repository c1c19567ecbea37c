/*
 * Registers small class trees in the registries held by AppContext and checks what can then be
 * made or called by name. Data classes are created through their registered base chain, components
 * go onto scene objects together with the components they require, and bound methods are resolved
 * against a target object and then invoked. Failures come back as an empty result plus an error
 * text, which the tests compare word for word. The registries are shared state, so each test
 * registers the names it relies on itself.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"

namespace eng {
namespace {

using test::FrameFixture;

// A non-component hierarchy, as data assets have.
struct Asset {
    virtual ~Asset() = default;
};
struct Level : Asset {
    int number = 1;
};
struct BossLevel : Level {};
// A second polymorphic root with no link to Asset, so that a class under it can be asked for with
// the wrong base.
struct Unrelated {
    virtual ~Unrelated() = default;
};
struct Other : Unrelated {};

struct Body : Component {};
struct Collider : Component {};
struct Sphere : Collider {};
struct Wheel : Component {};
struct Door : Component {
    int opened = 0;
    void Open() { ++opened; }
    void Close() { --opened; }
};
struct BigDoor : Door {
    int rang = 0;
    void Ring() { ++rang; }
};

class CoreRegistry : public FrameFixture {
protected:
    // Both references are bound when the fixture is constructed. The test that resets the context
    // goes through AppContext::Get() again instead of using them.
    ClassRegistry& classes = AppContext::Get().Classes();
    BoundCallRegistry& calls = AppContext::Get().BoundCalls();
};

TEST_F(CoreRegistry, CreatesThroughTheBaseChainAndRefusesAWrongBase) {
    classes.Register<Asset, Asset>("Asset");
    classes.Register<Level, Asset>("Level");
    classes.Register<BossLevel, Level>("BossLevel");
    classes.Register<Other, Unrelated>("Other");
    std::string error;
    auto boss = classes.Create<Asset>("BossLevel", &error);
    ASSERT_TRUE(boss) << error;
    EXPECT_NE(dynamic_cast<BossLevel*>(boss.get()), nullptr);
    EXPECT_TRUE(classes.Create<Level>("BossLevel"));
    // Level is the base of BossLevel, so asking for a BossLevel goes down the chain, which is
    // refused; the line above goes up it.
    EXPECT_FALSE(classes.Create<BossLevel>("Level", &error));
    EXPECT_EQ(error, "class 'Level' is not a BossLevel");
    EXPECT_FALSE(classes.Create<Asset>("Other", &error));
    EXPECT_EQ(error, "class 'Other' is not a Asset");
    EXPECT_FALSE(classes.Create<Asset>("Nope", &error));
    EXPECT_EQ(error, "unknown class 'Nope'");
    EXPECT_TRUE(classes.IsA<Asset>("Level"));
    // The base counts as one of its own classes: Level and BossLevel make 2.
    EXPECT_EQ(classes.ClassesOf<Level>().size(), 2u);
    EXPECT_EQ(classes.NameOf<BossLevel>(), "BossLevel");
}

TEST_F(CoreRegistry, ANameTakenByAnotherClassIsRefused) {
    log::Capture capture;
    classes.Register<Level, Asset>("Level");
    classes.Register<Level, Asset>("Level");  // the same again: fine
    // The refused class leaves the name with its first owner: "Level" can still be created as an
    // Asset, which Other could not be.
    classes.Register<Other, Unrelated>("Level");
    EXPECT_EQ(capture.Count(log::Level::Error), 1);
    EXPECT_TRUE(classes.Create<Asset>("Level"));
}

TEST_F(CoreRegistry, RequiredComponentsAreAddedFirst) {
    classes.RegisterComponent<Body>("Body");
    classes.RegisterComponent<Collider>("Collider", {"Body"});
    classes.RegisterComponent<Sphere, Collider>("Sphere");
    classes.RegisterComponent<Wheel>("Wheel", {"Sphere", "Body"});
    SceneObject* o = Create("O");
    Component* wheel = o->AddComponent("Wheel");
    ASSERT_NE(wheel, nullptr);
    std::vector<std::string_view> names;
    for (auto& c : o->AllComponents()) names.push_back(c->ClassName());
    // Sphere requires Body through its base; Body is there by the time Wheel asks.
    EXPECT_EQ(names, (std::vector<std::string_view>{"Body", "Sphere", "Wheel"}));
    std::string error;
    EXPECT_EQ(o->AddComponent("Nope", &error), nullptr);
    EXPECT_EQ(error, "Unknown component class 'Nope'");
    // Sphere was registered with Collider as its base, so reaching Component takes two steps up
    // the chain.
    auto asComponent = classes.Create<Component>("Sphere");
    EXPECT_NE(dynamic_cast<Sphere*>(asComponent.get()), nullptr);
}

TEST_F(CoreRegistry, RequiredComponentsOfEachOtherDoNotLoop) {
    struct P : Component {};
    struct Q : Component {};
    // P names Q before Q is registered, so a requirement has to be accepted as a plain name and
    // looked up later, when the component is added.
    classes.RegisterComponent<P>("P", {"Q"});
    classes.RegisterComponent<Q>("Q", {"P"});
    SceneObject* o = Create("O");
    o->AddComponent<P>();
    EXPECT_EQ(o->ComponentCount(), 2);
}

TEST_F(CoreRegistry, BoundCallsResolveAndReportUnknownNames) {
    classes.RegisterComponent<Door>("Door");
    classes.RegisterComponent<BigDoor, Door>("BigDoor");
    calls.Register<Door>("Open", &Door::Open);
    calls.Register<BigDoor>("Ring", &BigDoor::Ring);
    SceneObject* o = Create("Gate");
    auto* door = o->AddComponent<BigDoor>();

    auto open = calls.Resolve(BoundCall{o, "BigDoor", "Open"});  // inherited
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->Invoke());
    EXPECT_EQ(door->opened, 1);

    struct Bad {
        const char* cls;
        const char* method;
        const char* error;
    };
    // Ring is bound on BigDoor, and a lookup from Door goes up to bases, not down to derived
    // classes. Close is a real method of Door but was not registered, so its name is unknown to
    // the registry.
    for (const Bad& bad : {Bad{"Window", "Open", "unknown component class 'Window'"},
                           Bad{"Door", "Ring", "component class 'Door' has no bound method 'Ring'"},
                           Bad{"Door", "Close", "component class 'Door' has no bound method 'Close'"}}) {
        std::string error;
        EXPECT_FALSE(calls.Resolve(BoundCall{o, bad.cls, bad.method}, &error));
        EXPECT_EQ(error, bad.error);
    }
    EXPECT_EQ(calls.InvokeOnObject(*o, "Ring"), 1);
    EXPECT_EQ(door->rang, 1);

    world().Destroy(o);
    EXPECT_FALSE(open->Invoke());  // a dead target calls nothing
}

TEST_F(CoreRegistry, ContextSettingsAndSingletonsReset) {
    struct Cache {
        int hits = 0;
    };
    AppContext::Get().Singleton<Cache>().hits = 3;
    AppContext::Get().SetInsideEditor(true);
    EXPECT_EQ(AppContext::Get().Singleton<Cache>().hits, 3);
    AppContext::ResetForTests();
    EXPECT_EQ(AppContext::Get().FindSingleton<Cache>(), nullptr);
    EXPECT_FALSE(AppContext::Get().InsideEditor());
    EXPECT_FALSE(AppContext::Get().AssetsRoot().empty());
}

}  // namespace
}  // namespace eng
