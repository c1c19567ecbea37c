#pragma once
// Adding to and taking from reactive numbers. Whole amounts wrap around like
// 32-bit machine integers; nothing is clamped, so Remove may go negative.

#include "toolbox/extensions/int_math.h"
#include "toolbox/resources/reactive_number.h"

namespace toolbox {

namespace ResourceExtensions {

inline void Add(IIntReactiveNumber& resource, int amount) {
    resource.Set(WrappingAdd(amount, resource.Current()));
}
inline void Remove(IIntReactiveNumber& resource, int amount) {
    resource.Set(WrappingSubtract(resource.Current(), amount));
}
inline void Add(IFloatReactiveNumber& resource, float amount) {
    resource.Set(resource.Current() + amount);
}
inline void Remove(IFloatReactiveNumber& resource, float amount) {
    resource.Set(resource.Current() - amount);
}

}  // namespace ResourceExtensions

}  // namespace toolbox
