#pragma once
// UI listing of the player's treasure: one item per resource, added as each
// new resource appears. A static item shows one chosen resource.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/rx/observable.h"
#include "toolbox/identifiers/id.h"

namespace eng {
class AppContext;
class Template;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui
}  // namespace eng

namespace toolbox {

class ResourceSetup;

class DynamicPlayerStorageItem : public eng::Component {
  public:
    // Shows the setup's icon when it has one. Without a setup the item shows
    // no icon.
    void Setup(const ResourceSetup* resourceSetup, eng::rx::Observable<int> reactiveAmount);

    void Describe(eng::FieldVisitor& v) override;

  private:
    eng::Handle<eng::ui::Image> icon;
};

class StaticPlayerStorageItem : public DynamicPlayerStorageItem {
  public:
    std::shared_ptr<toolbox::Id> ResourceId;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnCreated() override;
};

class PlayerStorageView : public eng::Component {
  public:
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void CreateItem(const ResourceSetup* setup, eng::rx::Observable<int> reactiveAmount);

    std::shared_ptr<const eng::Template> dynamicPlayerStorageItemPrefab;
    eng::Handle<eng::ui::RectTransform> container;
};

// The setup asset, the view and both items.
void RegisterResourcesClasses(eng::AppContext& app);

}  // namespace toolbox
