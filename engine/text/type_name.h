#pragma once
// Type names for messages and object names: the full name with namespaces
// ("game::PlayerMoney") and the short one without ("PlayerMoney"). Template
// arguments lose their namespaces too ("Box<Item>").

#include <string>
#include <string_view>
#include <typeinfo>

namespace eng::text {

// The demangled name of a runtime type (the dynamic type of a polymorphic object).
std::string FullTypeName(const std::type_info& type);
std::string ShortTypeName(std::string_view fullName);

template <typename T>
const std::string& FullTypeName() {
    static const std::string name = FullTypeName(typeid(T));
    return name;
}

template <typename T>
const std::string& TypeName() {
    static const std::string name = ShortTypeName(FullTypeName<T>());
    return name;
}

}  // namespace eng::text
