#pragma once
// Runs an authored list of commands in order: prepares them all when it is
// created and executes them all on every Run. A command that fails stops the
// run there.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "toolbox/commands/command.h"

namespace eng {
class AppContext;
}

namespace toolbox {

class CommandRunner : public eng::Component {
  public:
    void Run();

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnCreated() override;
    // Every element that holds a command, in array order.
    void ForeachCommand(const std::function<void(ICommand&)>& action);

    std::vector<std::unique_ptr<ICommand>> commands;
};

// The runner, its bound call "Run" and the command classes.
void RegisterCommandsClasses(eng::AppContext& app);

}  // namespace toolbox
