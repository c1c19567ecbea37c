#pragma once
// Game progress by key. Every write is made durable: alone it commits at once
// (one transaction), inside a batch it commits with the rest of the batch, all
// or nothing. Nothing here throws on I/O: a commit that fails is logged, the
// values stay in memory (loads see them) and the commit is retried with the
// next one.

#include <string_view>
#include <utility>

namespace eng::save {

class ISaveStore {
  public:
    virtual ~ISaveStore() = default;

    // The stored value, or `defaultValue` when the key is absent or holds
    // another type (that case also logs a warning naming the key and both types).
    virtual int LoadInt(std::string_view key, int defaultValue) = 0;
    virtual float LoadFloat(std::string_view key, float defaultValue) = 0;
    virtual bool LoadBool(std::string_view key, bool defaultValue) = 0;
    virtual bool HasKey(std::string_view key) const = 0;

    virtual void SaveInt(std::string_view key, int value) = 0;
    virtual void SaveFloat(std::string_view key, float value) = 0;
    virtual void SaveBool(std::string_view key, bool value) = 0;

    // Writes between BeginBatch and the matching EndBatch are committed as one
    // transaction at the outermost EndBatch. Batches nest.
    virtual void BeginBatch() = 0;
    // True when everything written so far is durable.
    virtual bool EndBatch() = 0;

    // Retries what earlier commits could not write. Inside a batch it waits for
    // the batch. True when everything written so far is durable.
    virtual bool Commit() = 0;
    virtual bool HasUncommitted() const = 0;
};

// A batch for the length of a scope: commits at Commit() or when it goes out
// of scope, whichever comes first.
class SaveBatch {
  public:
    explicit SaveBatch(ISaveStore& store) : store_(&store) { store.BeginBatch(); }
    ~SaveBatch() { Commit(); }
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    bool Commit() {
        ISaveStore* store = std::exchange(store_, nullptr);
        return store ? store->EndBatch() : true;
    }

  private:
    ISaveStore* store_;
};

}  // namespace eng::save
