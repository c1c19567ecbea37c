#pragma once
// Information, warning and error lines. Authored or outside text is always an
// argument, never the format string: the format is checked at compile time.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Level { Info, Warning, Error };

std::string_view LevelName(Level level);  // "info", "warning", "error"

// Writes one line at the given level to every sink.
void Write(Level level, std::string_view text);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

struct Line {
    Level level;
    std::string text;
};

// Extra listeners beside the console (the runner's trace, tests). Listeners
// are called in the order added; the returned id removes one.
using Listener = std::function<void(Level, std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int id);

// Turns the console sink on or off (tests that capture keep stderr quiet).
void SetConsoleEnabled(bool enabled);

// Records every line written while it lives; nests.
class Capture {
public:
    explicit Capture(bool silenceConsole = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    // Lines at the given level, text only.
    std::vector<std::string> Texts(Level level) const;
    // True when some line at the level contains the fragment.
    bool Contains(Level level, std::string_view fragment) const;
    int Count(Level level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int id_;
    bool restoreConsole_;
};

}  // namespace eng::log
