#include "engine/core/component.h"

#include "engine/core/class_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace eng {

Component::~Component() { MarkDead(); }

Transform& Component::GetTransform() const { return object_->GetTransform(); }
World& Component::GetWorld() const { return object_->GetWorld(); }

std::string_view Component::ClassName() const { return class_ ? std::string_view(class_->name) : std::string_view(); }

void Component::Kill() {
    if (!destroyed_ && object_) --object_->liveComponents_;
    destroyed_ = true;
    live_ = false;
    MarkDead();
}

void Component::RefreshLive() {
    objectActive_ = object_->ActiveInHierarchy();
    live_ = started_ && enabled_ && !destroyed_ && objectActive_ && !object_->IsDestroyed();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!object_) return;
    RefreshLive();
    if (created_ && !destroyed_) {
        World& world = object_->GetWorld();
        try {
            OnEnabledChanged();
        } catch (...) {
            world.HandleException("OnEnabledChanged");
        }
    }
}

}  // namespace eng
