#pragma once
// Counters and float-derived integers in the game saturate at the int range
// instead of wrapping or trapping.

#include <climits>
#include <cmath>
#include <cstdint>

namespace game {

// `b` is any int-range value or its negation.
inline int SaturatingAdd(int a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

// Toward zero, saturating at the int range; NaN gives 0.
inline int TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is the first float above the int range; -2^31 is exactly INT_MIN.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace game
