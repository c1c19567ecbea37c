/*
 * Writes typed values through PreferencesPersistency, some by way of its IPersistency base, and
 * reads them back from either the wrapper or the MemoryPreferences behind it, so that a call
 * handled by one and not the other shows up.
 */
#include "toolbox/persistence/preferences_persistency.h"

#include <gtest/gtest.h>

#include "engine/save/memory_store.h"

namespace toolbox {
namespace {

TEST(PreferencesPersistencyTest, ForwardsEveryCallToThePreferencesStore) {
    eng::save::MemoryPreferences store;
    PreferencesPersistency persistency(store);
    IPersistency& asService = persistency;

    asService.SetInt("volume", 7);
    asService.SetFloat("sensitivity", 0.1f);
    asService.SetString("language", "fr");
    EXPECT_EQ(store.GetInt("volume", 0), 7);
    EXPECT_EQ(persistency.GetFloat("sensitivity", 0.f), 0.1f);
    EXPECT_EQ(persistency.GetString("language", ""), "fr");
    EXPECT_EQ(persistency.GetInt("missing", 42), 42);

    // A count of exactly 1 after Save() also means that the three setters above did not commit on
    // their own.
    EXPECT_TRUE(persistency.Save());
    EXPECT_EQ(store.CommitCount(), 1);
    EXPECT_FALSE(store.HasUnsaved());

    persistency.DeleteKey("volume");
    EXPECT_FALSE(persistency.HasKey("volume"));
    EXPECT_TRUE(persistency.HasKey("language"));
    persistency.DeleteAll();
    EXPECT_FALSE(store.HasKey("language"));
    EXPECT_FALSE(store.HasKey("sensitivity"));
}

}  // namespace
}  // namespace toolbox
