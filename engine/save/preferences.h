#pragma once
// Player settings by key (sound, vibration, language, ...). Changes live in
// memory until Save(), which writes them in one transaction; a failed save is
// logged, keeps the changes and is retried by the next Save().

#include <string>
#include <string_view>

namespace eng::save {

class IPreferences {
  public:
    virtual ~IPreferences() = default;

    // The stored value, or `defaultValue` when absent or of another type (with a warning).
    virtual int GetInt(std::string_view key, int defaultValue) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // True when every change so far is durable.
    virtual bool Save() = 0;
    virtual bool HasUnsaved() const = 0;
};

}  // namespace eng::save
