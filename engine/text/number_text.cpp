/*
 * Turns numbers into text through fmt, with separate spellings for non-finite values.
 * Fixed-decimal output first works out how many fraction digits the double really has; if they all
 * fit it is printed directly, otherwise the full expansion is printed and rounded as a string.
 */
#include "engine/text/number_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace eng::text {
namespace {

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Digits after the point in the exact decimal expansion of a finite double.
int ExactFractionDigits(double value) {
    // A lowest set bit worth 2^-n needs exactly n decimal fraction digits. For 0.125 the exponent
    // is -55 and the significand has 52 trailing zeros, so lowestBit is -3 and the result is 3.
    // Subnormals keep -1074 and have no implicit leading bit.
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        significand |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (significand == 0) return 0;
    const int lowestBit = exponent + std::countr_zero(significand);
    return std::max(0, -lowestBit);
}

void DropMinusOfZero(std::string& text) {
    if (text.empty() || text[0] != '-') return;
    if (std::all_of(text.begin() + 1, text.end(), [](char c) { return c == '0' || c == '.'; }))
        text.erase(0, 1);
}

}  // namespace

std::string FloatText(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    return fmt::format("{}", value);
}

std::string DoubleText(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    return fmt::format("{}", value);
}

std::string FixedText(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    decimals = std::clamp(decimals, 0, 99);
    const int exact = ExactFractionDigits(value);
    if (exact <= decimals) {
        // Representable in full: no rounding happens.
        std::string text = fmt::format("{:.{}f}", value, decimals);
        DropMinusOfZero(text);
        return text;
    }
    // The exact expansion, then our own rounding step: fmt would round ties to even.
    std::string text = fmt::format("{:.{}f}", value, exact);
    // A point is present because exact exceeds decimals here and is at least 1. One dropped digit
    // decides the rounding, since the expansion is complete: 5 or more means at least half.
    const size_t point = text.find('.');
    const size_t cut = point + 1 + static_cast<size_t>(decimals);  // first dropped digit
    const bool roundUp = text[cut] >= '5';
    text.resize(decimals == 0 ? point : cut);
    if (roundUp) {
        size_t i = text.size();
        bool carry = true;
        while (carry && i > 0) {
            --i;
            char& c = text[i];
            if (c == '.') continue;
            if (c == '-') break;
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                carry = false;
            }
        }
        // A carry left over after the first digit needs a new leading 1: 9.96 to one decimal is
        // cut to 9.9, becomes 0.0, then 10.0. With a minus sign the 1 goes after it.
        if (carry) text.insert(text[0] == '-' ? 1 : 0, 1, '1');
    }
    DropMinusOfZero(text);
    return text;
}

std::string FixedText(long long value, int decimals) {
    decimals = std::clamp(decimals, 0, 99);
    std::string text = fmt::format("{}", value);
    if (decimals > 0) text.append(1, '.').append(static_cast<size_t>(decimals), '0');
    return text;
}

}  // namespace eng::text
