/*
 * Demangles runtime type names through the C++ ABI and shortens them with a single scan that works
 * on plain text, so game::Box<game::Item> becomes Box<Item>.
 */
#include "engine/text/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace eng::text {
namespace {

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // The ABI function allocates the result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw mangled name is returned instead of an empty one.
    if (status != 0 || !demangled) return type.name();
    return demangled.get();
}

std::string ShortTypeName(std::string_view fullName) {
    // Drops every "qualifier::" in front of a name, where a qualifier is an
    // identifier or "(anonymous namespace)".
    constexpr std::string_view kAnonymous = "(anonymous namespace)";
    std::string out;
    out.reserve(fullName.size());
    size_t i = 0;
    while (i < fullName.size()) {
        size_t end = i;
        if (fullName.substr(i, kAnonymous.size()) == kAnonymous) {
            end = i + kAnonymous.size();
        } else if (IsIdentifierChar(fullName[i]) && (out.empty() || !IsIdentifierChar(out.back()))) {
            while (end < fullName.size() && IsIdentifierChar(fullName[end])) ++end;
        }
        if (end > i && fullName.substr(end, 2) == "::") {
            i = end + 2;
            continue;
        }
        if (end > i) {
            out.append(fullName.substr(i, end - i));
            i = end;
        } else {
            // Punctuation is copied one character at a time. A :: after a closing > is therefore
            // kept: A<int>::B stays as it is.
            out += fullName[i++];
        }
    }
    return out;
}

}  // namespace eng::text
