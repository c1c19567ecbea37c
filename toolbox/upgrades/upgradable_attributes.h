#pragma once
// Marks the object whose float properties upgrade setups change by name. The
// properties are its described float fields, found by their exact name.

namespace eng {
class FieldVisitor;
}

namespace toolbox {

class IUpgradableAttributes {
  public:
    virtual ~IUpgradableAttributes() = default;
    virtual void Describe(eng::FieldVisitor& v) = 0;
};

}  // namespace toolbox
