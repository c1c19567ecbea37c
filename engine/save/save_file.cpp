/*
 * Stores two key-value tables, the save and the preferences, in one SQLite file over a single
 * connection that both backends share. The constructor opens the file at once: the schema is
 * checked with reads only, then the pages, then the rows go to the in-memory tables through
 * onRead, and only after that is the file set up for writing. A file that cannot be written leaves
 * the run working in memory, and a later flush tries to open it again, except where it belongs to
 * another program. A damaged file is moved aside for a new one.
 */
#include "engine/save/save_file.h"

#include "engine/log/log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace eng::save {
namespace {

// Every statement is a fixed text; keys and values only ever travel as bound parameters.
struct TableSql {
    // The parameters are bound by number: ?1 is the key in both upsert and remove, ?2 the type
    // name and ?3 the value. ReadTable takes the columns of select by position, so a changed
    // statement has to keep that order.
    const char* name;
    const char* create;
    const char* select;
    const char* upsert;
    const char* remove;
    const char* clear;
};

// The value column has no declared type, so SQLite stores an integer as an integer and text as
// text; ReadTable relies on that when it checks the storage class against the type name.
// CheckColumns expects these columns in this order.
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

// The order is shared by ourTables, loaded_ and the two arguments of onRead: index 0 is the save,
// index 1 the preferences.
constexpr const TableSql* kTables[] = {&kSaveTable, &kPreferencesTable};

bool IsDamage(int rc) {
    // An extended code keeps the primary code in its low byte: 267 (11 + 256) gives 11,
    // SQLITE_CORRUPT.
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Speaks for the prepare only until the first Step(), which overwrites rc_ with SQLITE_ROW or
    // SQLITE_DONE; test it before stepping.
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
    // The view points into SQLite's own buffer and ends with the next step, reset or finalize of
    // the statement, so callers copy what they keep. A NULL column gives an empty view.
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

// Marks files made by this game ("HAsv"); older ones are recognised by their tables.
constexpr sqlite3_int64 kApplicationId = 0x48417376;
constexpr const char* kSetApplicationId = "PRAGMA application_id = 1212248950";
static_assert(kApplicationId == 1212248950);

// An SQLite file URI for an absolute path: anything but unreserved characters
// and slashes percent-encoded.
std::string FileUri(const fs::path& path) {
    // For example "/a b?c" becomes "file:/a%20b%3Fc". Left as it is, the question mark would start
    // the URI's parameters and cut the path short.
    std::string uri = "file:";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += fmt::format("%{:02X}", byte);
        }
    }
    return uri;
}

// How long a commit waits for a lock held elsewhere before it gives up for now.
constexpr std::chrono::milliseconds kCommitWait{200};

// Text from a file, quoted, with quotes, backslashes and bytes outside
// printable ASCII escaped.
std::string Quoted(std::string_view text) {
    // A line break becomes \x0a and a two-byte UTF-8 letter becomes two escapes, so the result is
    // one line of plain ASCII whatever the file holds.
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += fmt::format("\\x{:02x}", byte);
        }
    }
    out += '"';
    return out;
}

}  // namespace

fs::path DefaultSavePath() {
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored, as is an empty one. With HOME=/home/u and no usable
    // XDG_DATA_HOME the base is /home/u/.local/share; with neither, it is the working directory.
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
// A static inside the function is built at the first call, so the path can be set even while other
// globals are being built. Empty means that SavePath falls back to the default.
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
    // Opens nothing: onRead has to be set before the first Open(), or the rows read there reach
    // nobody.
    Database(fs::path path, std::chrono::milliseconds startWait)
        : path_(std::move(path)), startWait_(startWait) {}
    ~Database() { Close(); }

    // Opens (and validates) the file for writing unless it is open; logs and
    // returns false when it cannot. The first call waits up to the start wait
    // for a lock another program holds, so that the stored values are read
    // before the game reads its own.
    bool Open();
    bool IsOpen() const { return db_ != nullptr; }
    bool Write(const TableSql& table, const PendingChanges& pending);
    const fs::path& Path() const { return path_; }

    // Runs once, the first time the file's rows could be read, table by table.
    std::function<void(const Rows& save, const Rows& preferences)> onRead;

  private:
    // Unwritable: it cannot be written now (read-only file or folder); its
    // rows were read where they could be. Foreign: another program's
    // database, never touched.
    enum class Outcome { Open, Unwritable, Foreign, Damaged, Failed };

    // TryOpen and the steps below it return Open for success and fill reason otherwise. They do
    // not close db_ on failure; Open() does that.
    Outcome TryOpen(std::string& reason);
    Outcome CheckSchema(std::string& reason);
    Outcome CheckColumns(const TableSql& table, std::string& reason);
    Outcome ReadTable(const TableSql& table, Rows& rows, std::string& reason);
    Outcome SetUpForWriting(std::string& reason);
    // Damaged, Failed or Unwritable for an error of SQLite's.
    Outcome ErrorOutcome(int rc) const;
    bool MoveAside(const std::string& reason);
    bool Exec(const char* sql);
    std::string LastError() const { return db_ ? sqlite3_errmsg(db_) : "cannot open"; }
    void Close();

    fs::path path_;
    std::chrono::milliseconds startWait_;
    sqlite3* db_ = nullptr;
    Rows loaded_[2];
    bool started_ = false;    // the first open was tried
    bool rowsRead_ = false;   // the file's rows are in memory
    bool foreign_ = false;    // another program's file: left alone for the run
    bool unwritableWarned_ = false;
    bool marked_ = false;     // the file carries our application id
    std::string unwritableReason_;  // set while the file is opened for reading only
};

void SaveFile::Database::Close() {
    if (db_ == nullptr) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SaveFile::Database::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SaveFile::Database::Outcome SaveFile::Database::ErrorOutcome(int rc) const {
    // Damage is the outcome that gets the file moved aside, so it is kept to these two codes.
    // Other errors, such as SQLITE_BUSY from a lock, end as Failed and the file stays where it is.
    if (IsDamage(rc)) return Outcome::Damaged;
    const int primary = rc & 0xFF;
    // A lock is worth retrying at the next commit; a file or folder that
    // refuses writes is a state the player should hear of once.
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
        primary == SQLITE_AUTH)
        return Outcome::Unwritable;
    return Outcome::Failed;
}

SaveFile::Database::Outcome SaveFile::Database::CheckColumns(const TableSql& table, std::string& reason) {
    Statement columns(db_, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid");
    if (!columns.Ok()) {
        reason = LastError();
        return ErrorOutcome(columns.Code());
    }
    sqlite3_bind_text(columns.Get(), 1, table.name, -1, SQLITE_STATIC);
    std::string found;
    bool keyIsPrimary = false;
    int rc;
    while ((rc = columns.Step()) == SQLITE_ROW) {
        const std::string_view name = ColumnText(columns.Get(), 0);
        if (!found.empty()) found += ", ";
        found += name;
        if (name == "key") keyIsPrimary = sqlite3_column_int(columns.Get(), 1) == 1;
    }
    if (rc != SQLITE_DONE) {
        reason = LastError();
        return ErrorOutcome(rc);
    }
    // An exact match: an extra, missing or reordered column fails as well, for example "key,
    // value, type".
    if (found != "key, type, value" || !keyIsPrimary) {
        reason = fmt::format("table {} has the columns {}, not key, type, value", table.name, Quoted(found));
        return Outcome::Damaged;
    }
    return Outcome::Open;
}

SaveFile::Database::Outcome SaveFile::Database::CheckSchema(std::string& reason) {
    // Older saves carry no application id, so a file is ours by its schema:
    // nothing but our tables (and their primary-key indexes), with our columns.
    sqlite3_int64 applicationId = 0;
    {
        Statement id(db_, "PRAGMA application_id");
        const int rc = id.Ok() ? id.Step() : id.Code();
        if (rc != SQLITE_ROW) {
            reason = LastError();
            return ErrorOutcome(rc);
        }
        applicationId = sqlite3_column_int64(id.Get(), 0);
    }
    marked_ = applicationId == kApplicationId;
    // 0 is what a file has when no program set an id, so it settles nothing yet and the tables
    // decide.
    if (applicationId != 0 && applicationId != kApplicationId) {
        reason = fmt::format("its application id is {}, not this game's", applicationId);
        return Outcome::Foreign;
    }
    std::vector<std::string> others;
    bool ourTables[2] = {false, false};
    {
        Statement objects(db_, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
        if (!objects.Ok()) {
            reason = LastError();
            return ErrorOutcome(objects.Code());
        }
        int rc;
        while ((rc = objects.Step()) == SQLITE_ROW) {
            const std::string_view type = ColumnText(objects.Get(), 0);
            const std::string_view name = ColumnText(objects.Get(), 1);
            const std::string_view table = ColumnText(objects.Get(), 2);
            bool ours = false;
            for (int i = 0; i < 2; ++i) {
                if (type == "table" && name == kTables[i]->name) {
                    ourTables[i] = true;
                    ours = true;
                }
                // SQLite makes this index itself for the text primary key, for example
                // sqlite_autoindex_save_1, so it has to count as ours.
                if (type == "index" && table == kTables[i]->name &&
                    name == fmt::format("sqlite_autoindex_{}_1", kTables[i]->name))
                    ours = true;
            }
            if (!ours) others.push_back(fmt::format("{} {}", type, Quoted(name)));
        }
        if (rc != SQLITE_DONE) {
            reason = LastError();
            return ErrorOutcome(rc);
        }
    }
    // With our id set, further tables or indexes are tolerated; without it a single unknown object
    // makes the file foreign. A new, empty file has no objects and passes.
    if (applicationId == 0 && !others.empty()) {
        std::string list;
        for (const std::string& other : others) list += (list.empty() ? "" : ", ") + other;
        reason = fmt::format("it holds {}", list);
        return Outcome::Foreign;
    }
    for (int i = 0; i < 2; ++i) {
        // A missing table is no error: TryOpen reads no rows for it and SetUpForWriting creates
        // it.
        if (!ourTables[i]) continue;
        const Outcome columns = CheckColumns(*kTables[i], reason);
        // Our table names over other columns, with no id of ours: someone else's file.
        if (columns == Outcome::Damaged && applicationId == 0) return Outcome::Foreign;
        if (columns != Outcome::Open) return columns;
    }
    return Outcome::Open;
}

SaveFile::Database::Outcome SaveFile::Database::SetUpForWriting(std::string& reason) {
    // unwritableReason_ covers a file opened read-only on purpose; sqlite3_db_readonly also
    // catches a read-write open that SQLite turned into a read-only one.
    if (!unwritableReason_.empty() || sqlite3_db_readonly(db_, "main") == 1) {
        reason = unwritableReason_.empty() ? "the file is read-only" : unwritableReason_;
        return Outcome::Unwritable;
    }
    // Write-ahead log with a sync per commit: a commit is one append and one
    // fsync, a crash at any point leaves the last complete commit.
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        const int rc = mode.Ok() ? mode.Step() : mode.Code();
        if (rc != SQLITE_ROW) {
            reason = fmt::format("cannot set the journal: {}", LastError());
            return ErrorOutcome(rc);
        }
        if (ColumnText(mode.Get(), 0) != "wal")
            log::Warning("save file {}: write-ahead log unavailable, using journal mode {}", path_.string(),
                         Quoted(ColumnText(mode.Get(), 0)));
    }
    // This setting belongs to the connection and not to the file, so it is made again at each
    // open.
    if (!Exec("PRAGMA synchronous=FULL")) {
        reason = fmt::format("cannot set synchronous writes: {}", LastError());
        return ErrorOutcome(sqlite3_extended_errcode(db_));
    }
    for (const TableSql* table : kTables) {
        if (!Exec(table->create)) {
            reason = fmt::format("cannot create table {}: {}", table->name, LastError());
            return ErrorOutcome(sqlite3_extended_errcode(db_));
        }
    }
    // A run that stops before this line leaves our tables with id 0, which CheckSchema still
    // accepts, and the next open sets the mark.
    if (!marked_ && !Exec(kSetApplicationId)) {
        reason = fmt::format("cannot mark the file as this game's: {}", LastError());
        return ErrorOutcome(sqlite3_extended_errcode(db_));
    }
    return Outcome::Open;
}

// Runs the whole opening once and stops at the first step that fails. A failure may leave db_ set,
// even one from sqlite3_open_v2 itself, so the caller must call Close().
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
    const bool exists = fs::exists(path_, ec);
    if (exists && !fs::is_regular_file(path_, ec)) {
        reason = "it exists but is not a regular file";
        return Outcome::Failed;
    }
    // Where nothing may be written, the file is only read, and so that no
    // sidecar file is left behind either, read as immutable unless a log of
    // commits lies beside it (which only a normal read-only open replays).
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const bool folderWritable = faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
    const bool fileWritable = !exists || faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0;
    int openCode;
    if (!exists && !folderWritable) {
        reason = fmt::format("the folder {} is read-only", folder);
        return Outcome::Unwritable;
    } else if (!folderWritable || !fileWritable) {
        unwritableReason_ = fileWritable ? fmt::format("the folder {} is read-only", folder) : "the file is read-only";
        // For a missing log file_size returns the largest value, which is above 0, so it is the
        // test of ec that turns that case down. An empty log holds no commits and counts as none.
        const bool walBeside = fs::file_size(path_.string() + "-wal", ec) > 0 && !ec;
        if (walBeside) {
            openCode = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        } else {
            const std::string uri = FileUri(fs::absolute(path_, ec)) + "?immutable=1";
            openCode = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        }
    } else {
        // Drops the reason of an earlier read-only attempt, which would otherwise make
        // SetUpForWriting refuse a file that has become writable.
        unwritableReason_.clear();
        openCode = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    }
    if (openCode != SQLITE_OK) {
        reason = fmt::format("cannot open it: {}", LastError());
        return Outcome::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    const bool first = !started_;
    sqlite3_busy_timeout(db_, static_cast<int>(first ? startWait_.count() : kCommitWait.count()));

    // Nothing but reads until the file is known to be ours.
    Outcome outcome = CheckSchema(reason);
    if (outcome != Outcome::Open) return outcome;
    // Reads every page, so a damaged file shows now and not at the first commit.
    {
        Statement check(db_, "PRAGMA quick_check");
        const int rc = check.Ok() ? check.Step() : check.Code();
        if (rc != SQLITE_ROW) {
            reason = LastError();
            return ErrorOutcome(rc);
        }
        const std::string_view verdict = ColumnText(check.Get(), 0);
        if (verdict != "ok") {
            reason = fmt::format("integrity check: {}", Quoted(verdict));
            return Outcome::Damaged;
        }
    }
    // Rows are taken from the file once per run. A later opening skips this, since memory already
    // holds them and may be newer than the file.
    if (!rowsRead_) {
        for (int i = 0; i < 2; ++i) {
            // A previous attempt may have failed halfway and left rows here.
            loaded_[i].clear();
            Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
            if (!exists.Ok()) {
                reason = LastError();
                return ErrorOutcome(exists.Code());
            }
            sqlite3_bind_text(exists.Get(), 1, kTables[i]->name, -1, SQLITE_STATIC);
            const int rc = exists.Step();
            if (rc == SQLITE_DONE) continue;
            if (rc != SQLITE_ROW) {
                reason = LastError();
                return ErrorOutcome(rc);
            }
            const Outcome read = ReadTable(*kTables[i], loaded_[i], reason);
            if (read != Outcome::Open) return read;
        }
        rowsRead_ = true;
        if (onRead) onRead(loaded_[0], loaded_[1]);
        loaded_[0].clear();
        loaded_[1].clear();
    }
    // Comes after the rows are handed over, so a file that can only be read still gives its values
    // to the run.
    outcome = SetUpForWriting(reason);
    if (outcome != Outcome::Open) return outcome;
    sqlite3_busy_timeout(db_, static_cast<int>(kCommitWait.count()));
    return Outcome::Open;
}

SaveFile::Database::Outcome SaveFile::Database::ReadTable(const TableSql& table, Rows& rows,
                                                          std::string& reason) {
    Statement select(db_, table.select);
    if (!select.Ok()) {
        reason = fmt::format("table {} is not readable: {}", table.name, LastError());
        return ErrorOutcome(select.Code());
    }
    int rc;
    while ((rc = select.Step()) == SQLITE_ROW) {
        sqlite3_stmt* s = select.Get();
        const std::string key(ColumnText(s, 0));
        const std::string_view type = ColumnText(s, 1);
        // Taken before any text conversion of the column, after which SQLite leaves the reported
        // type undefined.
        const int column = sqlite3_column_type(s, 2);
        const sqlite3_int64 number = sqlite3_column_int64(s, 2);
        std::optional<Value> value;
        // The type name and the storage class must agree and the number must be in range: an int
        // of 3000000000 is refused instead of being cut down to 32 bits.
        if (type == "int" && column == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            value = static_cast<int>(number);
        } else if (type == "float" && column == SQLITE_INTEGER && number >= 0 && number <= UINT32_MAX) {
            // The stored number is the float's bit pattern, as Write binds it: 1065353216 is
            // 0x3F800000, which gives back 1.0f.
            value = std::bit_cast<float>(static_cast<uint32_t>(number));
        } else if (type == "bool" && column == SQLITE_INTEGER && (number == 0 || number == 1)) {
            value = number == 1;
        } else if (type == "string" && column == SQLITE_TEXT) {
            value = std::string(ColumnText(s, 2));
        }
        if (!value) {
            // Bytes from the file: escaped, so the log line stays one readable line.
            log::Warning("save file {}: table {}, key {}: type {} with value {} is not readable; ignored",
                         path_.string(), table.name, Quoted(key), Quoted(type), Quoted(ColumnText(s, 2)));
            // One unreadable row costs that key alone; the rest of the table is still loaded.
            continue;
        }
        rows.insert_or_assign(key, std::move(*value));
    }
    if (rc != SQLITE_DONE) {
        reason = fmt::format("table {} is not readable: {}", table.name, LastError());
        return ErrorOutcome(rc);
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
    // The database goes first: if this fails nothing has been moved, and the sidecars still lie
    // beside the file they belong to.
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
        // Deleting is the fallback when the rename fails, since the log must not stay under the
        // live name.
        if (ec) fs::remove(from, ec);
    }
    log::Warning("save file {} is not a readable store ({}); moved it to {} and starting from defaults",
                 path_.string(), reason, target);
    return true;
}

bool SaveFile::Database::Open() {
    if (db_ != nullptr) return true;
    if (foreign_) return false;
    std::string reason;
    Outcome outcome = TryOpen(reason);
    if (outcome == Outcome::Damaged) {
        // The handle must be gone before the file is renamed, or SQLite would go on working with
        // the moved file.
        Close();
        if (!MoveAside(reason)) {
            started_ = true;
            return false;
        }
        // Tried once more on the now free path, where SQLite creates a new file. If this too
        // reports damage, it is treated like Failed below and nothing else is moved.
        outcome = TryOpen(reason);
    }
    started_ = true;
    switch (outcome) {
        case Outcome::Open:
            unwritableWarned_ = false;
            return true;
        case Outcome::Foreign:
            Close();
            // Open() refuses at once from here on, so no later commit tries the file again.
            foreign_ = true;
            log::Warning(
                "save file {} is not a save of this game ({}); it is left untouched, and this run's progress "
                "is kept in memory only and not saved",
                path_.string(), reason);
            return false;
        case Outcome::Unwritable:
            Close();
            // Each flush with pending changes comes here again while the file stays unwritable;
            // the flag keeps that to one log line.
            if (!unwritableWarned_) {
                unwritableWarned_ = true;
                log::Warning(
                    "save file {} cannot be written ({}); play goes on in memory and progress will not be saved "
                    "until it can be",
                    path_.string(), reason);
            }
            return false;
        case Outcome::Damaged:
        case Outcome::Failed:
            break;
    }
    Close();
    log::Error("save file {}: {}; progress is kept in memory and written once the file can be written",
               path_.string(), reason);
    return false;
}

bool SaveFile::Database::Write(const TableSql& table, const PendingChanges& pending) {
    if (!Open()) return false;
    auto fail = [&](const char* step) {
        // Copied before ROLLBACK, which would replace the connection's error message.
        const std::string error = LastError();
        // Autocommit is off only inside a transaction; a failed BEGIN has started none, and some
        // errors make SQLite roll back by itself.
        if (sqlite3_get_autocommit(db_) == 0) Exec("ROLLBACK");
        log::Error(
            "save file {}: commit to table {} failed at {}: {}; keeping the values in memory and retrying "
            "at the next commit",
            path_.string(), table.name, step, error);
        return false;
    };
    // IMMEDIATE takes the write lock here, so a lock held elsewhere shows at this step, after the
    // busy wait, and not in the middle of the batch.
    if (!Exec("BEGIN IMMEDIATE")) return fail("begin");
    if (pending.clearAll && !Exec(table.clear)) return fail("delete all");
    if (!pending.changes.empty()) {
        Statement upsert(db_, table.upsert);
        Statement remove(db_, table.remove);
        if (!upsert.Ok() || !remove.Ok()) return fail("prepare");
        for (const auto& [key, value] : pending.changes) {
            Statement& statement = value ? upsert : remove;
            sqlite3_stmt* s = statement.Get();
            // A statement that has been stepped refuses new bindings until it is reset, and a
            // reset alone keeps the old bindings.
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            // SQLITE_STATIC makes no copy: the bytes belong to pending, or to a literal for the
            // type name, and outlive the step below.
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
    // Until this succeeds nothing is durable; on false, KeyValueTable::Flush keeps the changes and
    // sends the whole batch again next time.
    if (!Exec("COMMIT")) return fail("commit");
    return true;
}

// ---------------------------------------------------------------------------

class SaveFile::Backend : public ITableBackend {
  public:
    // Both backends point at the same Database, so a flush of either table can open the file and
    // deliver the rows of both.
    Backend(Database& database, const TableSql& table) : database_(&database), table_(&table) {}
    bool Ready() override { return database_->Open(); }
    bool Write(const PendingChanges& pending) override { return database_->Write(*table_, pending); }

  private:
    Database* database_;
    const TableSql* table_;
};

SaveFile::SaveFile(fs::path path, std::chrono::milliseconds startWait)
    : database_(std::make_unique<Database>(std::move(path), startWait)),
      saveBackend_(std::make_unique<Backend>(*database_, kSaveTable)),
      preferencesBackend_(std::make_unique<Backend>(*database_, kPreferencesTable)),
      saveTable_(fmt::format("save file {} [save]", database_->Path().string()), *saveBackend_),
      preferencesTable_(fmt::format("save file {} [preferences]", database_->Path().string()),
                        *preferencesBackend_),
      store_(saveTable_),
      preferences_(preferencesTable_) {
    // Set before Open() below, which may call it at once. It holds this, so the object must stay
    // where it is while database_ can call it.
    database_->onRead = [this](const Rows& save, const Rows& preferences) {
        std::vector<std::string> held = saveTable_.TakeStored(save);
        for (std::string& key : preferencesTable_.TakeStored(preferences)) held.push_back(std::move(key));
        if (held.empty()) return;
        std::string keys;
        for (const std::string& key : held) keys += (keys.empty() ? "" : ", ") + Quoted(key);
        log::Warning(
            "save file {} could be read only after the game had started: its stored {} are kept, and this "
            "run's changes to them are not saved",
            database_->Path().string(), keys);
    };
    // The result is not needed here: Open() has logged a failure, and a flush with pending changes
    // calls it again through Ready().
    database_->Open();
}

SaveFile::~SaveFile() {
    // Each table is its own transaction, so one can be saved while the other fails. This is the
    // last try: changes still pending afterwards go with the object.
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
