#pragma once
// Adding to and taking from reactive numbers. Whole amounts wrap around like
// 32-bit machine integers; nothing is clamped, so Remove may go negative.

#include <cstdint>

#include "toolbox/resources/reactive_number.h"

namespace toolbox {

namespace detail {
inline int WrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline int WrappingSubtract(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
}  // namespace detail

namespace ResourceExtensions {

inline void Add(IIntReactiveNumber& resource, int amount) {
    resource.Set(detail::WrappingAdd(amount, resource.Current()));
}
inline void Remove(IIntReactiveNumber& resource, int amount) {
    resource.Set(detail::WrappingSubtract(resource.Current(), amount));
}
inline void Add(IFloatReactiveNumber& resource, float amount) {
    resource.Set(resource.Current() + amount);
}
inline void Remove(IFloatReactiveNumber& resource, float amount) {
    resource.Set(resource.Current() - amount);
}

}  // namespace ResourceExtensions

}  // namespace toolbox
