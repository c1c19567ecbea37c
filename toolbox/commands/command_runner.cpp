/*
 * Turns a list of authored commands into calls: creation prepares them and each Run executes them.
 * Both passes go through ForeachCommand, which skips empty elements and lets an exception end the
 * pass. RegisterCommandsClasses makes the runner and its commands known by name.
 */
#include "toolbox/commands/command_runner.h"

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "toolbox/commands/game_commands.h"
#include "toolbox/commands/log_command.h"

namespace toolbox {

void CommandRunner::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("commands", commands);
}

void CommandRunner::OnCreated() {
    // An empty element is authored data gone wrong; name it once and leave it out.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // The element stays in the list, so the reported index matches the authored array.
        if (!commands[i])
            eng::log::Error("CommandRunner on '{}': commands[{}] holds no command; it is skipped",
                            Object().Name(), i);
    }
    ForeachCommand([](ICommand& command) { command.Initializa(); });
}

void CommandRunner::Run() {
    ForeachCommand([](ICommand& command) { command.Execute(); });
}

void CommandRunner::ForeachCommand(const std::function<void(ICommand&)>& action) {
    for (const auto& command : commands) {
        if (command) action(*command);
    }
}

void RegisterCommandsClasses(eng::AppContext& app) {
    auto& classes = app.Classes();
    classes.RegisterComponent<CommandRunner>("CommandRunner");
    classes.Register<ICommand, ICommand>("ICommand");
    classes.Register<GameCommand, ICommand>("GameCommand");
    classes.Register<StartGame, GameCommand>("StartGame");
    classes.Register<WinGame, GameCommand>("WinGame");
    classes.Register<LoseGame, GameCommand>("LoseGame");
    classes.Register<Log, ICommand>("Log");
    // Authored data refers to this call by its name, so the string must stay as it is even if the
    // method is renamed.
    app.BoundCalls().Register<CommandRunner>("Run", &CommandRunner::Run);
}

}  // namespace toolbox
