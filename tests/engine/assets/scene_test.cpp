/*
 * Checks the way from scene files and templates to live objects: hierarchy, components, references
 * between objects, the order of created hooks, and cloning. The fixture provides a world with one
 * scene in its build list and a search by name across the loaded scenes. Created hooks leave lines
 * in a shared journal, whose text shows both their order and which references were already set.
 * The last test uses a world of its own to cover setup of the build list and a scene whose file is
 * missing.
 */
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/world.h"
#include "tests/engine/assets/assets_fixture.h"

#include <memory>

namespace assets_test {
namespace {

using namespace eng;

struct Unlisted : Component {};  // never registered

class AssetScenes : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        world = std::make_unique<World>();
        world->SetRethrowExceptions(true);
        // The loader has to be in place before a scene is loaded by index; the build list then
        // makes Basic index 0.
        assets::InstallSceneLoader(*world);
        world->Scenes().SetBuildList(BuildList{{"Basic"}, "Basic"});
    }
    void TearDown() override {
        // The world goes first, the reverse of SetUp, so it is destroyed before the base class
        // takes down what was there before it.
        world.reset();
        AssetsTest::TearDown();
    }
    // Returns the first match in scene and object order, or null if there is none. When a clone
    // has the same name, whichever object comes first is returned.
    SceneObject* Named(std::string_view name) {
        for (Scene* scene : world->Scenes().LoadedScenes())
            for (SceneObject* o : scene->Objects())
                if (o->Name() == name) return o;
        return nullptr;
    }

    std::unique_ptr<World> world;
};

TEST_F(AssetScenes, ObjectsAndReferencesOfASceneFile) {
    Scene* scene = world->Scenes().LoadScene(0);
    ASSERT_NE(scene, nullptr);
    // The message is built only when the check fails, so the first error text is read only if
    // there is one.
    EXPECT_EQ(logs.Count(log::Level::Error), 0) << logs.Texts(log::Level::Error)[0];
    SceneObject* hero = Named("Hero");
    SceneObject* goal = Named("Goal");
    SceneObject* hand = Named("Hand");
    SceneObject* sleeper = Named("Sleeper");
    ASSERT_TRUE(hero && goal && hand && sleeper);
    // Hand is a child of Hero, so the four objects found above make three roots.
    EXPECT_EQ(scene->RootObjects().size(), 3u);

    EXPECT_EQ(hero->Tag(), "Player");
    EXPECT_EQ(hero->Layer(), 8);
    EXPECT_EQ(hero->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // The angle is worked out from a quaternion, so it gets a tolerance, while the plain vectors
    // are compared exactly.
    EXPECT_NEAR(YawDegrees(hero->GetTransform().LocalRotation()), 90.0f, 1e-4f);
    EXPECT_EQ(hero->GetTransform().LocalScale(), glm::vec3(2));
    EXPECT_EQ(hand->GetTransform().Parent(), &hero->GetTransform());
    // The object and its component have separate switches, and both are off here.
    EXPECT_FALSE(sleeper->ActiveSelf());
    EXPECT_FALSE(sleeper->GetComponent<Body>()->Enabled());

    // The Body that Mover requires is the one authored after it, not a second one.
    ASSERT_EQ(hero->GetComponents<Body>().size(), 1u);
    EXPECT_EQ(hero->GetComponent<Body>()->mass, 5.0f);

    auto* mover = hero->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->speed, 3.0f);
    EXPECT_EQ(mover->target.Get(), goal);
    EXPECT_EQ(mover->body.Get(), hero->GetComponent<Body>());
    ASSERT_TRUE(mover->victim);  // an interface, found on the object
    EXPECT_EQ(mover->victim->Hits(), 9);
    ASSERT_EQ(mover->waypoints.size(), 3u);
    EXPECT_EQ(mover->waypoints[0].Get(), goal);
    EXPECT_EQ(mover->waypoints[1].Get(), hero);
    // An empty entry stays in the list as a handle to nothing, so the count above is still 3.
    EXPECT_FALSE(mover->waypoints[2]);
    EXPECT_EQ(mover->spawn, assets::LoadTemplate("Soldier"));

    auto call = AppContext::Get().BoundCalls().Resolve(mover->onArrive);
    // Using an empty optional is undefined behaviour, so the test stops here if the call did not
    // resolve.
    ASSERT_TRUE(call.has_value());
    EXPECT_TRUE(call->Invoke());
    ASSERT_EQ(mover->onStop.size(), 1u);
    EXPECT_TRUE(AppContext::Get().BoundCalls().Resolve(mover->onStop[0])->Invoke());
    // One call came through onArrive and one through the onStop list, which makes two.
    EXPECT_EQ(mover->arrived, 2);
}

TEST_F(AssetScenes, CreatedHooksRunInTreeOrderWithReferencesResolved) {
    ASSERT_NE(world->Scenes().LoadScene(0), nullptr);
    // Every reference is in place before the first created hook; the
    // inactive object's components wait for its activation.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Body Hero", "Mover Hero target=Goal body=Hero", "Body Hand",
                                                   "Body Goal"}));
    // Cleared so that the next check sees only the hooks caused by the activation.
    Journal().clear();
    Named("Sleeper")->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Body Sleeper"}));
}

TEST_F(AssetScenes, TemplateClonesPointIntoThemselves) {
    const Template* soldier = assets::LoadTemplate("Soldier");
    ASSERT_NE(soldier, nullptr);
    SceneObject* parent = world->CreateObject("Squad");
    // The parent is moved so that local and world positions differ: b is placed at world x = -5,
    // which is -15 relative to this parent. Taken as a local position, -5 would end up at world x
    // = 5.
    parent->GetTransform().SetPosition({10, 0, 0});
    glm::quat turn = FromEuler({0, 180, 0});
    SceneObject* a = Instantiate(*world, *soldier, {1, 2, 3}, turn);
    SceneObject* b = Instantiate(*soldier, {-5, 0, 0}, kIdentityRotation, parent);
    ASSERT_TRUE(a && b);

    for (SceneObject* clone : {a, b}) {
        // Child 0 is the clone's own weapon. The references must lead to it, not to the template's
        // objects or to the other clone's.
        SceneObject* weapon = &clone->GetTransform().Child(0)->Object();
        auto* mover = clone->GetComponent<Mover>();
        ASSERT_NE(mover, nullptr);
        EXPECT_EQ(mover->target.Get(), weapon);
        EXPECT_EQ(mover->body.Get(), weapon->GetComponent<Body>());
        EXPECT_EQ(mover->body->mass, 4.0f);
        EXPECT_EQ(mover->onArrive.target.Get(), clone);
        EXPECT_EQ(clone->GetTransform().LocalScale(), glm::vec3(1, 3, 1));  // the template's own
    }
    EXPECT_NE(a->GetComponent<Mover>()->target.Get(), b->GetComponent<Mover>()->target.Get());
    // Placed at the given world pose, not the template's.
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a->GetTransform().Rotation(), turn);
    EXPECT_EQ(b->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_EQ(b->GetTransform().Position(), glm::vec3(-5, 0, 0));
    // Created inside the clone call, parent before child.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Body Soldier", "Mover Soldier target=Weapon body=Weapon",
                                                   "Body Weapon", "Body Soldier",
                                                   "Mover Soldier target=Weapon body=Weapon", "Body Weapon"}));
}

TEST_F(AssetScenes, LiveTreesCloneWithInnerReferencesRemapped) {
    ASSERT_NE(world->Scenes().LoadScene(0), nullptr);
    SceneObject* hero = Named("Hero");
    hero->GetComponent<Mover>()->speed = 12.0f;
    // As loaded, the target is Goal, which lies outside Hero's tree. Pointing it at Hand gives the
    // clone a reference that has to be remapped to the copy's own child.
    hero->GetComponent<Mover>()->target = Handle<SceneObject>(Named("Hand"));
    SceneObject* copy = CloneObject(*hero);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, hero);
    EXPECT_EQ(copy->Name(), "Hero");
    EXPECT_EQ(copy->GetScene(), hero->GetScene());
    auto* mover = copy->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->speed, 12.0f);
    SceneObject* copiedHand = &copy->GetTransform().Child(0)->Object();
    EXPECT_EQ(mover->target.Get(), copiedHand);  // inside the tree: the copy's
    EXPECT_EQ(mover->body.Get(), copy->GetComponent<Body>());
    EXPECT_EQ(mover->waypoints[0].Get(), Named("Goal"));  // outside: kept
    EXPECT_EQ(mover->onArrive.target.Get(), copy);
    EXPECT_EQ(copy->GetComponents<Body>().size(), 1u);
    EXPECT_EQ(copy->GetTransform().LocalPosition(), hero->GetTransform().LocalPosition());

    // A component the registry cannot make again stops the copy before anything is built.
    int before = hero->GetScene()->ObjectCount();
    // The copy made above has a Hand too. The next check needs the original's, which is the one
    // Named finds first.
    Named("Hand")->AddComponent<Unlisted>();
    // The unregistered class sits on the child, not on Hero itself, so the whole tree has to be
    // checked before the first object is made.
    EXPECT_EQ(CloneObject(*hero), nullptr);
    EXPECT_EQ(hero->GetScene()->ObjectCount(), before);
    EXPECT_TRUE(logs.Contains(log::Level::Error, "cannot clone \"Hero\": its component Unlisted is not a registered class"));
}

TEST_F(AssetScenes, BuildListScenesLoadThroughTheInstalledLoader) {
    // This world has neither the loader nor the build list that the fixture installs, so both have
    // to come from SetUpScenes.
    World other;
    ASSERT_TRUE(assets::SetUpScenes(other));
    ASSERT_TRUE(other.Boot());
    ASSERT_NE(other.Scenes().ActiveScene(), nullptr);
    EXPECT_EQ(other.Scenes().ActiveScene()->Name(), "Basic");
    EXPECT_EQ(other.Scenes().ActiveScene()->RootObjects().size(), 3u);

    // A scene whose file is missing completes as failed, with the file named.
    auto op = other.Scenes().LoadSceneAsync(1, LoadMode::Additive);
    // The result of the asynchronous load is read only after the world has run two frames.
    other.Frame(1.0f / 60);
    other.Frame(1.0f / 60);
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(logs.Contains(log::Level::Error, "scenes/Missing.json: file not found"));
    // The failed scene still takes its place beside Basic, but with no objects in it.
    EXPECT_EQ(other.Scenes().SceneCount(), 2);
    EXPECT_EQ(other.Scenes().SceneAt(1)->ObjectCount(), 0);
}

}  // namespace
}  // namespace assets_test
