#pragma once
// The part every store shares: the values in memory, the changes not yet
// durable, and the typed reads with their mismatch warnings. A backend makes
// a set of changes durable in one transaction.

#include "engine/save/value.h"

#include <optional>
#include <string>
#include <string_view>

namespace eng::save {

struct PendingChanges {
    bool clearAll = false;                                // applied before the changes
    std::map<std::string, std::optional<Value>> changes;  // no value: delete the key
    bool Empty() const { return !clearAll && changes.empty(); }
};

class ITableBackend {
  public:
    virtual ~ITableBackend() = default;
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

    // Rows that could be read only after the start (the file opened late):
    // added where memory holds nothing newer for the key.
    void MergeLate(const Rows& rows);

    const Rows& Values() const { return values_; }
    const std::string& Description() const { return description_; }

  private:
    void WarnMismatch(std::string_view key, ValueType stored, ValueType wanted,
                      const Value& defaultValue) const;

    std::string description_;
    ITableBackend* backend_;
    Rows values_;
    PendingChanges pending_;
};

template <typename T>
T KeyValueTable::Read(std::string_view key, T defaultValue) const {
    const Value* value = Find(key);
    if (value == nullptr) return defaultValue;
    if (const T* typed = std::get_if<T>(value)) return *typed;
    WarnMismatch(key, TypeOf(*value), TypeOf(Value(defaultValue)), Value(defaultValue));
    return defaultValue;
}

}  // namespace eng::save
