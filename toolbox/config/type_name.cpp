/*
 * Turns compiler type names into readable ones, in full or without their scopes. A name that
 * cannot be demangled is returned raw.
 */
#include "toolbox/config/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace toolbox {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it has to be released with free and not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    if (status != 0 || !demangled) return type.name();
    return demangled.get();
}

std::string ShortTypeName(const std::type_info& type) { return ShortenTypeName(FullTypeName(type)); }

std::string ShortenTypeName(std::string_view fullName) {
    // Only a "::" outside template brackets separates a scope from the name.
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < fullName.size(); ++i) {
        const char c = fullName[i];
        if (c == '<' || c == '(') {
            ++depth;
        } else if (c == '>' || c == ')') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':') {
            // The last separator at depth zero wins. In "a::B<c::D>" start becomes 3 and the inner
            // "::" is ignored at depth 1, leaving "B<c::D>".
            start = i + 2;
            ++i;
        }
    }
    return std::string(fullName.substr(start));
}

}  // namespace toolbox
