/*
 * Builds the UI items for the resources in the player's treasure. The view makes an item for each
 * entry, whether it is already there or announced later on the event bus, and both routes end in
 * CreateItem, which clones the template and hands the clone its setup. A static item needs no
 * view: it looks up its own resource when created. The treasure must be registered with the
 * service locator before either component runs, and a missing setup costs an item its icon, not
 * its existence.
 */
#include "toolbox/resources/player_storage_view.h"

#include <fmt/format.h>

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/rx/frame_sources.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_types.h"
#include "toolbox/resources/player_treasure.h"
#include "toolbox/resources/resource_setup.h"

namespace toolbox {
namespace {

// The setup of `id`, with a warning naming the kind when there is none.
const ResourceSetup* SetupOf(const Id* id, const eng::SceneObject& who) {
    const ResourceSetup* setup = ResourceSetupRepository::Instance().GetById(id);
    if (!setup)
        eng::log::Warning(
            "No ResourceSetup in \"ResourceSetups\" describes the resource '{}'; '{}' shows no icon",
            id ? id->Value() : std::string("<none>"), who.Name());
    // Null is passed on as well: Setup turns it into a cleared icon.
    return setup;
}

}  // namespace

void DynamicPlayerStorageItem::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("icon", icon);
}

void DynamicPlayerStorageItem::Setup(const ResourceSetup* resourceSetup,
                                     eng::rx::Observable<int> reactiveAmount) {
    (void)reactiveAmount;  // the item shows no amount
    eng::ui::Image* image = icon.Get();
    if (!image) return;
    if (!resourceSetup) {
        image->sprite = nullptr;
        return;
    }
    // A setup without an icon leaves the sprite that the image already has, unlike a missing
    // setup, which clears it.
    if (resourceSetup->Icon()) image->sprite = resourceSetup->Icon();
}

void StaticPlayerStorageItem::Describe(eng::FieldVisitor& v) {
    DynamicPlayerStorageItem::Describe(v);
    v.Field("ResourceId", ResourceId);
}

// The checks come first because ResourceId is dereferenced below, and a missing service or id
// stops the creation with an exception.
void StaticPlayerStorageItem::OnCreated() {
    auto treasure = ServiceLocator::GetService<PlayerTreasure>();
    if (!treasure) throw std::logic_error("StaticPlayerStorageItem: the registered PlayerTreasure is empty");
    if (!ResourceId)
        throw std::invalid_argument(
            fmt::format("StaticPlayerStorageItem on '{}': ResourceId is not set", Object().Name()));
    const ResourceSetup* setup = SetupOf(ResourceId.get(), Object());
    // If the treasure has no such entry yet, this makes one with amount 0 and announces it, so a
    // view that is already subscribed lists it too.
    auto resource = treasure->GetOrCreate(ResourceId);
    Setup(setup, resource->ObserveAmount());
}

void PlayerStorageView::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("dynamicPlayerStorageItemPrefab", dynamicPlayerStorageItemPrefab);
    v.Field("container", container);
}

// Subscribing comes before the walk so that an entry made during the walk is not lost. ForeachItem
// visits a snapshot, so such an entry is not shown twice either: with two entries, and a clone
// whose hooks create a third, the walk makes two items and the event makes the other. The
// subscription is tied to this component through AddTo.
void PlayerStorageView::OnStarted() {
    AddTo(RequireEventBus().AsObservable<ResourceAddedToTreasureEvent>().Subscribe(
              [this](const ResourceAddedToTreasureEvent& e) {
                  CreateItem(SetupOf(e.AddedResource->Id(), Object()), e.AddedResource->ObserveAmount());
              }),
          this);
    auto treasure = ServiceLocator::GetService<PlayerTreasure>();
    if (!treasure) throw std::logic_error("PlayerStorageView: the registered PlayerTreasure is empty");
    treasure->ForeachItem([this](ICountableResource& resource) {
        CreateItem(SetupOf(resource.Id(), Object()), resource.ObserveAmount());
    });
}

// Both references are checked before anything is cloned. The error is logged on each call, so a
// treasure with five entries and no container logs five errors at the start.
void PlayerStorageView::CreateItem(const ResourceSetup* setup, eng::rx::Observable<int> reactiveAmount) {
    eng::ui::RectTransform* parent = container.Get();
    if (!dynamicPlayerStorageItemPrefab || !parent) {
        eng::log::Error("PlayerStorageView on '{}': {} is not set; no item is made", Object().Name(),
                        dynamicPlayerStorageItemPrefab ? "container" : "dynamicPlayerStorageItemPrefab");
        return;
    }
    // Kept: the clone's own hooks may drop the last reference to the template.
    const auto prefab = dynamicPlayerStorageItemPrefab;
    eng::Transform& at = parent->GetTransform();
    // The clone starts at the container's position and rotation and becomes its child.
    eng::SceneObject* clone =
        eng::Instantiate(GetWorld(), *prefab, at.Position(), at.Rotation(), &parent->Object());
    if (!clone) return;  // the loader said why
    auto* item = clone->GetComponent<DynamicPlayerStorageItem>();
    if (!item) {
        eng::log::Error("PlayerStorageView on '{}': template '{}' has no DynamicPlayerStorageItem",
                        Object().Name(), prefab->Name());
        return;
    }
    item->Setup(setup, std::move(reactiveAmount));
}

void RegisterResourcesClasses(eng::AppContext& app) {
    auto& classes = app.Classes();
    classes.Register<ResourceSetup, eng::DataAsset>("ResourceSetup");
    classes.RegisterComponent<DynamicPlayerStorageItem>("DynamicPlayerStorageItem");
    classes.RegisterComponent<StaticPlayerStorageItem, DynamicPlayerStorageItem>("StaticPlayerStorageItem");
    classes.RegisterComponent<PlayerStorageView>("PlayerStorageView");
    EventTypes::Register<ResourceAddedToTreasureEvent>();
}

}  // namespace toolbox
