// A save file from arbitrary bytes: opened, read and written as the game
// does, then removed with whatever the store left beside it.
//
// With HA_FUZZ_WRITE_SEEDS=DIR it first writes seed files there: saves as
// this game writes them, older and damaged ones, and other programs' files.
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/log/log.h"
#include "engine/save/save_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Created on first use and kept for the whole process, so the inputs share one folder.
const fs::path& Folder() {
    // Removed at exit, with whatever the store left in it.
    static const eng::test::TempDir folder("holearmy-fuzz-save");
    return folder.Path();
}

// Runs the statements in order and stops at the first that fails; results are ignored. Writing
// seeds again into the same folder therefore adds no rows twice: CREATE TABLE fails on the
// existing table and the INSERT after it is not run.
void Sql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void WriteSeeds(const fs::path& dir) {
    fs::create_directories(dir);
    {
        // The block closes the file before the sidecars are removed below. The batch is declared
        // after the file, so it ends before the store it writes to goes away.
        eng::save::SaveFile file(dir / "game.db");
        eng::save::SaveBatch batch(file.Store());
        file.Store().SaveInt("Money", 500);
        file.Store().SaveInt("LevelIndex", 2);
        file.Store().SaveFloat("HoleSpeedLevel", 0.1f);
        // Negative zero compares equal to 0 and differs only in its sign bit; 0.1 and 0.3 beside
        // it have no exact binary form.
        file.Store().SaveFloat("HoleSizeLevel", -0.0f);
        file.Store().SaveFloat("CollectPhaseTimeLevel", 0.3f);
        file.Store().SaveInt("PlayerLevel", 4);
        file.Store().SaveBool("LoadTutorialPassed", true);
        file.Preferences().SetString("Language", "de");
        file.Preferences().Save();
    }
    const char* ours = "CREATE TABLE save (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);";
    // The value column has no declared type, so SQLite keeps the text 'x' under 'int' and the
    // two-byte blob under 'float' just as given: rows whose type and value disagree.
    Sql(dir / "older.db", (std::string(ours) + "INSERT INTO save VALUES ('Money', 'int', 70), ('Odd', 'int', "
                                               "'x'), ('Blob', 'float', x'00ff');")
                              .c_str());
    Sql(dir / "foreign.db", "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ada');");
    Sql(dir / "other-id.db", (std::string("PRAGMA application_id = 42;") + ours).c_str());
    Sql(dir / "rollback.db", (std::string("PRAGMA journal_mode=DELETE;") + ours +
                              "INSERT INTO save VALUES ('LevelIndex', 'int', 3);")
                                 .c_str());
    for (const char* sidecar : {"-wal", "-shm"})
        for (const char* name : {"game.db", "older.db", "foreign.db", "other-id.db", "rollback.db"}) {
            // With an error code, a sidecar that does not exist is passed over instead of
            // throwing.
            std::error_code ec;
            fs::remove(dir / (std::string(name) + sidecar), ec);
        }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::log::SetConsoleEnabled(false);
    if (const char* seeds = std::getenv("HA_FUZZ_WRITE_SEEDS")) WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path path = Folder() / "save.db";
    {
        // The stream closes at the end of this block, so the bytes are in the file before the
        // store opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        eng::save::SaveFile file(path, std::chrono::milliseconds(0));
        eng::save::ISaveStore& store = file.Store();
        const int money = store.LoadInt("Money", 0);
        store.LoadInt("LevelIndex", 1);
        store.LoadFloat("HoleSpeedLevel", 0.0f);
        store.LoadBool("LoadTutorialPassed", false);
        file.Preferences().GetString("Language", "en");
        {
            // The inner block ends the batch before the preferences are written.
            eng::save::SaveBatch batch(store);
            store.SaveInt("Money", money + 1);
            store.SaveFloat("HoleSizeLevel", 0.5f);
        }
        file.Preferences().SetInt("Music", 1);
        file.Preferences().Save();
    }
    std::error_code ec;
    // The folder is emptied for the next input, which could otherwise be read together with a
    // journal left by this one.
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
    return 0;
}
