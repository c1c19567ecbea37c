#pragma once
// Stores that keep their "file" in memory, for tests: what a commit made
// durable is the persisted snapshot, and commits can be made to fail to play
// a full disk. Build a new store from a snapshot to play a restart.

#include "engine/save/key_value_table.h"
#include "engine/save/table_stores.h"

#include <vector>

namespace eng::save {

class MemoryBackend : public ITableBackend {
  public:
    explicit MemoryBackend(std::string description, Rows persisted = {})
        : description_(std::move(description)), persisted_(std::move(persisted)) {}

    bool Write(const PendingChanges& pending) override;

    const Rows& Persisted() const { return persisted_; }
    int CommitCount() const { return commits_; }
    // While failing, every commit is refused with an error, as a full disk would.
    void SetFailing(bool failing) { failing_ = failing; }

  private:
    std::string description_;
    Rows persisted_;
    int commits_ = 0;
    bool failing_ = false;
};

class MemorySaveStore : public TableSaveStore {
  public:
    struct WriteRecord {
        std::string key;
        ValueType type;
        Value value;
    };

    explicit MemorySaveStore(Rows persisted = {});

    void SaveInt(std::string_view key, int value) override;
    void SaveFloat(std::string_view key, float value) override;
    void SaveBool(std::string_view key, bool value) override;

    // Every save call in order, committed or not.
    const std::vector<WriteRecord>& WriteLog() const { return writeLog_; }
    const Rows& Persisted() const { return backend_.Persisted(); }
    int CommitCount() const { return backend_.CommitCount(); }
    void SetFailing(bool failing) { backend_.SetFailing(failing); }

  private:
    void Record(std::string_view key, Value value);

    MemoryBackend backend_;
    KeyValueTable table_;
    std::vector<WriteRecord> writeLog_;
};

class MemoryPreferences : public TablePreferences {
  public:
    explicit MemoryPreferences(Rows persisted = {});

    const Rows& Persisted() const { return backend_.Persisted(); }
    int CommitCount() const { return backend_.CommitCount(); }
    void SetFailing(bool failing) { backend_.SetFailing(failing); }

  private:
    MemoryBackend backend_;
    KeyValueTable table_;
};

}  // namespace eng::save
