/*
 * Checks loading of data assets by name, and the cache that keeps one instance of each. A load may
 * ask for a base class and still gets the class the asset was authored as. References between
 * assets lead to the same cached instances until the application context is reset, after which a
 * load reads the authored values again. Blank assets are built from a class alone and stay out of
 * the cache.
 */
#include "engine/assets/asset_database.h"
#include "tests/engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

using namespace eng;

class AssetDataAssets : public AssetsTest {};

TEST_F(AssetDataAssets, DerivedClassLoadsWhereItsBaseIsAsked) {
    Settings* settings = assets::Load<Settings>("GameSettings");
    ASSERT_NE(settings, nullptr);
    auto* game = dynamic_cast<GameSettings*>(settings);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->speed, 2.5f);
    EXPECT_EQ(game->count, 3);
    EXPECT_EQ(game->holeSpeed, 4.5f);  // authored under its alias
    EXPECT_EQ(game->Name(), "GameSettings");
    EXPECT_EQ(game->Path(), "GameSettings");
    EXPECT_EQ(game->ClassName(), "GameSettings");
    // Asking through a still wider base gives the same object, so the requested type is not part
    // of the asset's identity.
    EXPECT_EQ(assets::Load<DataAsset>("GameSettings"), settings);
}

TEST_F(AssetDataAssets, OneInstancePerAssetForTheRun) {
    auto* basic = assets::Load<Settings>("Basic");
    auto* game = assets::Load<GameSettings>("GameSettings");
    ASSERT_NE(basic, nullptr);
    ASSERT_NE(game, nullptr);
    // Basic -> GameSettings -> Basic: the cycle closes on the same instances.
    EXPECT_EQ(basic->next, game);
    EXPECT_EQ(game->next, basic);
    game->speed = 99;  // shared and mutable
    EXPECT_EQ(assets::Load<Settings>("GameSettings")->speed, 99.0f);

    // A test reset of the application context drops the cache.
    AppContext::ResetForTests();
    // A load after the reset depends on the root folder and the registered classes, so both are
    // set again first.
    AppContext::Get().SetAssetsRoot("tests/engine/assets/data");
    RegisterTestTypes();
    EXPECT_TRUE(assets::CachedAssetNames().empty());
    auto* fresh = assets::Load<GameSettings>("GameSettings");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->speed, 2.5f);
}

// The cache going away must not empty assets that are still held elsewhere
// (a process-wide repository keeps its own pointers across test resets).
TEST_F(AssetDataAssets, AnAssetHeldOutsideTheCacheKeepsItsReferencesWhenTheCacheGoes) {
    auto loaded = assets::TryLoadShared<AllKinds>("AllKinds");
    ASSERT_TRUE(loaded);
    // This shared pointer keeps the asset alive through the reset; the plain pointer that Load
    // returns would not.
    std::shared_ptr<AllKinds> kinds = loaded.Value();
    AppContext::ResetForTests();
    ASSERT_NE(kinds->sharedSettings, nullptr);
    EXPECT_EQ(kinds->sharedSettings->speed, 2.5f);
    // The plain pointer stays usable here because sharedSettings owns the same object.
    EXPECT_EQ(kinds->settings, kinds->sharedSettings.get());
    ASSERT_EQ(kinds->effects.size(), 3u);
    EXPECT_NE(kinds->effects[0], nullptr);
}

TEST_F(AssetDataAssets, LoadAllTakesOneClassFromAFolderInPathOrder) {
    std::vector<Upgrade*> upgrades = assets::LoadAll<Upgrade>("Upgrades");
    ASSERT_EQ(upgrades.size(), 3u);  // Note.json is a Settings
    EXPECT_EQ(upgrades[0]->Path(), "Upgrades/A_Size");
    EXPECT_EQ(upgrades[1]->Path(), "Upgrades/B_Speed");
    EXPECT_EQ(upgrades[2]->Path(), "Upgrades/Sub/C_Power");
    EXPECT_EQ(upgrades[2]->Name(), "C_Power");
    EXPECT_EQ(upgrades[0]->cost, 10);
    EXPECT_EQ(assets::Load<Upgrade>("Upgrades/B_Speed"), upgrades[1]);
    // Asking for the common base takes in Note.json as well: three upgrades and one Settings.
    EXPECT_EQ(assets::LoadAll<DataAsset>("Upgrades").size(), 4u);
    // A folder that does not exist counts as empty, and the check below shows that it logs no
    // error.
    EXPECT_TRUE(assets::LoadAll<Upgrade>("NoSuchFolder").empty());
    EXPECT_EQ(logs.Count(log::Level::Error), 0);
}

TEST_F(AssetDataAssets, BlankAssetsAreUnshared) {
    auto blank = assets::CreateBlank<GameSettings>("Scratch");
    EXPECT_EQ(blank->Name(), "Scratch");
    // A blank object has the class's initial value, not the 2.5 authored in the GameSettings
    // asset.
    EXPECT_EQ(blank->speed, 1.0f);
    // Here the class is chosen by name at run time, and the typeid gives the base it must derive
    // from.
    auto byName = assets::CreateBlankShared("GameSettings", typeid(Settings), "Other");
    ASSERT_TRUE(byName.Ok());
    EXPECT_NE(dynamic_cast<GameSettings*>(byName.Value().get()), nullptr);
    EXPECT_EQ(byName.Value()->Name(), "Other");
    EXPECT_TRUE(assets::CachedAssetNames().empty());
    auto wrong = assets::CreateBlankShared("Upgrade", typeid(Settings), "x");
    ASSERT_FALSE(wrong.Ok());
    EXPECT_EQ(wrong.Error().message, "class \"Upgrade\" is not a Settings");
}

}  // namespace
}  // namespace assets_test
