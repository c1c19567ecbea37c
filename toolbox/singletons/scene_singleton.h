#pragma once
// The base of a component of which the scene holds one instance, found among
// the active objects of the loaded scenes or created on first use. Nothing
// keeps the instance across scene loads: once its object is gone the next
// access finds (or creates) the new scene's one.
//
//     class SoldierBag : public toolbox::SceneSingleton<SoldierBag> { ... };
//     SoldierBag* bag = SoldierBag::Instance();

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/text/format.h"
#include "engine/text/type_name.h"

#include <stdexcept>

namespace toolbox {

template <class T>
class SceneSingleton : public eng::Component {
  public:
    // In `world`, else the running one.
    static T* Instance(eng::World* world = nullptr) {
        if (T* kept = instance.Get()) return kept;
        eng::World* w = world ? world : eng::World::Current();
        if (!w) throw std::logic_error("SceneSingleton: no world is running");
        instance = w->FindFirst<T>();
        if (!instance) {
            eng::SceneObject* object =
                w->CreateObject(eng::text::Format("{0}_Singleton", eng::text::FullTypeName<T>()));
            instance = object->AddComponent<T>();
        }
        return instance.Get();
    }

  protected:
    SceneSingleton() = default;

    // The instance kept so far; tests absent once its object is destroyed.
    static inline eng::Handle<T> instance;
};

}  // namespace toolbox
