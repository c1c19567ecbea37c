#pragma once
// A current index and the rule for the next one. Every kind gives an index for
// every input: the arithmetic wraps around on 32-bit overflow and never
// divides by zero.

namespace toolbox {

class IndexProvider {
  public:
    virtual ~IndexProvider() = default;

    int Current() const { return current_; }
    // The index MoveNext would move to; reading it changes nothing (except
    // that a random kind draws anew at every read).
    virtual int Next() const = 0;
    void MoveNext() { current_ = Next(); }

  protected:
    IndexProvider() = default;
    void SetCurrent(int value) { current_ = value; }

    int min = 0;
    int max = 0;

  private:
    int current_ = 0;
};

// Cycles over [min, max); a start below min climbs into the cycle.
class CircularIndexProvider : public IndexProvider {
  public:
    CircularIndexProvider(int min, int max);
    // Starts at min + R(current - min, max - min).
    CircularIndexProvider(int min, int max, int current);
    int Next() const override;
};

// min, min + 1, ..., max, then max for ever.
class ClampedIndexProvider : public IndexProvider {
  public:
    ClampedIndexProvider(int min, int max);
    int Next() const override;
};

// A fresh uniform draw from [min, max) at every read of Next (min when the
// range is empty). The upper bound comes first; Current stays 0 until the
// first MoveNext.
class RandomIndexProvider : public IndexProvider {
  public:
    RandomIndexProvider(int max, int min);
    int Next() const override;
};

namespace index_math {
// a - b * trunc(a / b), the sign of a; a when b is 0, 0 when b is -1 (where
// the quotient of INT_MIN would overflow).
inline int Remainder(int a, int b) {
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}
}  // namespace index_math

}  // namespace toolbox
