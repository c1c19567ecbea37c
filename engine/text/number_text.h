#pragma once
// Numbers as player-visible text: '.' as the decimal separator whatever the
// locale, fixed decimals rounded half away from zero.

#include <string>

namespace eng::text {

// Shortest text that reads back to the same float ("0.1", "-0", "1e+20");
// "NaN", "Infinity", "-Infinity" for the non-finite values.
std::string FloatText(float value);
std::string DoubleText(double value);

// `decimals` digits after the point, rounded half away from zero on the
// number's exact binary value: 2.5 -> "3", 0.125 -> "0.13", while 1.005
// (stored just below the tie) -> "1.00". A result that rounds to zero has no
// minus sign. Decimals are clamped to [0, 99].
std::string FixedText(double value, int decimals);
std::string FixedText(long long value, int decimals);

}  // namespace eng::text
