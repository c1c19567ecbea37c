#pragma once
// Readable names of C++ types for messages: the full name keeps the
// namespaces, the short name drops them ("toolbox::Game" -> "Game").

#include <string>
#include <string_view>
#include <typeinfo>

namespace toolbox {

std::string FullTypeName(const std::type_info& type);
std::string ShortTypeName(const std::type_info& type);
// Drops the namespaces and enclosing classes of a demangled name, leaving
// template arguments as they are.
std::string ShortenTypeName(std::string_view fullName);

template <class T>
std::string FullTypeName() {
    return FullTypeName(typeid(T));
}
template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace toolbox
