#pragma once
// Editor-set references are required: a missing one is an error that names
// the component, its object and the field, at its first use.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace game {

template <class T>
T& RequiredField(eng::Component& owner, std::string_view component, const eng::Handle<T>& field,
                 std::string_view name) {
    if (T* target = field.Get()) return *target;
    throw std::logic_error(std::string(component) + " on '" + owner.Object().Name() +
                           "': " + std::string(name) + " is not set");
}

template <class T>
T& RequiredField(eng::Component& owner, std::string_view component, T* field, std::string_view name) {
    if (field) return *field;
    throw std::logic_error(std::string(component) + " on '" + owner.Object().Name() +
                           "': " + std::string(name) + " is not set");
}

}  // namespace game
