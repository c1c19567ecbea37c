#pragma once
// Looks up a service the battle cannot do without.

#include <memory>

#include "toolbox/config/service_locator.h"

namespace game {

// Fails naming the service when it is registered empty (or, through the
// locator, not at all).
template <class T>
std::shared_ptr<T> RequireService(const char* name) {
    return toolbox::ServiceLocator::RequireService<T>(name);
}

}  // namespace game
