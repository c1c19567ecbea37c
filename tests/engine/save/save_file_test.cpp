// The SQLite file under trouble: damaged files, unwritable places, a full disk.
#include "engine/save/save_file.h"
#include "engine/log/log.h"
#include "engine/random/random.h"

#include <fmt/format.h>
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using eng::test::TempDir;

using eng::log::Level;
using eng::save::SaveFile;
namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly. A path that cannot be opened gives an empty
// string, not a test failure.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are in the file before a caller opens it as a save.
// With the default mode, earlier content is replaced.
void WriteBytes(const fs::path& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | std::ios::out | mode);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The cast keeps the low eight bits of each draw, so zero bytes and control codes can occur.
// Callers give different seeds to get contents they can tell apart.
std::string RandomBytes(size_t count, uint64_t seed) {
    eng::Random random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random.NextU32());
    return bytes;
}

// Runs one or more statements over a connection of its own, closed at the end so that no lock is
// left to meet the SaveFile opened next. An ASSERT here leaves only this helper; the calling test
// is marked failed but goes on.
void Sql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Looking for the prefix with rfind at position 0 tests only the start of the name. The names are
// sorted because directory_iterator gives entries in no set order.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("save.db.corrupt-", 0) == 0) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SaveFile, UnreadableFileIsMovedAsideAndPlayStartsFromDefaults) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"random bytes", [](const fs::path& p) { WriteBytes(p, RandomBytes(8192, 1)); }},
        {"damaged pages",
         [](const fs::path& p) {
             {
                 // The inner scope commits and closes the save before the raw write below. The
                 // batch is declared after the file, so it ends first, while its store still
                 // exists.
                 SaveFile file(p);
                 eng::save::SaveBatch batch(file.Store());
                 for (int i = 0; i < 300; ++i) file.Store().SaveInt(fmt::format("key{}", i), i);
             }
             // Opening with in and out together keeps the existing content. Writing 8192 bytes
             // from offset 4096 leaves the SQLite header at the front intact and ruins bytes 4096
             // to 12287, so the file still looks like a database until its later pages are read.
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096);
             const std::string junk = RandomBytes(8192, 2);
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"our mark over another table layout",
         [](const fs::path& p) {
             // The mark decides this case. The same table without the mark is taken for another
             // program's database and left in place, as
             // AnotherProgramsDatabaseIsLeftUntouchedAndPlayGoesOnInMemory checks.
             Sql(p, "PRAGMA application_id = 1212248950; CREATE TABLE save (id INTEGER); INSERT INTO save VALUES (1);");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "save.db";
        c.damage(path);
        // Taken after the damage and before the save is opened, so it is what the file moved aside
        // must match byte for byte.
        const std::string original = ReadBytes(path);
        {
            eng::log::Capture capture;
            SaveFile file(path);
            EXPECT_TRUE(capture.Contains(Level::Warning, path.string() + " is not a readable store"));
            EXPECT_TRUE(capture.Contains(Level::Warning, "starting from defaults"));
            EXPECT_EQ(capture.Count(Level::Error), 0);
            EXPECT_TRUE(file.IsOpen());
            // In the damaged pages case key5 was stored as 5. Getting the default -1 shows that
            // nothing is salvaged from a file that is moved aside.
            EXPECT_EQ(file.Store().LoadInt("key5", -1), -1);
            file.Store().SaveInt("Level", 2);
        }
        const auto aside = AsideFiles(dir.Path());
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing kilobytes of binary data, as
        // EXPECT_EQ would.
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "moved, not rewritten";
        // The time in the name changes from run to run, so only the length is checked: 16
        // characters of prefix and 15 of date and time make 31. A first copy therefore gets no
        // extra suffix.
        EXPECT_EQ(aside[0].filename().string().size(), std::string("save.db.corrupt-20270101-052233").size());
        // A new capture, since the first one holds the warnings of the move. The second open must
        // log nothing at all, because the file at the path is now a sound one.
        eng::log::Capture capture;
        SaveFile reopened(path);
        EXPECT_EQ(reopened.Store().LoadInt("Level", 0), 2);
        EXPECT_TRUE(capture.Lines().empty());
    }
}

TEST(SaveFile, UnreadableRowsAreNamedAndSkippedWhileTheRestLoads) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    {
        // Lets SaveFile create the tables, so the rows inserted below land in the real layout
        // beside one good row, Money.
        SaveFile file(path);
        file.Store().SaveInt("Money", 40);
    }
    // Each row is bad in its own way: text under int, 5000000000 above the 32-bit limit of
    // 2147483647, the integer -1 under float, 2 under bool, an unknown type, text with a newline,
    // quotes, a backslash and an escape code, and a blob under int. That makes the seven warnings
    // counted below.
    Sql(path,
        "INSERT INTO save VALUES ('Level', 'int', 'abc'), ('Big', 'int', 5000000000), ('Speed', 'float', -1),"
        " ('Flag', 'bool', 2), ('Tint', 'colour', 1),"
        " ('Name', 'int', 'line' || char(10) || 'two \"quoted\" \\ ' || char(27) || '[31m'), ('Raw', 'int', x'00ff41');");
    eng::log::Capture capture;
    SaveFile file(path);
    for (const char* key : {"Level", "Big", "Speed", "Flag", "Tint", "Name", "Raw"})
        EXPECT_TRUE(capture.Contains(Level::Warning, fmt::format("table save, key \"{}\"", key))) << key;
    EXPECT_TRUE(capture.Contains(Level::Warning, path.string()));
    EXPECT_EQ(capture.Count(Level::Warning), 7);
    // Bytes from the file reach the log escaped: one line, no terminal control codes.
    EXPECT_TRUE(capture.Contains(Level::Warning, R"(value "line\x0atwo \"quoted\" \\ \x1b[31m")"));
    // The blob x'00ff41' shows the rule for raw bytes: 00 and ff are written as hex escapes, while
    // 41 is the printable letter A and stays as it is.
    EXPECT_TRUE(capture.Contains(Level::Warning, R"(value "\x00\xffA")"));
    // The length 3 is needed: built from the literal alone, the string would end before the zero
    // byte, and that byte would not be searched for.
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.find_first_of(std::string("\n\x1b\0", 3)), std::string::npos) << line.text;
    EXPECT_EQ(file.Store().LoadInt("Money", 0), 40);
    // The skipped row counts as absent, so the caller's default 1 comes back and not some reading
    // of 'abc'.
    EXPECT_EQ(file.Store().LoadInt("Level", 1), 1);
    EXPECT_TRUE(AsideFiles(dir.Path()).empty()) << "a bad row is not a bad file";
    file.Store().SaveInt("Level", 3);
    // Opened while the first file is still open, so it sees only what is already committed: a save
    // outside a batch commits at once, and it has replaced the bad row.
    SaveFile reopened(path);
    EXPECT_EQ(reopened.Store().LoadInt("Level", 0), 3);
}

// Three damaged files follow one another at the same path, quickly enough that their names may
// carry the same second. Finding three copies with three different contents shows that each move
// found a free name.
TEST(SaveFile, MovingAsideNeverOverwritesAnEarlierCopy) {
    eng::log::Capture capture;
    TempDir dir;
    for (uint64_t seed : {3, 4, 5}) {
        WriteBytes(dir / "save.db", RandomBytes(1000, seed));
        SaveFile file(dir / "save.db");
    }
    const auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& p : aside) contents.push_back(ReadBytes(p));
    std::sort(contents.begin(), contents.end());
    // After sorting, equal contents would be neighbours, and unique would then return an iterator
    // before the end.
    EXPECT_EQ(std::unique(contents.begin(), contents.end()), contents.end());
}

TEST(SaveFile, UnusableTargetLogsAnErrorAndKeepsValuesInMemory) {
    struct Case {
        const char* name;
        // Builds the obstacle inside the given folder and returns the path to open. The last case
        // ignores the folder, as /proc lets nobody create one.
        std::function<fs::path(const TempDir&)> target;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"parent is a regular file",
         [](const TempDir& d) {
             WriteBytes(d / "blocker", "x");
             return d / "blocker" / "save.db";
         },
         "cannot create the folder"},
        {"target is a folder",
         [](const TempDir& d) {
             fs::create_directories(d / "save.db" / "inner");
             return d / "save.db";
         },
         "not a regular file"},
        {"folder in a pseudo file system",
         [](const TempDir&) { return fs::path("/proc/holearmy-test/save.db"); }, "cannot create the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = c.target(dir);
        eng::log::Capture capture;
        SaveFile file(path);
        EXPECT_TRUE(capture.Contains(Level::Error, c.fragment));
        EXPECT_TRUE(capture.Contains(Level::Error, path.string()));
        EXPECT_FALSE(file.IsOpen());
        file.Store().SaveInt("Level", 3);
        file.Preferences().SetString("Language", "de");
        // Save reports the failure, yet the values stay readable below and the store still counts
        // its own as uncommitted, so a later commit can write them.
        EXPECT_FALSE(file.Preferences().Save());
        EXPECT_EQ(file.Store().LoadInt("Level", 0), 3);
        EXPECT_EQ(file.Preferences().GetString("Language", ""), "de");
        EXPECT_TRUE(file.Store().HasUncommitted());
        EXPECT_EQ(capture.Count(Level::Warning), 0) << "nothing moved aside";
        EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    }
}

TEST(SaveFile, CommitsFailedForAMissingFolderSucceedOnceItCanBeCreated) {
    TempDir dir;
    WriteBytes(dir / "blocker", "x");
    const fs::path path = dir / "blocker" / "save.db";
    {
        eng::log::Capture capture;
        SaveFile file(path);
        {
            // The batch commits when this scope ends. The folder cannot be created yet, so that
            // commit fails and logs one of the errors counted below.
            eng::save::SaveBatch batch(file.Store());
            file.Store().SaveInt("Level", 4);
            // This is the float just below 0.05f. Written with six significant digits it would
            // come back as 0.05, so the exact comparison after reopening proves that no bits are
            // lost.
            file.Store().SaveFloat("Money", 0.049999997f);
        }
        file.Preferences().SetInt("Music", 0);
        EXPECT_FALSE(file.Preferences().Save());
        // Counted while the folder is still blocked. The same count after the recovery shows that
        // the successful commits logged no further error.
        const int errors = capture.Count(Level::Error);
        EXPECT_GE(errors, 3) << "open, batch and preferences";

        fs::remove(dir / "blocker");
        // Commit tries again to create the folder and open the file, then writes the values kept
        // in memory. Preferences need their own Save, although they share the file.
        EXPECT_TRUE(file.Store().Commit());
        EXPECT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Preferences().Save());
        EXPECT_EQ(capture.Count(Level::Error), errors);
    }
    SaveFile reopened(path);
    EXPECT_EQ(reopened.Store().LoadInt("Level", 0), 4);
    EXPECT_EQ(reopened.Store().LoadFloat("Money", 0), 0.049999997f);
    EXPECT_EQ(reopened.Preferences().GetInt("Music", 1), 0);
}

// A file-size limit makes every write that grows a file fail, as a full disk does.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process;
    // ignored, it lets the write fail with an error instead. Only the soft limit is lowered, since
    // an unprivileged process could not raise the hard one again. The limit holds for the whole
    // process, so keep its scope short.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse order, so the old signal handling is not back while the low
    // limit still applies.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(SaveFile, FullDiskFailsTheCommitUntilSpaceReturns) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    eng::log::Capture capture;
    {
        SaveFile file(path);
        file.Store().SaveInt("Level", 1);
        {
            // Declared before the batch and so destroyed after it: whatever the batch does as it
            // ends still meets the full disk.
            FileSizeLimit full(1);
            eng::save::SaveBatch batch(file.Store());
            for (int i = 0; i < 200; ++i) file.Store().SaveInt(fmt::format("k{}", i), i);
            file.Store().SaveInt("Level", 2);
            EXPECT_FALSE(batch.Commit());
            EXPECT_TRUE(capture.Contains(Level::Error, "commit to table save failed"));
            // The failed commit does not roll back memory: the run goes on with 2 while the file
            // still holds 1, as the reader below confirms.
            EXPECT_EQ(file.Store().LoadInt("Level", 0), 2);
        }
        {
            SaveFile reader(path);  // what a crash now would leave: the batch before
            EXPECT_EQ(reader.Store().LoadInt("Level", 0), 1);
            EXPECT_FALSE(reader.Store().HasKey("k0"));
        }
        // With the limit lifted, the same pending values are written without being saved again, k0
        // to k199 included.
        EXPECT_TRUE(file.Store().Commit());
    }
    SaveFile reopened(path);
    EXPECT_EQ(reopened.Store().LoadInt("Level", 0), 2);
    EXPECT_EQ(reopened.Store().LoadInt("k199", 0), 199);
    EXPECT_EQ(capture.Count(Level::Warning), 0);
}

// The stored rows of a file with keys of both tables.
void WriteProgress(const fs::path& path) {
    // Leaves Level 7, Coins 100 and Language "it", the values the later tests expect. The store's
    // saves commit on their own, while the preference is written by the explicit Save. The file is
    // closed on return.
    SaveFile file(path);
    file.Store().SaveInt("Level", 7);
    file.Store().SaveInt("Coins", 100);
    file.Preferences().SetString("Language", "it");
    file.Preferences().Save();
}

TEST(SaveFile, FileThatOpensLateNeverTakesValuesTheRunDidNotReadFromIt) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    WriteProgress(path);
    // Another connection holding the file exclusively, as a second running copy might.
    sqlite3* locker = nullptr;
    // In exclusive locking mode the connection keeps its lock after COMMIT, until it is closed.
    // The Extra row goes in through this connection because no other could write now; the run has
    // no way to know of it yet.
    ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; COMMIT;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "INSERT INTO save VALUES ('Extra', 'int', 1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    eng::log::Capture capture;
    // A short wait for the lock, so that the open gives up after about 50 milliseconds while the
    // locker is still there.
    SaveFile file(path, std::chrono::milliseconds(50));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(capture.Contains(Level::Error, "locked"));
    // What a game reads at its start while the file is held: defaults, and values made from them.
    EXPECT_EQ(file.Store().LoadInt("Coins", 0), 0);
    file.Store().SaveInt("Coins", 5);
    file.Store().SaveInt("Level", 1);
    file.Store().SaveInt("Fresh", 3);
    file.Preferences().SetString("Language", "en");
    sqlite3_close(locker);

    EXPECT_TRUE(file.Store().Commit());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(capture.Contains(Level::Warning, "could be read only after the game had started"));
    // Lists the stored keys that win over the run: three from the save table, then one from
    // preferences. Extra is named although the run never touched it; Fresh is missing because the
    // file had no such key.
    EXPECT_TRUE(capture.Contains(Level::Warning, R"("Coins", "Extra", "Level", "Language")"));
    // Not read since the file opened: a write made from the defaults is not the player's progress.
    file.Store().SaveInt("Extra", 9);
    // The 9 was dropped, because Extra had not been read since the file opened. This load returns
    // the stored 1 and, as with Coins below, makes the key writable again.
    EXPECT_EQ(file.Store().LoadInt("Extra", 0), 1);
    EXPECT_EQ(file.Store().LoadInt("Level", 0), 7) << "the stored value wins";
    EXPECT_EQ(file.Store().LoadInt("Coins", 0), 100);
    EXPECT_EQ(file.Store().LoadInt("Extra", 0), 1);
    EXPECT_EQ(file.Store().LoadInt("Fresh", 0), 3) << "a key the file lacked is the run's";
    EXPECT_EQ(file.Preferences().GetString("Language", ""), "it");
    // Values that lost to the stored ones are discarded, not left pending, so no later commit can
    // bring them back.
    EXPECT_FALSE(file.Store().HasUncommitted());
    // Once read, a key is the run's again.
    file.Store().SaveInt("Coins", 120);
    {
        SaveFile reader(path);
        EXPECT_EQ(reader.Store().LoadInt("Coins", 0), 120);
        EXPECT_EQ(reader.Store().LoadInt("Level", 0), 7);
        EXPECT_EQ(reader.Store().LoadInt("Extra", 0), 1);
        EXPECT_EQ(reader.Store().LoadInt("Fresh", 0), 3);
        EXPECT_EQ(reader.Preferences().GetString("Language", ""), "it");
    }
    EXPECT_EQ(capture.Count(Level::Warning), 1);
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

TEST(SaveFile, OpeningWaitsForALockReleasedSoonAfterTheStart) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    WriteProgress(path);
    const fs::path ready = dir / "ready";
    // Returns once the ready file exists, which the holder writes only after taking the lock. The
    // timing below therefore starts with the lock held.
    const pid_t holder = eng::test::StartAndAwait({SAVE_LOCK_HOLDER, path.string(), "500", ready.string()}, ready);
    ASSERT_GE(holder, 0) << "the lock holder did not take the lock";
    eng::log::Capture capture;
    const auto start = std::chrono::steady_clock::now();
    SaveFile file(path);
    const auto waited = std::chrono::steady_clock::now() - start;
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(file.IsOpen());
    // The holder sleeps 500 milliseconds from the moment it writes the ready file, and part of
    // that passes before the clock starts here. The bound of 300 leaves room for this delay.
    EXPECT_GE(waited, std::chrono::milliseconds(300)) << "the lock was held while the file opened";
    EXPECT_EQ(file.Store().LoadInt("Level", 0), 7);
    EXPECT_EQ(file.Preferences().GetString("Language", ""), "it");
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // line, so index 0 exists.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines()[0].text;
}

// File modes that refuse writes; the folder stays open to others so that the
// unprivileged user the test plays (where it runs as root) can reach it.
struct Modes {
    const char* name;
    fs::perms file;
    fs::perms folder;
};
constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// A folder needs the execute bits for files inside it to be reached. Without write permission no
// file can be created in it.
constexpr fs::perms kOpen = kReadable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kWritable = fs::perms::all;

TEST(SaveFile, ReadOnlySaveIsReadAndPlayGoesOnInMemoryWithOneWarning) {
    // A writable file in a read-only folder also refuses commits, since SQLite must create its
    // journal files beside the database.
    for (const Modes m : {Modes{"read-only file", kReadable, kWritable}, Modes{"read-only folder", kWritable, kOpen},
                          Modes{"both read-only", kReadable, kOpen}}) {
        SCOPED_TRACE(m.name);
        TempDir dir;
        const fs::path path = dir / "save.db";
        WriteProgress(path);
        const std::string original = ReadBytes(path);
        fs::permissions(path, m.file);
        fs::permissions(dir.Path(), m.folder);
        eng::log::Capture capture;
        {
            // Declared before the file, so the save is also closed as the unprivileged user. The
            // permissions are changed outside this scope, as only the owner or root may do that.
            eng::test::Unprivileged user;
            SaveFile file(path);
            EXPECT_FALSE(file.IsOpen());
            EXPECT_EQ(file.Store().LoadInt("Level", 0), 7);
            EXPECT_EQ(file.Store().LoadInt("Coins", 0), 100);
            EXPECT_EQ(file.Preferences().GetString("Language", ""), "it");
            file.Store().SaveInt("Level", 8);
            {
                eng::save::SaveBatch batch(file.Store());
                file.Store().SaveInt("Coins", 140);
            }
            file.Preferences().SetString("Language", "fr");
            EXPECT_FALSE(file.Preferences().Save());
            EXPECT_EQ(file.Store().LoadInt("Level", 0), 8);
            EXPECT_TRUE(file.Store().HasUncommitted());
        }
        // One warning covers the whole run: the single save, the batch and the failed Save above
        // add none of their own.
        EXPECT_EQ(capture.Count(Level::Warning), 1);
        EXPECT_TRUE(capture.Contains(Level::Warning, "cannot be written"));
        EXPECT_TRUE(capture.Contains(Level::Warning, "progress will not be saved"));
        EXPECT_EQ(capture.Count(Level::Error), 0) << capture.Texts(Level::Error)[0];
        fs::permissions(dir.Path(), kWritable);
        fs::permissions(path, kWritable);
        EXPECT_TRUE(ReadBytes(path) == original);
        EXPECT_TRUE(AsideFiles(dir.Path()).empty());
        for (const char* sidecar : {"-wal", "-shm"}) EXPECT_FALSE(fs::exists(path.string() + sidecar)) << "none left";
    }
}

TEST(SaveFile, ReadOnlySaveThatBecomesWritableTakesTheRunsProgress) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    WriteProgress(path);
    fs::permissions(path, kReadable);
    fs::permissions(dir.Path(), kWritable);
    eng::log::Capture capture;
    // Held by pointer so that the same open save outlives the first unprivileged scope, and can be
    // closed inside the second.
    std::unique_ptr<SaveFile> file;
    {
        eng::test::Unprivileged user;
        file = std::make_unique<SaveFile>(path);
        // The file was readable from the start, so 100 + 25 = 125 builds on the stored value. That
        // is why the run's value wins here, unlike in a file that could be read only late.
        file->Store().SaveInt("Coins", file->Store().LoadInt("Coins", 0) + 25);
        EXPECT_TRUE(file->Store().HasUncommitted());
    }
    fs::permissions(path, kWritable);
    {
        eng::test::Unprivileged user;
        EXPECT_TRUE(file->Store().Commit());
        file.reset();
    }
    SaveFile reopened(path);
    EXPECT_EQ(reopened.Store().LoadInt("Coins", 0), 125);
    EXPECT_EQ(reopened.Store().LoadInt("Level", 0), 7);
    EXPECT_EQ(capture.Count(Level::Warning), 1);
}

TEST(SaveFile, AnotherProgramsDatabaseIsLeftUntouchedAndPlayGoesOnInMemory) {
    // In order: a foreign table; a table named save with other columns; the exact layout under
    // another application_id; and the exact layout with a view added. The last two show that
    // matching columns alone do not make a file ours.
    const char* cases[] = {
        "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ada');",
        "CREATE TABLE save (id INTEGER); INSERT INTO save VALUES (1);",
        "PRAGMA application_id = 42; CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value "
        "NOT NULL);",
        "CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
        "INSERT INTO save VALUES ('Money', 'int', 5); CREATE VIEW rich AS SELECT * FROM save;",
    };
    for (const char* sql : cases) {
        SCOPED_TRACE(sql);
        TempDir dir;
        const fs::path path = dir / "save.db";
        Sql(path, sql);
        const std::string original = ReadBytes(path);
        eng::log::Capture capture;
        // The second run would behave differently if the first had marked, altered or moved the
        // file.
        for (int run = 0; run < 2; ++run) {
            SaveFile file(path);
            EXPECT_FALSE(file.IsOpen());
            // The last case stores Money as 5, yet the default comes back: rows of a file that is
            // not ours are not read.
            EXPECT_EQ(file.Store().LoadInt("Money", 0), 0);
            file.Store().SaveInt("Money", 30);
            EXPECT_FALSE(file.Store().Commit());
            EXPECT_EQ(file.Store().LoadInt("Money", 0), 30);
            file.Preferences().SetInt("Music", 0);
            EXPECT_FALSE(file.Preferences().Save());
        }
        EXPECT_EQ(capture.Count(Level::Warning), 2) << "one per run";
        EXPECT_TRUE(capture.Contains(Level::Warning, path.string() + " is not a save of this game"));
        EXPECT_TRUE(capture.Contains(Level::Warning, "left untouched"));
        EXPECT_EQ(capture.Count(Level::Error), 0);
        EXPECT_TRUE(ReadBytes(path) == original) << "not one byte changed";
        for (const char* sidecar : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(path.string() + sidecar));
        EXPECT_TRUE(AsideFiles(dir.Path()).empty()) << "not moved either";
    }
}

TEST(SaveFile, OlderSavesWithoutAMarkAreRecognisedByTheirTables) {
    TempDir dir;
    const fs::path path = dir / "save.db";
    // What this game wrote before it marked its files.
    Sql(path,
        "CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
        "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
        "INSERT INTO save VALUES ('Money', 'int', 70);");
    eng::log::Capture capture;
    {
        SaveFile file(path);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Store().LoadInt("Money", 0), 70);
        file.Store().SaveInt("Money", 75);
    }
    EXPECT_TRUE(capture.Lines().empty());
    SaveFile reopened(path);
    EXPECT_EQ(reopened.Store().LoadInt("Money", 0), 75);
}

TEST(SaveFile, PathFollowsTheDataFolderConventionUnlessSet) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Copied into a string because setenv may invalidate the pointer getenv returned. The optional
    // keeps an unset variable apart from an empty one, so each can be restored as it was.
    const std::optional<std::string> savedXdg = std::getenv("XDG_DATA_HOME")
                                                    ? std::optional<std::string>(std::getenv("XDG_DATA_HOME"))
                                                    : std::nullopt;
    const std::optional<std::string> savedHome =
        std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    for (const Case c :
         std::vector<Case>{{"/data", "/home/p", "/data/holearmy/save.db"},
                           {nullptr, "/home/p", "/home/p/.local/share/holearmy/save.db"},
                           {"relative/dir", "/home/p", "/home/p/.local/share/holearmy/save.db"},
                           {"", "/home/p", "/home/p/.local/share/holearmy/save.db"}}) {
        // A null xdg means the variable is unset. Unset, empty and relative values all fall back
        // to the folder under HOME; only an absolute path is used.
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(eng::save::DefaultSavePath(), fs::path(c.expected));
        EXPECT_EQ(eng::save::SavePath(), fs::path(c.expected));
    }
    TempDir dir;
    eng::save::SetSavePath(dir / "chosen.db");  // as the runner's --save does
    // A SaveFile made without a path takes the one set above, and opening it is enough to create
    // the file.
    EXPECT_EQ(SaveFile().Path(), dir / "chosen.db");
    EXPECT_TRUE(fs::exists(dir / "chosen.db"));
    // An empty path removes the override. The expected path below relies on the loop's last case,
    // which left HOME at /home/p and XDG_DATA_HOME empty, so the old environment is restored only
    // afterwards.
    eng::save::SetSavePath({});
    EXPECT_EQ(eng::save::SavePath(), fs::path("/home/p/.local/share/holearmy/save.db"));
    savedXdg ? setenv("XDG_DATA_HOME", savedXdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", savedHome->c_str(), 1) : unsetenv("HOME");
}

}  // namespace
