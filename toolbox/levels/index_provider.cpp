/*
 * The circular and clamped kinds step with wrapping arithmetic, so overflow yields an index
 * instead of undefined behaviour; the random kind ignores Current and draws from the shared
 * generator.
 */
#include "toolbox/levels/index_provider.h"

#include "engine/random/random.h"
#include "toolbox/extensions/int_math.h"

namespace toolbox {

using index_math::Remainder;

CircularIndexProvider::CircularIndexProvider(int min, int max) {
    this->min = min;
    this->max = max;
    SetCurrent(min);
}

CircularIndexProvider::CircularIndexProvider(int min, int max, int current) {
    this->min = min;
    this->max = max;
    // For min 2, max 5, current 9: offset 7, 7 % 3 = 1, start 3. Current 0 gives offset -2,
    // remainder -2 and start 0, still below min.
    SetCurrent(WrappingAdd(min, Remainder(WrappingSubtract(current, min), WrappingSubtract(max, min))));
}

int CircularIndexProvider::Next() const {
    // In [2, 5), index 4 gives offset 3, remainder 0, and so returns to 2.
    const int offset = WrappingAdd(WrappingSubtract(Current(), min), 1);
    return WrappingAdd(min, Remainder(offset, WrappingSubtract(max, min)));
}

ClampedIndexProvider::ClampedIndexProvider(int min, int max) {
    this->min = min;
    this->max = max;
    SetCurrent(min);
}

int ClampedIndexProvider::Next() const {
    const int next = WrappingAdd(Current(), 1);
    if (next < min) return min;
    if (next > max) return max;
    return next;
}

RandomIndexProvider::RandomIndexProvider(int max, int min) {
    this->min = min;
    this->max = max;
}

int RandomIndexProvider::Next() const {
    return eng::SharedRandom().Range(min, max);
}

}  // namespace toolbox
