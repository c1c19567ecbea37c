#pragma once
// A small authored action: prepared once, executed on every run of its
// runner. Concrete commands are chosen per element in the editor and loaded
// by class name.

namespace eng {
class FieldVisitor;
}

namespace toolbox {

class ICommand {
  public:
    virtual ~ICommand() = default;
    virtual void Initializa() = 0;
    virtual void Execute() = 0;
    // Authored fields of the concrete command.
    virtual void Describe(eng::FieldVisitor& v) { (void)v; }
};

}  // namespace toolbox
