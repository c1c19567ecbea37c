#pragma once
// A resource names its kind by an identifier; the resources area builds on it.

namespace toolbox {

class Id;

class IResource {
  public:
    virtual ~IResource() = default;
    // May be absent. Inside a class that implements it, the member hides the
    // class name: spell the type toolbox::Id there.
    virtual toolbox::Id* Id() const = 0;
};

}  // namespace toolbox
