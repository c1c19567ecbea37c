// The game executable with its save file in trouble: held by another program
// at the start, or not writable at all. The run shows what is stored, keeps
// it, and ends with code 0 and its whole output, also with stdout in a file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/save/save_file.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::test::RunProgram;
using eng::test::TempDir;

// Binary mode keeps the bytes as they are, since saves are compared with it too. A file that
// cannot be opened reads as empty text.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The search moves on by one character, so overlapping matches count separately: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// Writes the progress that both tests later look for in the output. The capture takes the log of
// this preparation.
void StoreProgress(const fs::path& save) {
    eng::log::Capture quiet;
    eng::save::SaveFile file(save);
    // Declared after the file and so destroyed before it: the batch ends while the file is still
    // open.
    eng::save::SaveBatch batch(file.Store());
    file.Store().SaveInt("Money", 500);
    file.Store().SaveInt("LevelIndex", 2);
    file.Store().SaveFloat("HoleSpeedLevel", 0.1f);
    file.Store().SaveInt("PlayerLevel", 4);
}

TEST(SaveTrouble, LockHeldAtTheStartEndsWithTheStoredProgressShownAndKept) {
    TempDir dir("holearmy-save-lock");
    const fs::path save = dir / "save.db";
    StoreProgress(save);
    const fs::path ready = dir / "ready";
    // The game may start only once the ready file shows that the lock is taken; otherwise it could
    // reach the save first and the test would prove nothing.
    const pid_t holder = eng::test::StartAndAwait({HA_SAVE_LOCK_HOLDER, save.string(), "500", ready.string()}, ready);
    ASSERT_GE(holder, 0) << "the lock holder did not take the lock";

    const int status = RunProgram({HA_GAME_EXECUTABLE, "--headless", "--save", save.string(), "--frames", "40"},
                                  dir / "out.txt", dir / "err.txt");
    int holderStatus = 0;
    // Waiting before the first fatal check means a failure there leaves no child behind. It also
    // makes sure that the holder has ended before the save is opened again below.
    waitpid(holder, &holderStatus, 0);
    EXPECT_EQ(holderStatus, 0) << "the lock was held and let go";
    const std::string out = ReadText(dir / "out.txt");
    const std::string err = ReadText(dir / "err.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out << err;
    EXPECT_NE(out.find("the main menu shows in \"Level02\""), std::string::npos) << out;
    EXPECT_NE(out.find("money 500, level index 2, player level 4"), std::string::npos) << out;
    // A lock that is let go in time is no trouble to report, so neither a warning nor an error may
    // appear.
    EXPECT_EQ(Count(err, "[error]") + Count(err, "[warning]"), 0) << err;

    eng::log::Capture capture;
    eng::save::SaveFile file(save);
    EXPECT_EQ(file.Store().LoadInt("Money", 0), 500);
    EXPECT_EQ(file.Store().LoadInt("LevelIndex", 0), 2);
    // Compared exactly: the float must come back from the file as the same value that went in.
    EXPECT_EQ(file.Store().LoadFloat("HoleSpeedLevel", 0), 0.1f);
    EXPECT_EQ(file.Store().LoadInt("PlayerLevel", 0), 4);
}

TEST(SaveTrouble, UnwritableSaveEndsTheRunWithCodeZeroAndItsWholeOutput) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& dir)> prepare;  // gives the save path
        const char* fragment;                                  // what stderr says of it
        bool stored;                                           // progress is there to be shown
    };
    const auto all = fs::perms::all;
    // The owner may do everything, the others may read and enter but not create files (0755).
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    const std::vector<Case> cases = {
        {"a folder at the save path",
         [](const fs::path& d) {
             fs::create_directories(d / "save.db" / "inner");
             return d / "save.db";
         },
         "it exists but is not a regular file", false},
        {"a read-only save",
         [&](const fs::path& d) {
             // The progress has to be written before the permissions are taken away.
             StoreProgress(d / "save.db");
             fs::permissions(d / "save.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return d / "save.db";
         },
         "cannot be written (the file is read-only)", true},
        {"an unwritable folder",
         [&](const fs::path& d) {
             fs::create_directories(d / "locked");
             fs::permissions(d / "locked", open);
             return d / "locked" / "save.db";
         },
         "is read-only", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("holearmy-save-unwritable");
        fs::permissions(dir.Path(), all);  // open to the unprivileged user the run plays
        const fs::path save = c.prepare(dir.Path());
        // A folder or a missing file gives empty text; only the case with stored progress compares
        // against it.
        const std::string before = fs::is_regular_file(save) ? ReadText(save) : std::string();
        const fs::path outFile = dir / "out.txt";
        // Permission bits do not stop root, so the run is made as an unprivileged user. Its stdout
        // goes to a file, where output is usually held in a buffer, so a last line that was never
        // flushed would be missing.
        const int status = RunProgram({HA_GAME_EXECUTABLE, "--headless", "--save", save.string(), "--frames", "300"},
                                      outFile, dir / "err.txt", /*unprivileged=*/true);
        const std::string out = ReadText(outFile);
        const std::string err = ReadText(dir / "err.txt");
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                       << out << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out << err;
        EXPECT_NE(out.find("demo: frame"), std::string::npos) << out;
        EXPECT_NE(out.find("Ran 300 frames"), std::string::npos) << "the last line reached the file\n" << out;
        EXPECT_GE(Count(err, c.fragment), 1) << err;
        // Only stored progress can be shown and kept. This case is also held to exactly one
        // warning and no error, while the others need only name their reason.
        if (c.stored) {
            EXPECT_NE(out.find("money 500, level index 2, player level 4"), std::string::npos) << out;
            EXPECT_EQ(Count(err, "[warning]"), 1) << "warned once\n" << err;
            EXPECT_EQ(Count(err, "[error]"), 0) << err;
            // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of both
            // files.
            EXPECT_TRUE(ReadText(save) == before) << "the file is as it was";
        }
        // Deleting a file needs write permission on its folder, so the folders are opened again
        // before the temporary one is removed at the end of the pass.
        fs::permissions(dir.Path(), all, fs::perm_options::replace);
        if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", all);
    }
}

}  // namespace
