/*
 * Builds curves from keys and samples them at a given time. The constructor's sort and AddKey's
 * insertion both keep keys_ in time order, which Evaluate relies on for its binary search.
 */
#include "engine/assets/curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float time0, float value0, float time1, float value1) {
    // Two keys at the same time have no slope between them; 0 avoids the division by zero.
    float slope = time1 != time0 ? (value1 - value0) / (time1 - time0) : 0.0f;
    return AnimationCurve({{time0, value0, slope, slope}, {time1, value1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float value) {
    return AnimationCurve({{0.0f, value, 0.0f, 0.0f}});
}

void AnimationCurve::AddKey(CurveKey key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const CurveKey& first = keys_.front();
    const CurveKey& last = keys_.back();
    // Written so that a NaN time lands on the first key instead of spreading.
    if (!(time > first.time)) return first.value;
    if (time >= last.time) return last.value;

    // First key strictly after `time`; the segment starts one before it.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const CurveKey& k) { return t < k.time; });
    // The early returns leave `time` between the first and last key, so `next` is neither begin
    // nor end, and span is above zero.
    const CurveKey& k1 = *next;
    const CurveKey& k0 = *(next - 1);
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    float span = k1.time - k0.time;
    float s = (time - k0.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the factor span. For keys (0, 0) and (2, 4) with
    // slope 2, time 1 gives s = 0.5 and 0 + 0.5 + 2 - 0.5 = 2, on the line.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value +
           h11 * span * k1.inTangent;
}

}  // namespace eng
