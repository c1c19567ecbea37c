#pragma once
// Whole-number sums and differences that wrap around like 32-bit machine
// integers instead of overflowing.

#include <cstdint>

namespace toolbox {

inline int WrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline int WrappingSubtract(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace toolbox
