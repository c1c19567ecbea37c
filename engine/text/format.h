#pragma once
// Composite formatting for player-visible text: "{0}" and "{0:F2}" take the
// arguments by index (reused and reordered freely); every other character,
// rich-text tags and stray braces included, is copied unchanged. A placeholder
// whose index has no argument, or whose format is not F/Fk, is also copied
// unchanged, with one warning per pattern.

#include "engine/text/enum_name.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace eng::text {

// One argument: ints plain, floats as shortest round-trip text, bools as
// "True"/"False", strings and chars as they are, enums by name.
class FormatArg {
  public:
    using Storage = std::variant<long long, unsigned long long, float, double, bool, std::string>;

    template <typename T>
    FormatArg(const T& value)  // NOLINT: implicit on purpose, built from Format's arguments
        : value_(Convert(value)) {}

    const Storage& Get() const { return value_; }

  private:
    template <typename T>
    static Storage Convert(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value;
        } else if constexpr (std::is_same_v<T, char>) {
            return std::string(1, value);
        } else if constexpr (std::is_enum_v<T>) {
            return EnumText(value);
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            return value;
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<long long>(value);
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<unsigned long long>(value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else {
            static_assert(sizeof(T) == 0, "no text form for this argument type");
        }
    }

    Storage value_;
};

// The default text form of one argument.
std::string ArgText(const FormatArg& arg);

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(pattern, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(pattern, list);
    }
}

}  // namespace eng::text
