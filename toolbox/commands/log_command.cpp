/*
 * Writes an authored text at the level its LogType selects and throws for levels it does not
 * write.
 */
#include "toolbox/commands/log_command.h"

#include <fmt/format.h>

#include "engine/assets/fields.h"
#include "engine/log/log.h"

namespace toolbox {
namespace {

// Warning becomes "Warning (2)"; a number without a name, such as 9, becomes just "9".
std::string Describe(LogType value) {
    const std::string_view name = eng::text::EnumName(value);
    const int number = static_cast<int>(value);
    return name.empty() ? fmt::format("{}", number) : fmt::format("{} ({})", name, number);
}

}  // namespace

LogTypeOutOfRange::LogTypeOutOfRange(toolbox::LogType value)
    : std::out_of_range(fmt::format("LogType out of range: {}", Describe(value))), value_(value) {}

void Log::Execute() {
    switch (LogType) {
        case toolbox::LogType::Log:
            // The text is passed as an argument, so braces in it are printed and not read as
            // placeholders.
            eng::log::Info("{}", Text);
            break;
        case toolbox::LogType::Warning:
            eng::log::Warning("{}", Text);
            break;
        case toolbox::LogType::Error:
            eng::log::Error("{}", Text);
            break;
        // Assert, Exception and unlisted numbers end here.
        default:
            throw LogTypeOutOfRange(LogType);
    }
}

void Log::Describe(eng::FieldVisitor& v) {
    ICommand::Describe(v);
    v.Field("LogType", LogType);
    v.Field("Text", Text);
}

}  // namespace toolbox
