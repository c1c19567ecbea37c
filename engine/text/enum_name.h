#pragma once
// Enum values as text. An enum gets names by declaring, in its own namespace,
//
//   constexpr std::array<eng::text::EnumEntry<Phase>, 2> EnumEntries(Phase) {
//       return {{{Phase::Collect, "Collect"}, {Phase::Battle, "Battle"}}};
//   }
//
// which argument-dependent lookup finds from here.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng::text {

template <typename E>
struct EnumEntry {
    E value;
    std::string_view name;
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumEntries(E{});
};

// The listed name, or an empty view for a value that is not listed.
template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
    for (const auto& entry : EnumEntries(E{}))
        if (entry.value == value) return entry.name;
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& entry : EnumEntries(E{}))
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

// The name when the enum has one for the value, else the number.
template <typename E>
requires std::is_enum_v<E> std::string EnumText(E value) {
    if constexpr (NamedEnum<E>) {
        const std::string_view name = EnumName(value);
        if (!name.empty()) return std::string(name);
    }
    return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
}

}  // namespace eng::text
