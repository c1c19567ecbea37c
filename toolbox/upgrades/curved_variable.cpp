/*
 * Maps a rate through an authored curve to a float or int between min and max, and logs samples
 * for tuning. The logging is shared template code that reaches the right arithmetic through the
 * virtual Evaluate.
 */
#include "toolbox/upgrades/curved_variable.h"

#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "engine/text/format.h"
#include "toolbox/extensions/int_math.h"

namespace toolbox {

template <class T>
void CurvedVariable<T>::LogValue(float rate) const {
    eng::log::Info("{}", eng::text::Format("Rate: {0} - Value: {1}", rate, Evaluate(rate)));
}

template <class T>
void CurvedVariable<T>::LogInterval(float from, float to, float step) const {
    for (float r = from; r < to;) {
        LogValue(r);
        const float next = r + step;
        // Steps of zero, below zero, NaN or too small to change r all end here. From 0 to 1 by
        // 0.25 logs 0, 0.25, 0.5 and 0.75.
        if (!(next > r)) break;
        r = next;
    }
}

// The member bodies above are visible only in this file, so another value type needs its own
// instantiation here.
template class CurvedVariable<float>;
template class CurvedVariable<int>;

float CurvedFloatVariable::Evaluate(float normalizedRate) const {
    const float c = curve.Evaluate(normalizedRate);
    const float difference = max - min;
    const float product = c * difference;
    const float v = min + product;
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

int CurvedIntVariable::Evaluate(float normalizedRate) const {
    const float c = curve.Evaluate(normalizedRate);
    // The integer difference wraps like the rest of the int arithmetic.
    const int d = WrappingSubtract(max, min);
    const float fmin = static_cast<float>(min);
    // INT_MAX becomes 2^31 as a float, so the clamp alone cannot keep the final cast in range.
    const float fmax = static_cast<float>(max);
    const float product = c * static_cast<float>(d);
    float v = product + fmin;
    if (v < fmin) {
        v = fmin;
    } else if (v > fmax) {
        v = fmax;
    }
    // NaN passes both clamp comparisons, and converting it to int would be undefined.
    if (std::isnan(v)) return min;
    // 2^31 is the first float above the int range; -2^31 is exactly INT_MIN.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int>::min();
    // With min 10, max 20 and a curve value of 0.37, v is about 13.7 and the result 13.
    return static_cast<int>(v);
}

}  // namespace toolbox
