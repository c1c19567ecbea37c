/*
 * Tests how items are counted, swallowed, parked and cleaned up, without waiting for physics. A
 * helper raises the trigger's entered signal directly, and the swallower then decides whether the
 * collider belongs to an item, counts it, and either parks it under a container or destroys it.
 * Watcher components later remove whatever was not collected once the drawing phase begins. The
 * counters are static and outlive a single scene, so the tests compare differences or rely on the
 * swallower's start to reset the collected count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/template.h"
#include "engine/core/world.h"
#include "engine/render/effects.h"
#include "game/items/collected_soldiers.h"
#include "game/items/destroy_if_not_collected.h"
#include "game/items/item_swallower.h"
#include "tests/game/items/items_world.h"

namespace game {
namespace {

class Items : public test::ItemsWorld {
  protected:
    // Ends with a Step, so after this call the swallower has started, its container exists and the
    // collected count is back at zero. Items made afterwards can be entered straight away.
    void MakeSwallower() {
        eng::SceneObject* holder = Create("Swallower");
        holder->GetTransform().SetPosition({0.0f, -2.0f, 0.0f});
        trigger = holder->AddComponent<eng::physics::BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetSize({3.0f, 1.0f, 3.0f});
        feedback = holder->AddComponent<eng::render::FeedbackPlayer>();
        swallower = holder->AddComponent<ItemSwallower>();
        swallower->_collider = trigger;
        swallower->expFloatingText = eng::assets::LoadTemplate("HoleExpText");
        swallower->floatingTextYOffset = 1.5f;
        swallower->feedbackPlayer = feedback;
        Step();  // starts: the container exists from here
    }
    // Raises the signal by hand, so the swallower reacts before this returns and no overlap has to
    // be simulated.
    void Enter(eng::physics::Collider& other) { trigger->TriggerEntered().Emit(other); }
    eng::physics::Collider& ColliderOf(CollectableItem* item) {
        return *item->Object().GetComponent<eng::physics::Collider>();
    }
    // Counts the popups shown so far, so a test can tell that none appeared.
    std::size_t Popups() { return world().GetModule<eng::render::Popups>().Shown().TotalCount(); }
    std::size_t Feedbacks() { return world().GetModule<eng::render::Effects>().FeedbackPlays().TotalCount(); }

    eng::physics::BoxCollider* trigger = nullptr;
    eng::render::FeedbackPlayer* feedback = nullptr;
    ItemSwallower* swallower = nullptr;
};

TEST_F(Items, CountersFollowTheItemsThatExistAndTheirWorthUnlessNonThrowable) {
    // The counters are static and may hold values from elsewhere, so the checks below use
    // differences from these two.
    const int count = CollectableItem::ItemCountOnScene;
    const int worth = CollectableItem::AllItemsWorthOnScene;
    CollectableItem* a = MakeItem({.moneyWorth = 7});
    CollectableItem* b = MakeItem({.moneyWorth = 40, .nonThrowable = true});
    CollectableItem* c = MakeItem({.moneyWorth = 3});
    EXPECT_EQ(CollectableItem::ItemCountOnScene, count + 3);
    // 7 + 3; the non-throwable item's 40 is left out of the worth, though the item itself is
    // counted.
    EXPECT_EQ(CollectableItem::AllItemsWorthOnScene, worth + 10);

    world().Destroy(&b->Object());
    EXPECT_EQ(CollectableItem::ItemCountOnScene, count + 2);
    // Destroying that item must not subtract the 40 that was never added.
    EXPECT_EQ(CollectableItem::AllItemsWorthOnScene, worth + 10);
    world().Destroy(&a->Object());
    EXPECT_EQ(CollectableItem::AllItemsWorthOnScene, worth + 3);

    // A worth changed after creation does not unbalance the sum.
    c->moneyWorth = 1000;
    // The item has to take back the 3 it added at creation. Subtracting its present worth of 1000
    // would leave the sum 997 too low.
    world().Destroy(&c->Object());
    EXPECT_EQ(CollectableItem::ItemCountOnScene, count);
    EXPECT_EQ(CollectableItem::AllItemsWorthOnScene, worth);
}

TEST_F(Items, SwallowingParksTheItemUnderTheContainerAfterTheEvent) {
    CollectableItem::CollectedItemCountOnScene.SetValue(12);  // left over from an earlier scene
    CollectedSoldiers* early =
        CollectedSoldiers::Instance(&world());  // looked up before the swallower started
    MakeSwallower();
    // The swallower brings its own container when it starts, and from then on the lookup returns
    // that one and not the earlier result.
    EXPECT_NE(early, swallower->Container());
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 0);
    ASSERT_NE(swallower->Container(), nullptr);
    EXPECT_EQ(swallower->Container()->Object().Name(), "CollectedSoldiers");
    EXPECT_EQ(CollectedSoldiers::Instance(&world()), swallower->Container());

    CollectableItem* item = MakeItem({.expWorth = 4, .position = {0.5f, -2.0f, 0.25f}});
    bool activeAtEvent = false;
    // Starts as a non-null pointer, so the later check for null proves that the handler ran and
    // found the item without a parent.
    eng::Transform* parentAtEvent = &swallower->GetTransform();
    auto sub = bus->AsObservable<ItemSwallowedEvent>().Subscribe([&](const ItemSwallowedEvent& e) {
        activeAtEvent = e.SwallowedItem()->Object().ActiveSelf();
        parentAtEvent = e.SwallowedItem()->GetTransform().Parent();
    });
    Enter(ColliderOf(item));
    // The handler refers to local variables, so it is detached once the event has been seen.
    sub->Dispose();

    EXPECT_TRUE(item->Collected());
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 1);
    ASSERT_EQ(swallowed.size(), 1u);
    EXPECT_EQ(swallowed[0], item);
    EXPECT_EQ(gained, std::vector<int>{4});
    EXPECT_TRUE(activeAtEvent);
    EXPECT_EQ(parentAtEvent, nullptr);
    EXPECT_EQ(item->GetTransform().Parent(), &swallower->Container()->GetTransform());
    EXPECT_FALSE(item->Object().ActiveSelf());
    // Moving the item under the container must leave its world position alone.
    EXPECT_EQ(item->GetTransform().Position(), glm::vec3(0.5f, -2.0f, 0.25f));
    EXPECT_EQ(Feedbacks(), 1u);

    const auto& shown = world().GetModule<eng::render::Popups>().Shown();
    ASSERT_EQ(shown.TotalCount(), 1u);
    EXPECT_EQ(shown.back().text, "4");
    // The number appears above the swallower, not the item: its height of -2 plus the offset of
    // 1.5 gives -0.5, and x and z are the swallower's.
    EXPECT_EQ(shown.back().origin, glm::vec3(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(shown.back().style.lifetime, 0.8f);  // the template's look

    // A second entry of the same item does nothing.
    Enter(ColliderOf(item));
    EXPECT_EQ(swallowed.size(), 1u);
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 1);
    EXPECT_EQ(Feedbacks(), 1u);
}

// A scene whose world has no event bus (a broken set-up, a scene loaded on
// its own) reports it and swallows nothing, instead of crashing at the first item.
class ItemsWithoutBus : public Items {
  protected:
    // Set in the constructor because the base fixture builds the world in SetUp, which GoogleTest
    // runs afterwards.
    ItemsWithoutBus() { withBus = false; }
};

TEST_F(ItemsWithoutBus, TheSwallowerSwallowsNothing) {
    // Otherwise the exception from the missing bus would come out of the set-up and end the test
    // there.
    world().SetRethrowExceptions(false);  // as in a game: a failed hook is logged
    MakeSwallower();
    EXPECT_EQ(world().ExceptionCount(), 1);  // the missing bus, at creation
    CollectableItem* item = MakeItem({});
    Enter(ColliderOf(item));
    // The entry leaves the item as it was: not collected, not counted and still active.
    EXPECT_FALSE(item->Collected());
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 0);
    EXPECT_EQ(Feedbacks(), 0u);
    EXPECT_TRUE(item->Object().ActiveSelf());
}

TEST_F(Items, EntriesThatAreNotSoldierItemsAreIgnored) {
    MakeSwallower();
    // Untagged collider with an item.
    CollectableItem* untagged = MakeItem({.tag = "Untagged"});
    // Having an item is not enough; the collider's object needs the soldier tag too.
    Enter(ColliderOf(untagged));
    // Tagged collider on a child, its item on the parent.
    CollectableItem* parentItem = MakeItem({}, "Parent");
    eng::SceneObject* child = Create("Child", &parentItem->Object());
    child->SetTag(Tags::Soldier);
    // The item is looked for on the collider's own object, so one on the parent does not count.
    Enter(*child->AddComponent<eng::physics::SphereCollider>());
    // Tagged collider without any item.
    eng::SceneObject* bare = Create("Bare");
    bare->SetTag(Tags::Soldier);
    Enter(*bare->AddComponent<eng::physics::SphereCollider>());

    EXPECT_TRUE(swallowed.empty());
    EXPECT_FALSE(untagged->Collected());
    EXPECT_FALSE(parentItem->Collected());
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 0);
    EXPECT_EQ(Feedbacks(), 0u);
    EXPECT_EQ(swallower->Container()->GetTransform().Children().size(), 0u);
}

TEST_F(Items, ANonThrowableItemIsCountedAndDestroyedWithoutEventOrNumber) {
    MakeSwallower();
    const int count = CollectableItem::ItemCountOnScene;
    CollectableItem* item = MakeItem({.expWorth = 9, .nonThrowable = true});
    // The swallower destroys this item, so the raw pointer must not be used after the entry. The
    // handle turns false instead and can still be asked.
    eng::Handle<CollectableItem> handle(item);
    Enter(ColliderOf(item));

    EXPECT_FALSE(handle);
    EXPECT_EQ(CollectableItem::ItemCountOnScene, count);
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 1);
    EXPECT_TRUE(swallowed.empty());
    EXPECT_EQ(Popups(), 0u);
    // The feedback plays here too; just the event, the number and the parking are skipped.
    EXPECT_EQ(Feedbacks(), 1u);
    EXPECT_EQ(swallower->Container()->GetTransform().Children().size(), 0u);
}

TEST_F(Items, AnObserverThatDestroysTheItemLeavesNothingToPark) {
    MakeSwallower();
    CollectableItem* item = MakeItem({});
    // The item is destroyed inside the event, while the swallower is still busy with it. After
    // publishing, it has to check that the item still exists before parking it.
    auto sub = bus->AsObservable<ItemSwallowedEvent>().Subscribe(
        [&](const ItemSwallowedEvent& e) { world().Destroy(&e.SwallowedItem()->Object()); });
    Enter(ColliderOf(item));
    sub->Dispose();
    EXPECT_EQ(swallower->Container()->GetTransform().Children().size(), 0u);
    // Destroyed objects are freed during a step, so a leftover use of the item would surface here.
    Step();
}

TEST_F(Items, EachLevelSceneCountsItsCollectedItemsFromZero) {
    MakeSwallower();
    Enter(ColliderOf(MakeItem({})));
    Enter(ColliderOf(MakeItem({})));
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 2);

    std::vector<int> seen;
    auto sub = CollectableItem::CollectedItemCountOnScene.AsObservable().Subscribe(
        [&](const int& n) { seen.push_back(n); });
    // The next level: a fresh scene with its own swallower and container.
    eng::Scene* next = world().Scenes().CreateScene("Level02");
    // Has to come before MakeSwallower, so that the new swallower and its container are created in
    // the new scene.
    world().Scenes().SetActiveScene(next);
    world().Destroy(&swallower->Object());
    MakeSwallower();
    // The counter is static and outlives this test, while the handler writes to a local vector, so
    // the subscription must end here.
    sub->Dispose();
    // Subscribing delivers the current value of 2 at once; the 0 comes from the new swallower's
    // start.
    EXPECT_EQ(seen, (std::vector<int>{2, 0}));
    EXPECT_EQ(swallower->Container()->Object().GetScene(), next);
    EXPECT_EQ(CollectedSoldiers::Instance(&world()), swallower->Container());
}

TEST_F(Items, UncollectedItemsGoWhenTheDrawingPhaseBegins) {
    MakeSwallower();
    CollectableItem* kept = MakeItem({}, "Kept");
    CollectableItem* dropped = MakeItem({}, "Dropped");
    for (CollectableItem* item : {kept, dropped})
        item->Object().AddComponent<DestroyIfNotCollected>()->collectableItem = item;
    // Handles, because the dropped item is destroyed below and its pointer may not be used after
    // that.
    eng::Handle<CollectableItem> keptHandle(kept), droppedHandle(dropped);
    Step();  // the watchers start

    // Several collect phases, each adding a watch; the object goes once.
    phases->SetPhase(Phase::Collect);
    phases->SetPhase(Phase::CollectEnded);
    phases->SetPhase(Phase::Collect);
    Enter(ColliderOf(kept));
    // Entering the collect phase twice removes nothing; an uncollected item stays until drawing
    // begins.
    EXPECT_TRUE(droppedHandle);
    phases->SetPhase(Phase::CollectEnded);
    phases->SetPhase(Phase::Drawing);

    EXPECT_TRUE(keptHandle);
    EXPECT_FALSE(droppedHandle);
    // One more frame, in which the destroyed object is freed and the extra watches get the chance
    // to misbehave.
    Step();
}

// The watched item may be gone by the drawing phase: what counts is whether
// it was collected before it went.
TEST_F(Items, AWatchedItemThatIsGoneCountsAsItsLastCollectedValue) {
    MakeSwallower();
    // Puts the watcher on a separate object, so it survives the item and has to answer for one
    // that is gone. The handle shows whether that object was destroyed.
    auto holderOf = [&](CollectableItem* item, const char* name) {
        auto* watch = Create(name)->AddComponent<DestroyIfNotCollected>();
        watch->collectableItem = item;
        return eng::Handle<eng::SceneObject>(&watch->Object());
    };
    CollectableItem* swallowedAndGone = MakeItem({.nonThrowable = true}, "SwallowedAndGone");
    CollectableItem* goneUncollected = MakeItem({}, "GoneUncollected");
    CollectableItem* collectedThenGone = MakeItem({}, "CollectedThenGone");
    auto keptForSwallowed = holderOf(swallowedAndGone, "ForSwallowed");
    auto droppedForGone = holderOf(goneUncollected, "ForGone");
    auto keptForCollected = holderOf(collectedThenGone, "ForCollected");
    // A watcher without any item counts as uncollected, so its object goes as well.
    auto droppedForNothing = holderOf(nullptr, "ForNothing");
    Step();  // the watchers start

    phases->SetPhase(Phase::Collect);
    Enter(ColliderOf(swallowedAndGone));  // collected, then destroyed as non-throwable
    // The pointer may still be read here, because a destroyed object keeps its memory until the
    // next Step.
    EXPECT_TRUE(swallowedAndGone->IsDestroyed());
    world().Destroy(&goneUncollected->Object());
    Enter(ColliderOf(collectedThenGone));
    world().Destroy(&collectedThenGone->Object());
    Step();  // their memory is freed
    phases->SetPhase(Phase::CollectEnded);
    // By now the three items are gone, so the watchers have to decide from a value remembered
    // earlier and must not read the items.
    phases->SetPhase(Phase::Drawing);

    // The two objects whose items were collected before they went stay; the other two are removed.
    EXPECT_TRUE(keptForSwallowed);
    EXPECT_FALSE(droppedForGone);
    EXPECT_TRUE(keptForCollected);
    EXPECT_FALSE(droppedForNothing);
}

}  // namespace
}  // namespace game
