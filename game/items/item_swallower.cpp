/*
 * Turns a trigger entry into a one-time pickup. At start the component resets the scene count,
 * creates the container object and, given both a bus and a trigger, connects Swallow to the
 * trigger. Swallow filters the collider's object, marks its item collected, then either destroys
 * it or announces it, shows its experience and parks it. The order matters, since bus observers
 * meet the item before it is reparented and switched off.
 */
#include "game/items/item_swallower.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/effects.h"
#include "engine/rx/frame_sources.h"
#include "game/config/constants.h"
#include "game/items/collectable_item.h"
#include "game/items/collected_soldiers.h"
#include "game/items/item_events.h"
#include "game/items/popup_template.h"
#include "toolbox/events/event_bus.h"

namespace game {

void ItemSwallower::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("_collider", _collider);
    v.Field("expFloatingText", expFloatingText);
    v.Field("floatingTextYOffset", floatingTextYOffset);
    v.Field("feedbackPlayer", feedbackPlayer);
}

void ItemSwallower::OnCreated() {
    eventBus = &toolbox::RequireEventBus();
}

void ItemSwallower::OnStarted() {
    // The count is static and so not tied to one scene; without this reset it would carry over.
    CollectableItem::CollectedItemCountOnScene.SetValue(0);

    eng::SceneObject* holder = GetWorld().CreateObject("CollectedSoldiers");
    CollectedSoldiers* container = holder->AddComponent<CollectedSoldiers>();
    container->BecomeInstance();
    container_ = container;

    // Without the bus (its absence was reported at creation) a swallow
    // could give nobody its experience: nothing is swallowed.
    if (!eventBus) return;
    eng::physics::Collider* trigger = _collider.Get();
    if (!trigger) {
        eng::log::Error("ItemSwallower on '{}': _collider is not set, nothing will be swallowed",
                        Object().Name());
        return;
    }
    eng::AddTo(trigger->TriggerEntered().Connect([this](eng::physics::Collider& other) { Swallow(other); }),
               *this);
}

void ItemSwallower::Swallow(eng::physics::Collider& other) {
    eng::SceneObject& itemObject = other.Object();
    if (!itemObject.CompareTag(Tags::Soldier)) return;
    CollectableItem* item = itemObject.GetComponent<CollectableItem>();
    // One item can enter the trigger more than once; the collected flag lets only the first entry
    // count.
    if (!item || item->IsDestroyed() || item->Collected()) return;

    item->SetCollected(true);
    if (eng::render::FeedbackPlayer* feedback = feedbackPlayer.Get()) feedback->Play();

    // Non-throwable items leave here, so they raise no event and show no number, though the
    // feedback has played.
    if (item->IsNonThrowable()) {
        GetWorld().Destroy(&itemObject);
        return;
    }

    eventBus->Raise(ItemSwallowedEvent(item, item->ExpWorth()));

    ShowPopupNumber(GetWorld(), expFloatingText, item->ExpWorth(),
                    GetTransform().Position() + glm::vec3(0.0f, floatingTextYOffset, 0.0f));

    // An observer may have destroyed the item; there is nothing left to park then.
    if (itemObject.IsDestroyed()) return;
    CollectedSoldiers* container = container_.Get();
    // The handle can come back empty, in which case the world's current instance takes the item.
    if (!container) container = CollectedSoldiers::Instance(&GetWorld());
    itemObject.GetTransform().SetParent(&container->GetTransform(), true);
    itemObject.SetActive(false);
}

}  // namespace game
