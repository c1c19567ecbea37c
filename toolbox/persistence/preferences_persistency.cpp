/*
 * Forwards each call to a preferences store that it asks its provider for every time. Every
 * constructor ends in the same provider function, so the methods need not know where the store
 * comes from. No reference is cached, so a provider may return a different store from one call to
 * the next.
 */
#include "toolbox/persistence/preferences_persistency.h"

#include <utility>

#include "engine/core/app_context.h"
#include "engine/save/save_file.h"

namespace toolbox {

PreferencesPersistency::PreferencesPersistency()
    : PreferencesPersistency(
          []() -> eng::save::IPreferences& { return eng::AppContext::Get().Singleton<eng::save::SaveFile>().Preferences(); }) {
}

// An empty provider is accepted here; the first call that needs the store then throws
// std::bad_function_call.
PreferencesPersistency::PreferencesPersistency(StoreProvider store) : store_(std::move(store)) {}

// Only a reference is captured, so the caller's store must outlive this object.
PreferencesPersistency::PreferencesPersistency(eng::save::IPreferences& store)
    : store_([&store]() -> eng::save::IPreferences& { return store; }) {}

void PreferencesPersistency::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void PreferencesPersistency::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void PreferencesPersistency::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void PreferencesPersistency::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PreferencesPersistency::DeleteAll() { Store().DeleteAll(); }
int PreferencesPersistency::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float PreferencesPersistency::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string PreferencesPersistency::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool PreferencesPersistency::HasKey(std::string_view key) { return Store().HasKey(key); }
bool PreferencesPersistency::Save() { return Store().Save(); }

}  // namespace toolbox
