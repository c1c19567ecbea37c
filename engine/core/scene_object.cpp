/*
 * Changes a scene object's layer and activation and attaches components to it. Adding by class
 * name and the header's typed form both end in Attach, which first adds missing required
 * components by name, so the two methods can recurse into each other. Attach then binds the
 * component to this object, announces it to the World, and has it created at once only if the
 * object is active and not being built.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace eng {

SceneObject::SceneObject(World& world, std::string name, uint64_t id)
    : world_(&world), name_(std::move(name)), id_(id), transform_(*this) {}

SceneObject::~SceneObject() { MarkDead(); }

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        log::Error("Layer {} of object '{}' is out of range 0..31; the layer stays {}", layer, name_, layer_);
        return;
    }
    // Setting the same layer raises nothing; otherwise the value is stored before the signal, so a
    // handler reading Layer sees the new one.
    if (layer == layer_) return;
    layer_ = layer;
    layerChanged_.Emit();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A destroyed object still records the flag, but the World is not told.
    if (destroyed_) return;
    world_->ActivationChanged(*this);
}

Component* SceneObject::AddComponent(std::string_view className, std::string* error) {
    auto fail = [&](std::string message) -> Component* {
        if (error) *error = std::move(message);
        else log::Error("{}", message);
        return nullptr;
    };
    const ClassInfo* info = AppContext::Get().Classes().Find(className);
    if (!info) return fail(fmt::format("Unknown component class '{}'", className));
    if (!info->isComponent) return fail(fmt::format("Class '{}' is not a component class", className));
    if (info->IsAbstract()) return fail(fmt::format("Component class '{}' is abstract", className));
    Component* component = info->toComponent(info->factory());
    Attach(std::unique_ptr<Component>(component), info->hookFlags);
    return component;
}

void SceneObject::Attach(std::unique_ptr<Component> component, uint8_t hookFlags) {
    Component& c = *component;
    const ClassRegistry& classes = AppContext::Get().Classes();
    const ClassInfo* info = classes.Find(std::type_index(typeid(c)));
    // A class's requirements include its bases' (theirs first).
    std::vector<const ClassInfo*> chain;
    // Inserting at the front puts the root first: for C derived from B derived from A the chain is
    // A, B, C. The size limit ends a cycle longer than a class naming itself as its base.
    for (const ClassInfo* k = info; k && chain.size() < 64; k = classes.Find(k->baseType)) {
        chain.insert(chain.begin(), k);
        if (k->baseType == k->type) break;
    }
    if (info) {
        // Guards against classes that require each other.
        auto& inProgress = world_->requiredInProgress_;
        // The list lives in the World so that nested Attach calls share it. If A requires B and B
        // requires A, attaching A adds B, whose requirement finds A listed and is skipped; B ends
        // up before A.
        inProgress.push_back(info);
        for (const ClassInfo* k : chain)
            for (const std::string& name : k->required) {
                const ClassInfo* req = classes.Find(name);
                if (!req || !req->isComponent) {
                    log::Error("Component '{}' requires '{}', which is not a registered component class", k->name,
                               name);
                    continue;
                }
                if (std::find(inProgress.begin(), inProgress.end(), req) != inProgress.end()) continue;
                // Tested afresh for each name, since an earlier requirement may have brought this
                // one in.
                const bool present = std::any_of(components_.begin(), components_.end(), [&](const auto& existing) {
                    return !existing->destroyed_ && req->isInstance(*existing);
                });
                if (!present) AddComponent(name);
            }
        inProgress.pop_back();
    }
    c.object_ = this;
    c.objectActive_ = activeInHierarchy_;
    c.class_ = info;
    c.id_ = world_->NextId();
    c.hookFlags_ = hookFlags;
    components_.push_back(std::move(component));
    ++liveComponents_;
    world_->OnComponentAttached(c);
    if (destroyed_) {
        // Too late to take part: absent at once, freed with its object.
        c.Kill();
        world_->anyDestroyed_ = true;
        return;
    }
    if (!building_ && activeInHierarchy_) world_->CreateComponent(c);
}

}  // namespace eng
