/*
 * Checks two kinds of singleton. A SceneSingleton is a component that Instance() looks for on
 * active objects, creates if there is none, and keeps until its object or scene goes away. A
 * Singleton is a plain object made on first use and kept for the rest of the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/singletons/scene_singleton.h"
#include "toolbox/singletons/singleton.h"

namespace toolbox::singleton_test {

class Bag : public SceneSingleton<Bag> {
  public:
    // Looks at the kept reference directly, because calling Instance() would find or create a
    // replacement and hide that it was gone.
    static bool Kept() { return static_cast<bool>(instance); }
};

class Other : public SceneSingleton<Other> {};

class ToolboxSceneSingleton : public eng::test::FrameFixture {
  protected:
    // Counts over all loaded scenes, so a duplicate is found whichever scene it was created in.
    int CountNamed(const std::string& name) {
        int n = 0;
        for (eng::Scene* s : world().Scenes().LoadedScenes())
            for (eng::SceneObject* o : s->Objects()) n += o->Name() == name ? 1 : 0;
        return n;
    }
};

TEST_F(ToolboxSceneSingleton, CreatesOneNamedAfterTheFullTypeName) {
    Bag* bag = Bag::Instance();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->Object().Name(), "toolbox::singleton_test::Bag_Singleton");
    EXPECT_EQ(Bag::Instance(), bag);
    EXPECT_EQ(CountNamed("toolbox::singleton_test::Bag_Singleton"), 1);
    // One kept instance per class.
    Other* other = Other::Instance();
    // The two classes are unrelated, so their pointers are compared through the common Component
    // base.
    EXPECT_NE(static_cast<eng::Component*>(other), static_cast<eng::Component*>(bag));
    EXPECT_EQ(Bag::Instance(), bag);
}

TEST_F(ToolboxSceneSingleton, FindsOneOnAnActiveObjectOnly) {
    eng::SceneObject* hidden = Create("Hidden");
    Bag* inactive = hidden->AddComponent<Bag>();
    hidden->SetActive(false);
    eng::SceneObject* shown = Create("Shown");
    Bag* active = shown->AddComponent<Bag>();
    EXPECT_EQ(Bag::Instance(), active);

    // The kept instance goes with its object. The hidden one is still passed over, so the next
    // call has to create a new one.
    world().Destroy(shown);
    Bag* created = Bag::Instance();
    EXPECT_NE(created, inactive);
    EXPECT_EQ(created->Object().Name(), "toolbox::singleton_test::Bag_Singleton");
}

TEST_F(ToolboxSceneSingleton, FollowsTheSceneThatReplacedTheOld) {
    eng::BuildList list;
    list.scenes = {"Level1", "Level2"};
    world().Scenes().SetBuildList(list);
    // Gives each scene one bag named after it, so the object name tells which scene an instance
    // came from.
    world().Scenes().SetSceneLoader([](eng::World& w, eng::Scene& scene, const std::string& name) {
        w.CreateObject(name + " bag", scene)->AddComponent<Bag>();
        return true;
    });
    world().Scenes().LoadSceneAsync(0);
    Step();
    Bag* first = Bag::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Name(), "Level1 bag");

    world().Scenes().LoadSceneAsync(1);
    // The load takes effect during the frame, and Level1 is unloaded with its bag.
    Step();
    EXPECT_FALSE(Bag::Kept()) << "the kept one went with its scene";
    Bag* second = Bag::Instance();
    EXPECT_EQ(second->Object().Name(), "Level2 bag");
}

struct Counter {
    Counter() { ++made; }
    static inline int made = 0;
};
class Registry : public Singleton<Registry> {
  public:
    Counter counter;
};

TEST(ToolboxSingleton, MadeOnceForTheRun) {
    // Read before the first use of Registry in the process; an earlier Instance() call would have
    // made the counter already, and the difference would be 0.
    const int before = Counter::made;
    Registry& first = Registry::Instance();
    EXPECT_EQ(&Registry::Instance(), &first);
    EXPECT_EQ(Counter::made, before + 1);
}

}  // namespace toolbox::singleton_test
