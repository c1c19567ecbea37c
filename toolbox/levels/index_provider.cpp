#include "toolbox/levels/index_provider.h"

#include "engine/random/random.h"

namespace toolbox {

using index_math::Add;
using index_math::Remainder;
using index_math::Sub;

CircularIndexProvider::CircularIndexProvider(int min, int max) {
    this->min = min;
    this->max = max;
    SetCurrent(min);
}

CircularIndexProvider::CircularIndexProvider(int min, int max, int current) {
    this->min = min;
    this->max = max;
    SetCurrent(Add(min, Remainder(Sub(current, min), Sub(max, min))));
}

int CircularIndexProvider::Next() const {
    return Add(min, Remainder(Add(Sub(Current(), min), 1), Sub(max, min)));
}

ClampedIndexProvider::ClampedIndexProvider(int min, int max) {
    this->min = min;
    this->max = max;
    SetCurrent(min);
}

int ClampedIndexProvider::Next() const {
    const int next = Add(Current(), 1);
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
