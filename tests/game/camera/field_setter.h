#pragma once
// Sets a component's authored (private) field by its described name, the way
// a scene load would.

#include <gtest/gtest.h>

#include <string_view>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"

namespace game::test {

template <class T, class Obj>
void SetField(Obj& object, std::string_view name, T value) {
    T* member = eng::FindField<T>(object, name);
    ASSERT_NE(member, nullptr) << "no field " << name << " of that type";
    *member = std::move(value);
}

}  // namespace game::test
