#pragma once
// The save file: one SQLite database holding the game's progress (table
// "save") and the player's settings (table "preferences").
//
// Opening never fails: a file of ours that is not a readable store is moved
// aside (same name plus ".corrupt-YYYYMMDD-HHMMSS", UTC) with a warning and
// play starts from defaults; another program's database is left untouched
// (warning, memory only); a file that can be read but not written is read and
// play goes on in memory (one warning); a file or folder that cannot be
// opened is an error in the log, the stores then keep everything in memory
// and each commit tries the file again. Stored values the run could not read
// at the start are never overwritten (see KeyValueTable::TakeStored).

#include "engine/save/key_value_table.h"
#include "engine/save/table_stores.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace eng::save {

// $XDG_DATA_HOME/holearmy/save.db, else ~/.local/share/holearmy/save.db.
std::filesystem::path DefaultSavePath();

// The path a SaveFile opens when given none: the one set here (the runner's
// --save), else DefaultSavePath(). An empty path restores the default.
void SetSavePath(std::filesystem::path path);
std::filesystem::path SavePath();

class SaveFile {
  public:
    // How long opening waits for a lock another program holds on the file.
    static constexpr std::chrono::milliseconds kDefaultStartWait{3000};

    explicit SaveFile(std::filesystem::path path = SavePath(),
                      std::chrono::milliseconds startWait = kDefaultStartWait);
    // Commits what is still pending, then closes. The stores die with the file.
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    ISaveStore& Store() { return store_; }
    IPreferences& Preferences() { return preferences_; }

    const std::filesystem::path& Path() const;
    // True while the file is open for writing; false means memory only for now.
    bool IsOpen() const;

  private:
    class Database;
    class Backend;

    std::unique_ptr<Database> database_;
    std::unique_ptr<Backend> saveBackend_;
    std::unique_ptr<Backend> preferencesBackend_;
    KeyValueTable saveTable_;
    KeyValueTable preferencesTable_;
    TableSaveStore store_;
    TablePreferences preferences_;
};

}  // namespace eng::save
