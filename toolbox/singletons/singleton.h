#pragma once
// The base of a plain object made once, on first access, for the whole run.

#include <memory>

namespace toolbox {

template <class T>
class Singleton {
  public:
    static T& Instance() {
        if (!instance) instance = std::make_unique<T>();
        return *instance;
    }

  private:
    static inline std::unique_ptr<T> instance;
};

}  // namespace toolbox
