#pragma once
// Looks up a service the battle cannot do without.

#include <memory>
#include <stdexcept>
#include <string>

#include "toolbox/config/service_locator.h"

namespace game {

// Fails naming the service when it is registered empty (or, through the
// locator, not at all).
template <class T>
std::shared_ptr<T> RequireService(const char* name) {
    auto service = toolbox::ServiceLocator::GetService<T>();
    if (!service) throw std::runtime_error(std::string("The ") + name + " service is registered empty");
    return service;
}

}  // namespace game
