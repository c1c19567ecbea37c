/*
 * Plays a save file with a map in memory. The save calls here are logged with their type and
 * passed on to the base store, and a flush of the table ends in MemoryBackend::Write, which
 * applies the batch to the persisted snapshot. Snapshot and table start from the same rows, and
 * later changes reach the snapshot only through a successful commit.
 */
#include "engine/save/memory_store.h"

#include "engine/log/log.h"

namespace eng::save {

bool MemoryBackend::Write(const PendingChanges& pending) {
    // The refusal comes before the first change to persisted_, so a failed commit leaves the
    // snapshot whole.
    if (failing_) {
        log::Error("{}: commit failed (storage refused the write); keeping the values in memory",
                   description_);
        return false;
    }
    // Clearing first lets keys set after a delete-all survive it.
    if (pending.clearAll) persisted_.clear();
    for (const auto& [key, value] : pending.changes) {
        if (value) {
            persisted_.insert_or_assign(key, *value);
        } else if (const auto it = persisted_.find(key); it != persisted_.end()) {
            persisted_.erase(it);
        }
    }
    ++commits_;
    return true;
}

// The table is built after the backend it refers to (member order).
MemorySaveStore::MemorySaveStore(Rows persisted)
    : TableSaveStore(table_),
      backend_("memory save store", persisted),
      table_("memory save store", backend_, std::move(persisted)) {}

void MemorySaveStore::Record(std::string_view key, Value value) {
    writeLog_.push_back({std::string(key), TypeOf(value), value});
    Write(key, std::move(value));
}

void MemorySaveStore::SaveInt(std::string_view key, int value) {
    Record(key, value);
}
void MemorySaveStore::SaveFloat(std::string_view key, float value) {
    Record(key, value);
}
void MemorySaveStore::SaveBool(std::string_view key, bool value) {
    Record(key, value);
}

MemoryPreferences::MemoryPreferences(Rows persisted)
    : TablePreferences(table_),
      backend_("memory preferences", persisted),
      table_("memory preferences", backend_, std::move(persisted)) {}

}  // namespace eng::save
