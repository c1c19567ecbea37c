#pragma once
// What a store holds under a key: an int, a float, a bool or a string.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng::save {

enum class ValueType { Int, Float, Bool, String };

// "int", "float", "bool", "string": the names in messages and in the file.
std::string_view ValueTypeName(ValueType type);

using Value = std::variant<int, float, bool, std::string>;

inline ValueType TypeOf(const Value& value) {
    return static_cast<ValueType>(value.index());
}

// Bit-exact comparison: -0.0f differs from 0.0f and a NaN equals itself.
bool SameValue(const Value& a, const Value& b);

// All values of one table, by key.
using Rows = std::map<std::string, Value, std::less<>>;

}  // namespace eng::save
