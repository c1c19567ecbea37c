#pragma once
// A float over time, authored as keys joined by cubic Hermite segments.

#include <vector>

namespace eng {

struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope arriving at the key
    float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept in time order (a stable sort, so equal times keep their order).
    explicit AnimationCurve(std::vector<CurveKey> keys);

    // Two keys joined by a straight line (both tangents the line's slope).
    static AnimationCurve Linear(float time0, float value0, float time1, float value1);
    static AnimationCurve Constant(float value);

    // Value at `time`: clamped to the first key's value before it and the last
    // key's after it; 0 with no keys. A non-finite tangent holds the segment's
    // start value (a step).
    float Evaluate(float time) const;

    void AddKey(CurveKey key);  // inserted after any key of the same time
    const std::vector<CurveKey>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<CurveKey> keys_;
};

inline bool operator==(const CurveKey& a, const CurveKey& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
           a.outTangent == b.outTangent;
}

}  // namespace eng
