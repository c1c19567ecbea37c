/*
 * Turns typed loads and saves into reads and sets on a KeyValueTable, which holds the values and
 * knows what is pending. Progress writes all pass through Write, which flushes at once unless a
 * batch is open, while preference changes stay pending until Save. Both classes keep a plain
 * pointer to their table, so the table must outlive them.
 */
#pragma once
// The two store interfaces over a KeyValueTable; the SQLite file and the
// in-memory stores differ only in the backend under the table.

#include "engine/save/key_value_table.h"
#include "engine/save/preferences.h"
#include "engine/save/save_store.h"

namespace eng::save {

class TableSaveStore : public ISaveStore {
  public:
    explicit TableSaveStore(KeyValueTable& table) : table_(&table) {}

    int LoadInt(std::string_view key, int defaultValue) override { return table_->Read(key, defaultValue); }
    float LoadFloat(std::string_view key, float defaultValue) override {
        return table_->Read(key, defaultValue);
    }
    bool LoadBool(std::string_view key, bool defaultValue) override {
        return table_->Read(key, defaultValue);
    }
    // Looks at the key alone: one that holds a float is present here, yet LoadInt on it gives the
    // default.
    bool HasKey(std::string_view key) const override { return table_->Find(key) != nullptr; }

    // The C++ type of `value` picks the alternative stored in Value, and so the type a later load
    // has to ask for.
    void SaveInt(std::string_view key, int value) override { Write(key, value); }
    void SaveFloat(std::string_view key, float value) override { Write(key, value); }
    void SaveBool(std::string_view key, bool value) override { Write(key, value); }

    void BeginBatch() override { ++batchDepth_; }
    bool EndBatch() override;
    bool Commit() override;
    bool HasUncommitted() const override { return table_->HasPending(); }
    bool InBatch() const { return batchDepth_ > 0; }

  protected:
    void Write(std::string_view key, Value value);

  private:
    KeyValueTable* table_;
    // BeginBatch calls still open. Above 0, Write and Commit leave the flush to the EndBatch that
    // brings it back to 0.
    int batchDepth_ = 0;
};

class TablePreferences : public IPreferences {
  public:
    explicit TablePreferences(KeyValueTable& table) : table_(&table) {}

    int GetInt(std::string_view key, int defaultValue) override { return table_->Read(key, defaultValue); }
    float GetFloat(std::string_view key, float defaultValue) override {
        return table_->Read(key, defaultValue);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) override {
        // Text is held in Value as std::string, so the default is copied into one for Read to
        // match and return.
        return table_->Read(key, std::string(defaultValue));
    }

    void SetInt(std::string_view key, int value) override { table_->Set(key, value); }
    void SetFloat(std::string_view key, float value) override { table_->Set(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        table_->Set(key, std::string(value));
    }

    bool HasKey(std::string_view key) const override { return table_->Find(key) != nullptr; }
    void DeleteKey(std::string_view key) override { table_->Erase(key); }
    void DeleteAll() override { table_->EraseAll(); }

    bool Save() override { return table_->Flush(); }
    bool HasUnsaved() const override { return table_->HasPending(); }

  private:
    KeyValueTable* table_;
};

}  // namespace eng::save
