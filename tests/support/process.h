#pragma once
// Running a program as a child process, and playing an ordinary user where
// the tests run as root (whom file modes do not stop).

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace eng::test {

// The user and group "nobody".
constexpr uid_t kUnprivilegedId = 65534;

inline bool RunningAsRoot() { return geteuid() == 0; }

// While it lives, file access is checked as nobody's when the test runs as
// root (a no-op otherwise). Folders the code under test must reach need to
// be open to others.
class Unprivileged {
public:
    Unprivileged() : active_(RunningAsRoot()) {
        if (!active_) return;
        if (setegid(kUnprivilegedId) != 0 || seteuid(kUnprivilegedId) != 0) active_ = false;
    }
    ~Unprivileged() {
        if (!active_) return;
        if (seteuid(0) != 0 || setegid(0) != 0) _exit(3);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool active_;
};

// Starts `argv` as a child process and waits until it makes `ready`, its
// sign that it is set up. Its id, for waitpid; -1 when it could not start
// or ended first.
inline pid_t StartAndAwait(const std::vector<std::string>& argv, const std::filesystem::path& ready) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    while (!std::filesystem::exists(ready)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;
        usleep(2000);
    }
    return pid;
}

// Runs `argv` with stdout and stderr sent to the given files; returns the
// wait status. `unprivileged` runs it as nobody where the test is root.
inline int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& out,
                      const std::filesystem::path& err, bool unprivileged = false) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
        if (unprivileged && RunningAsRoot()) {
            if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0) _exit(125);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

}  // namespace eng::test
