#pragma once
// A value between an authored minimum and maximum, read from an authored
// curve at a normalised rate (0 to 1 by convention). The curve's value axis is
// the fraction of the way from min to max. Plain records embedded in data
// assets and components; each holder has its own copy.

#include "engine/assets/curve.h"
#include "engine/assets/fields.h"

namespace toolbox {

template <class T>
class CurvedVariable {
  public:
    virtual ~CurvedVariable() = default;

    T Min() const { return min; }
    T Max() const { return max; }
    virtual T Evaluate(float normalizedRate) const = 0;

    virtual void Describe(eng::FieldVisitor& v) {
        v.Field("min", min);
        v.Field("max", max);
        v.Field("curve", curve);
    }

    // Tuning aids: one log line "Rate: {0} - Value: {1}" per rate.
    void LogValue(float rate) const;
    // Rates from, from + step, ... while below `to`; a step that does not
    // advance the rate stops after the first line instead of looping.
    void LogInterval(float from, float to, float step) const;

  protected:
    T min{};
    T max{};
    eng::AnimationCurve curve;
};

class CurvedFloatVariable : public CurvedVariable<float> {
  public:
    // min + c * (max - min), clamped: below min gives min, else above max gives max.
    float Evaluate(float normalizedRate) const override;
};

class CurvedIntVariable : public CurvedVariable<int> {
  public:
    // c * (max - min) + min in single precision, clamped as the float kind,
    // truncated toward zero; NaN gives min, the rest saturates.
    int Evaluate(float normalizedRate) const override;
};

extern template class CurvedVariable<float>;
extern template class CurvedVariable<int>;

}  // namespace toolbox
