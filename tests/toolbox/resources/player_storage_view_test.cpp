/*
 * Clones the storage view templates from the test data folder and compares the sprite names of the
 * items under the view's "List" child with what a PlayerTreasure holds. The fixture registers the
 * classes and the event bus, while the tests that need the treasure register it themselves. A
 * cloned view fills itself on the first Step() and from then on follows
 * ResourceAddedToTreasureEvent, so resources put in before or after that step take different paths
 * to an item.
 */
#include "toolbox/resources/player_storage_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_module.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/resources/player_treasure.h"
#include "toolbox/resources/resource.h"

namespace toolbox {
namespace {

// Every test here reads the one data folder, which the process-wide setup
// repository loads once.
class StorageViewTest : public eng::test::FrameFixture {
  protected:
    StorageViewTest() {
        auto& app = eng::AppContext::Get();
        app.SetAssetsRoot("tests/toolbox/resources/data");
        RegisterIdentifiersClasses(app);
        eng::ui::RegisterUiClasses(app);
        RegisterResourcesClasses(app);
        ServiceLocator::AddService<EventBus>(bus);
    }

    // Kept out of the constructor so that a test can also run with no treasure registered.
    void RegisterTreasure() { ServiceLocator::AddService<PlayerTreasure>(treasure); }

    static std::shared_ptr<Id> Kind(const char* name) {
        // A kind that cannot be loaded marks the test as failed and yields null, so the test
        // carries on to its own checks.
        auto loaded = eng::assets::TryLoadShared<Id>(std::string("Kinds/") + name);
        EXPECT_TRUE(loaded) << name;
        return loaded ? loaded.Value() : nullptr;
    }

    eng::SceneObject* Clone(const char* name) {
        const eng::Template* tmpl = eng::assets::LoadTemplate(name);
        EXPECT_NE(tmpl, nullptr) << name;
        return tmpl ? eng::Instantiate(*tmpl, {}, eng::kIdentityRotation) : nullptr;
    }

    // The icon of each item under the view's container, "-" for none.
    static std::vector<std::string> Icons(eng::SceneObject* view) {
        std::vector<std::string> out;
        // The template must have a child named "List". Its children are read in order, so the
        // result also shows the order in which items were added.
        for (eng::Transform* child : view->GetTransform().Find("List")->Children()) {
            auto* image = child->Object().GetComponent<eng::ui::Image>();
            out.push_back(image && image->sprite ? image->sprite->Name() : "-");
        }
        return out;
    }

    // Lives as long as the fixture; a test that looks at messages opens a Capture of its own.
    eng::log::Capture quiet;
    // Member initialisers run before the constructor body, which is why the body can already
    // register this bus.
    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    std::shared_ptr<PlayerTreasure> treasure = std::make_shared<PlayerTreasure>();
};

TEST_F(StorageViewTest, ListsHeldResourcesThenEachNewOne) {
    RegisterTreasure();
    treasure->Add(Kind("Wood"), 1);
    treasure->Add(Kind("Gold"), 2);
    treasure->Add(Kind("Stone"), 3);
    eng::SceneObject* view = Clone("View");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Icons(view).empty()) << "the view fills itself when it starts";
    Step();
    // Stone has a setup without an icon, so its item exists but carries no sprite.
    EXPECT_EQ(Icons(view), (std::vector<std::string>{"Wood", "Gold", "-"}));

    treasure->GetOrCreate(Kind("Gems"));
    // Gold already has an entry, so the larger amount adds no second item; only Gems is new, and
    // it appears without another Step().
    treasure->Add(Kind("Gold"), 5);
    EXPECT_EQ(Icons(view), (std::vector<std::string>{"Wood", "Gold", "-", "Gems"}));

    // After the view is gone a new resource makes no item.
    world().Destroy(view);
    // The treasure still raises its event here. The view must have unsubscribed by then, or its
    // handler would run on a destroyed object.
    treasure->GetOrCreate(Kind("Iron"));
}

TEST_F(StorageViewTest, ResourceWithoutSetupShowsNoIconAndWarns) {
    RegisterTreasure();
    // The data folder has no setup for Iron, unlike Stone, whose setup merely lacks an icon.
    treasure->GetOrCreate(Kind("Iron"));
    eng::log::Capture capture;
    eng::SceneObject* view = Clone("View");
    Step();
    EXPECT_EQ(Icons(view), std::vector<std::string>{"-"});
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "'Iron'")) << "the warning names the kind";
}

TEST_F(StorageViewTest, StaticItemsAnnounceTheirResource) {
    RegisterTreasure();
    // A static item alone makes its entry.
    eng::SceneObject* lone = Clone("StaticGemItem");
    ASSERT_NE(lone, nullptr);
    // No Step() is needed: the static item has its sprite and its treasure entry as soon as
    // Clone() returns.
    EXPECT_EQ(lone->GetComponent<eng::ui::Image>()->sprite->Name(), "Gems");
    int entries = 0;
    treasure->ForeachItem([&](ICountableResource&) { ++entries; });
    EXPECT_EQ(entries, 1);
}

TEST_F(StorageViewTest, StaticItemTemplateGivesEveryResourceOneItem) {
    RegisterTreasure();
    treasure->GetOrCreate(Kind("Gold"));
    treasure->GetOrCreate(Kind("Wood"));
    eng::SceneObject* view = Clone("StaticView");
    Step();
    // The first clone creates Gems, whose announcement adds its own item;
    // the walk over the two held resources does not visit it again.
    std::vector<std::string> icons = Icons(view);
    EXPECT_EQ(icons.size(), 3u);
    // Sorted because the place where the Gems item lands among the other two is not being checked.
    std::sort(icons.begin(), icons.end());
    EXPECT_EQ(icons, (std::vector<std::string>{"Gems", "Gold", "Wood"}));
}

TEST_F(StorageViewTest, MissingTreasureFailsNamingIt) {
    // Cloning succeeds without the treasure, as the view looks the service up only when it starts,
    // inside Step().
    eng::SceneObject* view = Clone("View");
    ASSERT_NE(view, nullptr);
    try {
        Step();
        FAIL() << "no PlayerTreasure is registered";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Service type not found: PlayerTreasure");
    }
    // The view had subscribed before it failed.
    bus->Raise(ResourceAddedToTreasureEvent(Resource::Create(Kind("Gold"), 1), nullptr));
    EXPECT_EQ(Icons(view), std::vector<std::string>{"Gold"});
    try {
        // The static item needs the treasure while it is being instantiated, so here the exception
        // leaves Clone() itself.
        Clone("StaticGemItem");
        FAIL() << "no PlayerTreasure is registered";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Service type not found: PlayerTreasure");
    }
}

}  // namespace
}  // namespace toolbox
