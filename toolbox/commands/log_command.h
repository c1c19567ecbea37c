#pragma once
// Writes an authored line to the log at an authored level.

#include <array>
#include <stdexcept>
#include <string>

#include "engine/text/enum_name.h"
#include "toolbox/commands/command.h"

namespace toolbox {

// The log levels authored data names; only Error, Warning and Log are written.
enum class LogType {
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

constexpr std::array<eng::text::EnumEntry<LogType>, 5> EnumEntries(LogType) {
    return {{{LogType::Error, "Error"},
             {LogType::Assert, "Assert"},
             {LogType::Warning, "Warning"},
             {LogType::Log, "Log"},
             {LogType::Exception, "Exception"}}};
}

// Raised by Log.Execute for a level it does not write; carries that level.
class LogTypeOutOfRange : public std::out_of_range {
  public:
    explicit LogTypeOutOfRange(LogType value);
    toolbox::LogType Value() const { return value_; }

  private:
    toolbox::LogType value_;
};

class Log : public ICommand {
  public:
    toolbox::LogType LogType = toolbox::LogType::Log;
    std::string Text;

    void Initializa() override {}
    void Execute() override;
    void Describe(eng::FieldVisitor& v) override;
};

}  // namespace toolbox
