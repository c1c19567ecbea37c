/*
 * Implements a resource whose equality and hash depend on its identifier and ignore the amount.
 */
#include "toolbox/resources/resource.h"

namespace toolbox {

Resource::Resource(std::shared_ptr<toolbox::Id> id) : id(std::move(id)) {}

std::shared_ptr<ICountableResource> Resource::Create(std::shared_ptr<toolbox::Id> id, int amount) {
    auto resource = std::make_shared<Resource>(std::move(id));
    // Nobody can have subscribed yet, so no observer sees the initial 0.
    resource->Set(amount);
    return resource;
}

bool Resource::Equals(const Resource& other) const {
    if (id == other.id) return true;  // the same identifier, or both absent
    // Exactly one is absent here.
    if (!id || !other.id) return false;
    return id->Equals(other.id.get());
}

std::size_t Resource::GetHashCode() const {
    return id ? id->GetHashCode() : 0;
}

}  // namespace toolbox
