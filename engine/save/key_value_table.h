#pragma once
// The part every store shares: the values in memory, the changes not yet
// durable, and the typed reads with their mismatch warnings. A backend makes
// a set of changes durable in one transaction.

#include "engine/save/value.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng::save {

struct PendingChanges {
    bool clearAll = false;                                // applied before the changes
    std::map<std::string, std::optional<Value>> changes;  // no value: delete the key
    bool Empty() const { return !clearAll && changes.empty(); }
};

class ITableBackend {
  public:
    virtual ~ITableBackend() = default;
    // Makes the storage ready for a write (opens a file that could not be
    // opened before, which may hand this table its stored rows first); false
    // (already logged) when it cannot be written now.
    virtual bool Ready() { return true; }
    // All of it in one transaction, or nothing; false (already logged) when it failed.
    virtual bool Write(const PendingChanges& pending) = 0;
};

class KeyValueTable {
  public:
    // `description` names the table in messages, e.g. "save file /x/save.db".
    KeyValueTable(std::string description, ITableBackend& backend, Rows initial = {})
        : description_(std::move(description)), backend_(&backend), values_(std::move(initial)) {}

    const Value* Find(std::string_view key) const;
    // The value when it has the wanted type; otherwise the default, with a
    // warning when the key holds another type.
    template <typename T>
    T Read(std::string_view key, T defaultValue) const;

    void Set(std::string_view key, Value value);
    void Erase(std::string_view key);
    void EraseAll();

    // Hands the pending changes to the backend; true when nothing is left pending.
    bool Flush();
    bool HasPending() const { return !pending_.Empty(); }

    // The rows of the file, the first time they could be read. Before the run
    // used the table they simply are its values. Later (the file could not be
    // read at the start) the stored values win: for every stored key memory
    // takes the stored value, the run's own changes to it are dropped, and so
    // are its later writes until it has read the key, since they were made
    // from values it never saw. Returns those held keys. A DeleteAll made
    // before still clears the file.
    std::vector<std::string> TakeStored(const Rows& rows);
    bool IsHeld(std::string_view key) const { return held_.count(key) != 0; }

    const Rows& Values() const { return values_; }
    const std::string& Description() const { return description_; }

  private:
    void WarnMismatch(std::string_view key, ValueType stored, ValueType wanted,
                      const Value& defaultValue) const;

    std::string description_;
    ITableBackend* backend_;
    Rows values_;
    PendingChanges pending_;
    mutable bool used_ = false;                        // read or written since it was made
    mutable std::set<std::string, std::less<>> held_;  // stored keys the run has not read yet
};

template <typename T>
T KeyValueTable::Read(std::string_view key, T defaultValue) const {
    used_ = true;
    if (!held_.empty()) {
        if (auto it = held_.find(key); it != held_.end()) held_.erase(it);
    }
    const Value* value = Find(key);
    if (value == nullptr) return defaultValue;
    if (const T* typed = std::get_if<T>(value)) return *typed;
    WarnMismatch(key, TypeOf(*value), TypeOf(Value(defaultValue)), Value(defaultValue));
    return defaultValue;
}

}  // namespace eng::save
