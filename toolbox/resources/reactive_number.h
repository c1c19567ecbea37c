#pragma once
// Numbers that tell their observers about every change, and the countable
// resource: a kind named by an identifier with a reactive whole amount.

#include "engine/rx/observable.h"
#include "toolbox/identifiers/resource.h"

namespace toolbox {

template <class T>
class IReactiveNumber {
  public:
    virtual ~IReactiveNumber() = default;
    virtual void Set(T newValue) = 0;
    virtual T Current() const = 0;
    // The current value on subscription, then every change.
    virtual eng::rx::Observable<T> ObserveAmount() const = 0;
};

class IIntReactiveNumber : public IReactiveNumber<int> {};
class IFloatReactiveNumber : public IReactiveNumber<float> {};

class ICountableResource : public IResource, public IIntReactiveNumber {};

}  // namespace toolbox
