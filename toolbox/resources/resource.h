#pragma once
// The plain countable resource: a kind and a reactive amount that starts at 0.
// Two resources are equal when they are of the same class and kind.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "engine/rx/reactive_property.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/resources/reactive_number.h"

namespace toolbox {

class Resource : public ICountableResource {
  public:
    explicit Resource(std::shared_ptr<toolbox::Id> id);

    // A new resource of kind `id` whose amount is then set to `amount`.
    static std::shared_ptr<ICountableResource> Create(std::shared_ptr<toolbox::Id> id, int amount);

    // False for nothing and for an object of another run-time class; the
    // same object is equal; otherwise the kinds decide.
    template <class T>
    bool Equals(const T* obj) const {
        if (!obj) return false;
        if constexpr (std::is_polymorphic_v<T>) {
            if (dynamic_cast<const void*>(obj) == static_cast<const void*>(this)) return true;
            if (typeid(*obj) != typeid(*this)) return false;
            const auto* other = dynamic_cast<const Resource*>(obj);
            return other != nullptr && Equals(*other);
        } else {
            return false;
        }
    }
    // The kind's hash, 0 without a kind.
    std::size_t GetHashCode() const;

    toolbox::Id* Id() const override { return id.get(); }
    void Set(int newValue) override { amount.SetValue(newValue); }
    int Current() const override { return amount.Value(); }
    eng::rx::Observable<int> ObserveAmount() const override { return amount.AsObservable(); }

  protected:
    bool Equals(const Resource& other) const;

  private:
    eng::rx::ReactiveProperty<int> amount{0};
    std::shared_ptr<toolbox::Id> id;
};

}  // namespace toolbox
