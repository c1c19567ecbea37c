#pragma once
// The persistence service over the engine's preferences store. It keeps no
// key of its own; every call goes straight to the store.

#include <functional>
#include <string>
#include <string_view>

#include "engine/save/preferences.h"
#include "toolbox/persistence/persistency.h"

namespace toolbox {

class PreferencesPersistency : public IPersistency {
public:
    using StoreProvider = std::function<eng::save::IPreferences&()>;

    // Over the process's save file, opened at the first call that needs it.
    PreferencesPersistency();
    explicit PreferencesPersistency(StoreProvider store);
    explicit PreferencesPersistency(eng::save::IPreferences& store);

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    virtual void DeleteKey(std::string_view key);
    virtual void DeleteAll();
    // The stored value, or the default when the key is absent.
    virtual int GetInt(std::string_view key, int defaultValue);
    virtual float GetFloat(std::string_view key, float defaultValue);
    virtual std::string GetString(std::string_view key, std::string_view defaultValue);
    virtual bool HasKey(std::string_view key);
    // Writes the store to the device; false when that failed (it is retried).
    virtual bool Save();

private:
    eng::save::IPreferences& Store() { return store_(); }

    StoreProvider store_;
};

}  // namespace toolbox
