#pragma once
// Weak references to scene objects and components. A handle tests absent from
// the moment its target is destroyed, whatever its static type (a class
// derived from SceneObject or Component, or an interface a component
// implements).

#include <cstddef>
#include <memory>
#include <type_traits>

namespace eng {

// Shared between a target and every handle to it; cleared at destruction.
struct LiveToken {
    bool alive = true;
};

// Base of everything a handle can point at. The token is made when the first
// handle asks for it: most objects of a big scene never get a handle, and a
// token each would be one more allocation to make and free per object.
class HandleTarget {
public:
    HandleTarget() = default;
    HandleTarget(const HandleTarget&) = delete;
    HandleTarget& operator=(const HandleTarget&) = delete;

    const std::shared_ptr<LiveToken>& AliveToken() const {
        if (!token_) {
            token_ = std::make_shared<LiveToken>();
            token_->alive = !dead_;
        }
        return token_;
    }
    bool IsAlive() const { return !dead_; }

protected:
    ~HandleTarget() { MarkDead(); }
    void MarkDead() {
        dead_ = true;
        if (token_) token_->alive = false;
    }

private:
    mutable std::shared_ptr<LiveToken> token_;
    bool dead_ = false;
};

namespace detail {
template <typename T>
std::shared_ptr<const LiveToken> TokenOf(T* p) {
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<HandleTarget, T>) {
        return static_cast<const HandleTarget*>(p)->AliveToken();
    } else if constexpr (std::is_polymorphic_v<T>) {
        // An interface: find the component behind it.
        auto* target = dynamic_cast<const HandleTarget*>(p);
        return target ? target->AliveToken() : nullptr;
    } else {
        return nullptr;
    }
}
}  // namespace detail

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target), token_(detail::TokenOf(target)) {
        if (!token_) ptr_ = nullptr;
    }
    Handle(T& target) : Handle(&target) {}

    template <typename U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) : ptr_(other.Raw()), token_(other.Token()) {}

    // Null once the target is destroyed.
    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // dynamic_cast to another class or interface of the same target; absent
    // when the target is gone or is not a U.
    template <typename U>
    Handle<U> As() const {
        T* p = Get();
        if (!p) return {};
        if constexpr (std::is_convertible_v<T*, U*>) {
            return Handle<U>(static_cast<U*>(p));
        } else {
            return Handle<U>(dynamic_cast<U*>(p));
        }
    }

    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    // True when the handle was set to a target, even one since destroyed
    // (a dangling reference, as opposed to an empty one).
    bool WasSet() const { return token_ != nullptr; }

    // Identity of the target (also once destroyed), for containers.
    T* Raw() const { return ptr_; }
    const std::shared_ptr<const LiveToken>& Token() const { return token_; }

    template <typename U>
    bool operator==(const Handle<U>& other) const {
        return Get() == other.Get();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const LiveToken> token_;
};

}  // namespace eng
