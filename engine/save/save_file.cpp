#include "engine/save/save_file.h"

#include "engine/log/log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <system_error>

namespace fs = std::filesystem;

namespace eng::save {
namespace {

// Every statement is a fixed text; keys and values only ever travel as bound parameters.
struct TableSql {
    const char* name;
    const char* create;
    const char* select;
    const char* upsert;
    const char* remove;
    const char* clear;
};

constexpr TableSql kSaveTable{
    "save",
    "CREATE TABLE IF NOT EXISTS save (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL)",
    "SELECT key, type, value FROM save",
    "INSERT INTO save (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM save WHERE key = ?1",
    "DELETE FROM save",
};

constexpr TableSql kPreferencesTable{
    "preferences",
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT "
    "NULL)",
    "SELECT key, type, value FROM preferences",
    "INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM preferences WHERE key = ?1",
    "DELETE FROM preferences",
};

constexpr const TableSql* kTables[] = {&kSaveTable, &kPreferencesTable};

bool IsDamage(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return rc_ == SQLITE_OK; }
    int Code() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        rc_ = sqlite3_step(stmt_);
        return rc_;
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

}  // namespace

fs::path DefaultSavePath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (home != nullptr && *home != '\0') {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = ".";
    }
    return base / "holearmy" / "save.db";
}

namespace {
fs::path& SavePathSetting() {
    static fs::path path;
    return path;
}
}  // namespace

void SetSavePath(fs::path path) {
    SavePathSetting() = std::move(path);
}

fs::path SavePath() {
    return SavePathSetting().empty() ? DefaultSavePath() : SavePathSetting();
}

// ---------------------------------------------------------------------------

class SaveFile::Database {
  public:
    explicit Database(fs::path path) : path_(std::move(path)) {}
    ~Database() { Close(); }

    // Opens (and validates) the file unless it is open; logs and returns false when it cannot.
    bool Open();
    bool IsOpen() const { return db_ != nullptr; }
    bool Write(const TableSql& table, const PendingChanges& pending);
    const fs::path& Path() const { return path_; }

    // Runs after every successful open with the rows just read, table by table.
    std::function<void(const Rows& save, const Rows& preferences)> onOpened;

  private:
    enum class Outcome { Open, Damaged, Failed };

    Outcome TryOpen(std::string& reason);
    Outcome ReadTable(const TableSql& table, Rows& rows, std::string& reason);
    bool MoveAside(const std::string& reason);
    bool Exec(const char* sql);
    std::string LastError() const { return db_ ? sqlite3_errmsg(db_) : "cannot open"; }
    void Close();

    fs::path path_;
    sqlite3* db_ = nullptr;
    Rows loaded_[2];
};

void SaveFile::Database::Close() {
    if (db_ == nullptr) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SaveFile::Database::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SaveFile::Database::Outcome SaveFile::Database::TryOpen(std::string& reason) {
    std::error_code ec;
    const fs::path parent = path_.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            reason = fmt::format("cannot create the folder {}: {}", parent.string(), ec.message());
            return Outcome::Failed;
        }
    }
    if (fs::exists(path_, ec) && !fs::is_regular_file(path_, ec)) {
        reason = "it exists but is not a regular file";
        return Outcome::Failed;
    }
    const int openCode = sqlite3_open_v2(
        path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (openCode != SQLITE_OK) {
        reason = fmt::format("cannot open it: {}", LastError());
        return Outcome::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 200);

    // Reads every page, so a damaged file shows now and not at the first commit.
    {
        Statement check(db_, "PRAGMA quick_check");
        const int rc = check.Ok() ? check.Step() : check.Code();
        if (rc != SQLITE_ROW) {
            reason = LastError();
            return IsDamage(rc) ? Outcome::Damaged : Outcome::Failed;
        }
        const std::string_view verdict = ColumnText(check.Get(), 0);
        if (verdict != "ok") {
            reason = fmt::format("integrity check: {}", verdict);
            return Outcome::Damaged;
        }
    }
    // Read before anything is changed, so a file that is not ours is moved aside untouched.
    for (int i = 0; i < 2; ++i) {
        loaded_[i].clear();
        Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        if (!exists.Ok()) {
            reason = LastError();
            return IsDamage(exists.Code()) ? Outcome::Damaged : Outcome::Failed;
        }
        sqlite3_bind_text(exists.Get(), 1, kTables[i]->name, -1, SQLITE_STATIC);
        const int rc = exists.Step();
        if (rc == SQLITE_DONE) continue;
        if (rc != SQLITE_ROW) {
            reason = LastError();
            return IsDamage(rc) ? Outcome::Damaged : Outcome::Failed;
        }
        const Outcome read = ReadTable(*kTables[i], loaded_[i], reason);
        if (read != Outcome::Open) return read;
    }
    // Write-ahead log with a sync per commit: a commit is one append and one
    // fsync, a crash at any point leaves the last complete commit.
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        const int rc = mode.Ok() ? mode.Step() : mode.Code();
        if (rc != SQLITE_ROW) {
            reason = fmt::format("cannot set the journal: {}", LastError());
            return IsDamage(rc) ? Outcome::Damaged : Outcome::Failed;
        }
        if (ColumnText(mode.Get(), 0) != "wal")
            log::Warning("save file {}: write-ahead log unavailable, using journal mode {}", path_.string(),
                         ColumnText(mode.Get(), 0));
    }
    if (!Exec("PRAGMA synchronous=FULL")) {
        reason = fmt::format("cannot set synchronous writes: {}", LastError());
        return Outcome::Failed;
    }
    for (const TableSql* table : kTables) {
        if (sqlite3_exec(db_, table->create, nullptr, nullptr, nullptr) != SQLITE_OK) {
            const int rc = sqlite3_extended_errcode(db_);
            reason = fmt::format("cannot create table {}: {}", table->name, LastError());
            return IsDamage(rc) ? Outcome::Damaged : Outcome::Failed;
        }
    }
    return Outcome::Open;
}

SaveFile::Database::Outcome SaveFile::Database::ReadTable(const TableSql& table, Rows& rows,
                                                          std::string& reason) {
    Statement select(db_, table.select);
    if (!select.Ok()) {
        // The table is there but not with our columns: not one of our files.
        const int rc = select.Code();
        reason = fmt::format("table {} is not readable: {}", table.name, LastError());
        return (IsDamage(rc) || (rc & 0xFF) == SQLITE_ERROR) ? Outcome::Damaged : Outcome::Failed;
    }
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        sqlite3_stmt* s = select.Get();
        const std::string key(ColumnText(s, 0));
        const std::string_view type = ColumnText(s, 1);
        const int column = sqlite3_column_type(s, 2);
        const sqlite3_int64 number = sqlite3_column_int64(s, 2);
        std::optional<Value> value;
        if (type == "int" && column == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            value = static_cast<int>(number);
        } else if (type == "float" && column == SQLITE_INTEGER && number >= 0 && number <= UINT32_MAX) {
            value = std::bit_cast<float>(static_cast<uint32_t>(number));
        } else if (type == "bool" && column == SQLITE_INTEGER && (number == 0 || number == 1)) {
            value = number == 1;
        } else if (type == "string" && column == SQLITE_TEXT) {
            value = std::string(ColumnText(s, 2));
        }
        if (!value) {
            log::Warning(
                "save file {}: table {}, key \"{}\": type \"{}\" with value \"{}\" is not readable; ignored",
                path_.string(), table.name, key, type, ColumnText(s, 2));
            continue;
        }
        rows.insert_or_assign(key, std::move(*value));
    }
    if (rc != SQLITE_DONE) {
        reason = fmt::format("table {} is not readable: {}", table.name, LastError());
        return IsDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    return Outcome::Open;
}

bool SaveFile::Database::MoveAside(const std::string& reason) {
    const std::string base = path_.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    // Never overwrite an earlier copy, not even one from the same second.
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = fmt::format("{}-{}", base, n);
    fs::rename(path_, target, ec);
    if (ec) {
        log::Error(
            "save file {} is not a readable store ({}) and cannot be moved aside: {}; progress is kept in "
            "memory",
            path_.string(), reason, ec.message());
        return false;
    }
    // A stale log beside a fresh file would be replayed into it.
    for (const char* sidecar : kSidecars) {
        const std::string from = path_.string() + sidecar;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, target + sidecar, ec);
        if (ec) fs::remove(from, ec);
    }
    log::Warning("save file {} is not a readable store ({}); moved it to {} and starting from defaults",
                 path_.string(), reason, target);
    return true;
}

bool SaveFile::Database::Open() {
    if (db_ != nullptr) return true;
    std::string reason;
    Outcome outcome = TryOpen(reason);
    if (outcome == Outcome::Damaged) {
        Close();
        if (!MoveAside(reason)) return false;
        outcome = TryOpen(reason);
    }
    if (outcome != Outcome::Open) {
        Close();
        log::Error("save file {}: {}; progress is kept in memory and written once the file can be written",
                   path_.string(), reason);
        return false;
    }
    if (onOpened) onOpened(loaded_[0], loaded_[1]);
    loaded_[0].clear();
    loaded_[1].clear();
    return true;
}

bool SaveFile::Database::Write(const TableSql& table, const PendingChanges& pending) {
    if (!Open()) return false;
    auto fail = [&](const char* step) {
        const std::string error = LastError();
        if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
        log::Error(
            "save file {}: commit to table {} failed at {}: {}; keeping the values in memory and retrying "
            "at the next commit",
            path_.string(), table.name, step, error);
        return false;
    };
    if (!Exec("BEGIN IMMEDIATE")) return fail("begin");
    if (pending.clearAll && !Exec(table.clear)) return fail("delete all");
    if (!pending.changes.empty()) {
        Statement upsert(db_, table.upsert);
        Statement remove(db_, table.remove);
        if (!upsert.Ok() || !remove.Ok()) return fail("prepare");
        for (const auto& [key, value] : pending.changes) {
            Statement& statement = value ? upsert : remove;
            sqlite3_stmt* s = statement.Get();
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (value) {
                const std::string_view type = ValueTypeName(TypeOf(*value));
                sqlite3_bind_text(s, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
                if (const int* i = std::get_if<int>(&*value)) {
                    sqlite3_bind_int64(s, 3, *i);
                } else if (const float* f = std::get_if<float>(&*value)) {
                    // The bit pattern: every float, -0 and NaN payloads included, comes back exact.
                    sqlite3_bind_int64(s, 3, std::bit_cast<uint32_t>(*f));
                } else if (const bool* b = std::get_if<bool>(&*value)) {
                    sqlite3_bind_int64(s, 3, *b ? 1 : 0);
                } else {
                    const std::string& text = std::get<std::string>(*value);
                    sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
                }
            }
            if (statement.Step() != SQLITE_DONE) return fail("write");
        }
    }
    if (!Exec("COMMIT")) return fail("commit");
    return true;
}

// ---------------------------------------------------------------------------

class SaveFile::Backend : public ITableBackend {
  public:
    Backend(Database& database, const TableSql& table) : database_(&database), table_(&table) {}
    bool Write(const PendingChanges& pending) override { return database_->Write(*table_, pending); }

  private:
    Database* database_;
    const TableSql* table_;
};

SaveFile::SaveFile(fs::path path)
    : database_(std::make_unique<Database>(std::move(path))),
      saveBackend_(std::make_unique<Backend>(*database_, kSaveTable)),
      preferencesBackend_(std::make_unique<Backend>(*database_, kPreferencesTable)),
      saveTable_(fmt::format("save file {} [save]", database_->Path().string()), *saveBackend_),
      preferencesTable_(fmt::format("save file {} [preferences]", database_->Path().string()),
                        *preferencesBackend_),
      store_(saveTable_),
      preferences_(preferencesTable_) {
    database_->onOpened = [this](const Rows& save, const Rows& preferences) {
        saveTable_.MergeLate(save);
        preferencesTable_.MergeLate(preferences);
    };
    database_->Open();
}

SaveFile::~SaveFile() {
    saveTable_.Flush();
    preferencesTable_.Flush();
}

const fs::path& SaveFile::Path() const {
    return database_->Path();
}
bool SaveFile::IsOpen() const {
    return database_->IsOpen();
}

}  // namespace eng::save
