/*
 * Sends each log line to a stderr console logger and to the registered listeners, all held in one
 * process-wide registry. Write calls the listeners directly, after the console, so a slow listener
 * holds up the code that logs. Capture is itself a listener: it registers when built, collects
 * copies of the lines, and undoes its registration and its console change when destroyed.
 */
#include "engine/log/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace eng::log {
namespace {

struct Registry {
    std::shared_ptr<spdlog::logger> console;
    bool consoleEnabled = true;
    int nextId = 1;
    std::vector<std::pair<int, Listener>> listeners;
};

// Never destroyed, and kept out of spdlog's own registry: destructors that
// run at exit (the save file's last commit) may still log, whatever order the
// statics go in.
Registry& Get() {
    static Registry* const registry = [] {
        auto* r = new Registry;
        r->console = std::make_shared<spdlog::logger>("holearmy",
                                                      std::make_shared<spdlog::sinks::stderr_color_sink_st>());
        r->console->set_pattern("[%l] %v");
        return r;
    }();
    return *registry;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Info: return spdlog::level::info;
        case Level::Warning: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
    }
    // A value outside the enum is treated as an error, as in LevelName, rather than dropped.
    return spdlog::level::err;
}

}  // namespace

std::string_view LevelName(Level level) {
    switch (level) {
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "error";
}

void Write(Level level, std::string_view text) {
    Registry& r = Get();
    // The text goes in as an argument, so braces in it are printed as they are.
    if (r.consoleEnabled) r.console->log(ToSpd(level), "{}", text);
    // A snapshot, so a listener may add or remove listeners.
    auto snapshot = r.listeners;
    // The copy also keeps a listener's captures alive while it removes itself. If A removes B
    // during the call, B is still in the copy but is skipped; a listener added now first hears the
    // next line.
    for (auto& [id, listener] : snapshot) {
        bool stillThere = std::any_of(r.listeners.begin(), r.listeners.end(),
                                      [id = id](const auto& entry) { return entry.first == id; });
        if (stillThere) listener(level, text);
    }
}

int AddListener(Listener listener) {
    Registry& r = Get();
    // Ids count up and are not reused, so a stale id does not remove a later listener.
    int id = r.nextId++;
    r.listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    auto& listeners = Get().listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const auto& entry) { return entry.first == id; }),
                    listeners.end());
}

void SetConsoleEnabled(bool enabled) { Get().consoleEnabled = enabled; }

// The console state is saved before it is changed. Nested, the outer capture saves true and the
// inner false, so ending the inner one leaves the console quiet until the outer ends.
Capture::Capture(bool silenceConsole) : restoreConsole_(Get().consoleEnabled) {
    id_ = AddListener([this](Level level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
    if (silenceConsole) SetConsoleEnabled(false);
}

Capture::~Capture() {
    RemoveListener(id_);
    SetConsoleEnabled(restoreConsole_);
}

std::vector<std::string> Capture::Texts(Level level) const {
    std::vector<std::string> out;
    for (const Line& line : lines_)
        if (line.level == level) out.push_back(line.text);
    return out;
}

bool Capture::Contains(Level level, std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    });
}

int Capture::Count(Level level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.level == level; }));
}

}  // namespace eng::log
