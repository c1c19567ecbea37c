// A writer killed at random moments, mid-commit included, leaves the file
// holding one whole batch: never a mix of two, never a damaged file.
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/save/save_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using eng::test::TempDir;

using eng::log::Level;

bool ReadInt(int fd, int& value) {
    char* out = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, out + got, sizeof value - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(SaveCrash, KilledWriterLeavesOneWholeBatch) {
    TempDir dir;
    const std::string path = (dir / "save.db").string();
    eng::Random random(2027);
    int previous = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl(SAVE_CRASH_WRITER, SAVE_CRASH_WRITER, path.c_str(), fd.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // A few whole commits first, then the kill lands anywhere in the next ones.
        int confirmed = -1;
        for (int i = random.Range(1, 4); i > 0; --i) ReadInt(fds[0], confirmed);
        usleep(static_cast<useconds_t>(random.Range(0, 3000)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own, status " << status;
        for (int value; ReadInt(fds[0], value);) confirmed = value;
        close(fds[0]);
        ASSERT_GT(confirmed, previous) << "the writer committed nothing";

        eng::log::Capture capture;
        eng::save::SaveFile file(path);
        ASSERT_TRUE(file.IsOpen());
        const int k0 = file.Store().LoadInt("k0", -1);
        for (const char* key : {"k1", "k2", "k3", "k4"}) ASSERT_EQ(file.Store().LoadInt(key, -1), k0) << key;
        // Every reported commit is durable; at most one more finished unreported.
        ASSERT_GE(k0, confirmed);
        ASSERT_LE(k0, confirmed + 1);
        ASSERT_TRUE(capture.Lines().empty()) << capture.Lines()[0].text;
        previous = k0;
    }
}

}  // namespace
