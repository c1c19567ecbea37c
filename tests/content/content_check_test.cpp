// The content check: every shipped scene and template loads, and every level
// keeps the rules that live in authored data (tests/content/content_rules.h).
// Each rule is also broken on purpose in a copy of the assets, the way the
// shipped levels once broke it, and must then fail naming itself and the
// object.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "tests/content/content_rules.h"
#include "tests/game/support/game_world.h"
#include "tests/support/temp_dir.h"

namespace game::content {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each entry gets its own line break and indent in front, so the text can follow directly on a
// message; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

// The levels the game cycles through: build indices 1 to this.
int ShippedLevels() {
    // An unreadable config and an absent key both give 0. The rules' test asserts at least 1,
    // since its loop would otherwise run no level and still pass.
    auto config = eng::assets::ReadJsonFile(eng::assets::AssetPath("resources/AppConfig.json"));
    return config.Ok() ? config.Value().value("maxCircularIndexCount", 0) : 0;
}

// The level of build index `index` booted to its menu, and the rules' verdict.
struct Checked {
    std::string scene;
    // Holds one line per broken rule as CheckLevel words it, or the single boot message. Empty
    // means the level kept the rules.
    std::vector<std::string> failures;
    std::vector<std::string> logged;  // errors and warnings
};
Checked CheckBuildIndex(int index, const std::string& assets = {}) {
    // The capture must exist before the world, because it is read at the end for what was logged
    // during boot, the steps and the rules themselves.
    eng::log::Capture capture;
    Checked out;
    test::GameWorld game({{"LevelIndex", index}}, assets);
    game.world().GetModule<eng::Screen>().SetSize(720, 1280);  // the screen the scenes are laid out for
    if (!game.BootToMenu()) {
        // The rules are not run on a level that never reached its menu; scene and logged stay
        // empty in that case.
        out.failures.push_back("the game did not reach the menu");
        return out;
    }
    // CheckHole reads the rim vertices that the hole picks out when it starts, so the rules cannot
    // run straight after boot.
    game.Step(2);  // every object of the level has started
    out.scene = game.world().Scenes().ActiveSceneName();
    out.failures = CheckLevel(game.world());
    for (auto level : {eng::log::Level::Error, eng::log::Level::Warning})
        for (const std::string& text : capture.Texts(level)) out.logged.push_back(text);
    return out;
}

TEST(ContentCheck, EveryShippedLevelKeepsTheAuthoredRules) {
    const int levels = ShippedLevels();
    ASSERT_GE(levels, 1);
    for (int index = 1; index <= levels; ++index) {
        const Checked checked = CheckBuildIndex(index);
        SCOPED_TRACE(checked.scene);
        // Index 3, for example, must boot "Level03", which ties the order of the build list to the
        // level names.
        EXPECT_EQ(checked.scene, "Level0" + std::to_string(index));
        EXPECT_EQ(checked.failures, std::vector<std::string>{}) << Joined(checked.failures);
        EXPECT_EQ(checked.logged, std::vector<std::string>{});
    }
}

TEST(ContentCheck, EverySceneTemplateAndResourceLoads) {
    // Captured from before boot to the end of the test, so that something which loads but logs an
    // error or warning also fails.
    eng::log::Capture capture;
    test::GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    const fs::path root = eng::assets::AssetRoot();
    auto build = eng::assets::ReadJsonFile(root / "build.json");
    ASSERT_TRUE(build.Ok()) << build.Error().Text();
    const int levels = ShippedLevels();
    // Follows the position in build.json's scene list. With 3 levels in a list of 5 scenes,
    // positions 1 to 3 are only parsed as JSON here, while 0 and 4 are also built into the world.
    int index = 0;
    for (const json& name : build.Value()["scenes"]) {
        SCOPED_TRACE(name.get<std::string>());
        auto data = eng::assets::ReadJsonFile(root / "scenes" / (name.get<std::string>() + ".json"));
        ASSERT_TRUE(data.Ok()) << data.Error().Text();
        // Levels are booted by the rules' test; the others are built here.
        if (index < 1 || index > levels) {
            eng::Scene* scene = game.world().Scenes().CreateScene("check-" + name.get<std::string>());
            ASSERT_NE(scene, nullptr);
            auto built = eng::assets::LoadSceneFile(game.world(), *scene, name.get<std::string>());
            EXPECT_TRUE(built.Ok()) << (built.Ok() ? "" : built.Error().Text());
        }
        ++index;
    }
    for (const std::string& name : eng::assets::ListJsonFiles(root / "templates")) {
        SCOPED_TRACE("template " + name);
        auto loaded = eng::assets::LoadTemplateShared(name);
        ASSERT_TRUE(loaded.Ok()) << loaded.Error().Text();
        // The clone is placed 500 units down, far from the booted level's objects, and is
        // destroyed again before the next template.
        eng::SceneObject* clone = eng::Instantiate(game.world(), *loaded.Value(), {0.0f, -500.0f, 0.0f},
                                                   eng::kIdentityRotation);
        EXPECT_NE(clone, nullptr);
        if (clone) game.world().Destroy(clone);
    }
    for (const std::string& name : eng::assets::ListJsonFiles(root / "resources")) {
        SCOPED_TRACE("resource " + name);
        auto loaded = eng::assets::LoadDataAssetShared(name, typeid(eng::DataAsset));
        EXPECT_TRUE(loaded.Ok()) << loaded.Error().Text();
    }
    // The steps let the scenes built above run before the log is read, so what they log while
    // running counts too.
    game.Step(2);
    EXPECT_EQ(capture.Texts(eng::log::Level::Error), std::vector<std::string>{});
    EXPECT_EQ(capture.Texts(eng::log::Level::Warning), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Each rule broken in a copy of Level01 (or of a resource).

json* ById(json& node, const std::string& id) {
    // Searches depth first and returns a pointer into the tree, so edits through it change the
    // scene itself. A match needs a "name" beside the "id"; an object with the id alone is not
    // taken, and the search goes on inside it. The pointer does not survive erasing or inserting
    // among the array elements that hold it.
    if (node.is_object()) {
        if (node.contains("id") && node["id"] == id && node.contains("name")) return &node;
        for (auto& [key, value] : node.items())
            if (json* found = ById(value, id)) return found;
    } else if (node.is_array()) {
        for (json& value : node)
            if (json* found = ById(value, id)) return found;
    }
    return nullptr;
}
// Returns the first component of that class as a reference into the tree. It throws when there is
// none, so a case whose target has gone from the authored level fails with the reason and does not
// quietly edit nothing.
json& Component(json& object, const std::string& className) {
    for (json& component : object["components"])
        if (component["class"] == className) return component;
    throw std::runtime_error("no " + className + " on " + object["name"].get<std::string>());
}
void Remove(json& object, const std::string& className) {
    json& components = object["components"];
    for (auto it = components.begin(); it != components.end(); ++it)
        if ((*it)["class"] == className) {
            // Erasing invalidates the iterator, so the function returns at once; only the first
            // component of the class goes.
            components.erase(it);
            return;
        }
    throw std::runtime_error("no " + className + " on " + object["name"].get<std::string>());
}
json& At(json& scene, const std::string& id) {
    json* found = ById(scene, id);
    if (!found) throw std::runtime_error("no object with id " + id);
    return *found;
}

// One case of the table: an edit to the parsed Level01 or to the copied asset files, and the rule
// and object the resulting failure must name.
struct Breakage {
    const char* what;
    std::function<void(json& scene, const fs::path& assets)> apply;
    const char* rule;
    const char* object;  // as the failure names it
};

// GoogleTest finds this overload by argument lookup and prints the description in place of the
// struct's raw bytes.
void PrintTo(const Breakage& b, std::ostream* out) { *out << b.what; }

class BrokenLevel : public ::testing::TestWithParam<Breakage> {
  protected:
    // Runs before each case, so every breakage starts from a fresh copy of the assets and cannot
    // affect another case or the shipped files.
    void SetUp() override { fs::copy(eng::assets::AssetRoot(), dir / "assets", fs::copy_options::recursive); }
    eng::test::TempDir dir{"holearmy-content"};
};

TEST_P(BrokenLevel, FailsNamingTheRuleAndTheObject) {
    const Breakage& breakage = GetParam();
    const fs::path file = dir / "assets" / "scenes" / "Level01.json";
    json scene;
    {
        std::ifstream in(file);
        scene = json::parse(in);
    }
    breakage.apply(scene, dir / "assets");
    {
        // The inner block closes the stream, which flushes the edited scene to disk before the
        // game reads it back.
        std::ofstream out(file);
        out << scene.dump(1);
    }
    const Checked checked = CheckBuildIndex(1, (dir / "assets").string());
    bool named = false;
    // The rule must stand at the very start of the line, colon included, so a rule whose name
    // merely begins another's does not match. The object may appear anywhere in the line. Further
    // failures are tolerated, since one edit can break several rules.
    for (const std::string& failure : checked.failures)
        named = named || (failure.rfind(std::string(breakage.rule) + ": ", 0) == 0 &&
                          failure.find(breakage.object) != std::string::npos);
    EXPECT_TRUE(named) << "expected \"" << breakage.rule << "\" naming '" << breakage.object << "', got"
                       << Joined(checked.failures);
}

// Objects are found by their ids in Level01, so changing an id there breaks the case that uses it.
// An object of "(scene)" stands for failures reported without an object. Layer masks hold one bit
// per layer: 128 is layer 7 alone, 129 is layers 0 and 7, and 129 | (1 << 11) is 2177, which adds
// layer 11.
const Breakage kBreakages[] = {
    {"the soldier creator's mask of the ground alone",
     [](json& s, const fs::path&) { Component(At(s, "phases"), "SoldierCreator")["layerMask"] = 128; },
     rule::PlacedSoldiersBlock, "PhaseManagers"},
    {"a swallow trigger as small as the first opening",
     [](json& s, const fs::path&) { Component(At(s, "swallower"), "BoxCollider")["size"] = {3, 1, 3}; },
     rule::SwallowCatches, "Swallower"},
    {"a swallow trigger up on the plate",
     [](json& s, const fs::path&) { At(s, "swallower")["position"] = {0, -0.2, 0}; }, rule::SwallowCatches,
     "Swallower"},
    {"a hole away from its plate's opening",
     [](json& s, const fs::path&) { At(s, "hole")["position"] = {6, 0, 6}; }, rule::HoleHasRim, "Hole"},
    {"an untagged middle floor in the arena", [](json& s, const fs::path&) { At(s, "arena").erase("tag"); },
     rule::FloorsBurstBombs, "Arena"},
    {"no progress view", [](json& s, const fs::path&) { Remove(At(s, "progress"), "ProgressView"); },
     rule::Displays, "(scene)"},
    {"a timer view without its bar",
     [](json& s, const fs::path&) { Component(At(s, "timerText"), "TimerView").erase("filler"); }, rule::Displays,
     "Timer"},
    {"the menu's title without the player's level",
     [](json& s, const fs::path&) { Remove(At(s, "levelTitle"), "PlayerLevelView"); }, rule::MenuShowsPlayerLevel,
     "MainMenu"},
    {"no renderer with the hole's progress material",
     [](json& s, const fs::path&) { Component(At(s, "progressRing"), "Renderer")["material"] = "Hole/HoleCap"; },
     rule::HoleShowsProgress, "Hole"},
    {"thresholds beyond the level's items",
     [](json& s, const fs::path&) { Component(At(s, "hole"), "HoleLevel")["expRequirement"]["max"] = 100000; },
     rule::LevelsReachable, "Hole"},
    {"an item that carries no soldier kind",
     [](json& s, const fs::path&) { At(s, "item0").erase("children"); }, rule::ItemsBecomeSoldiers, "Props/"},
    {"the ungated start button",
     [](json& s, const fs::path&) { Component(At(s, "startBattle"), "StartBattleButton")["class"] = "StartAttackButton"; },
     rule::Buttons, "StartBattle"},
    {"a soldier kind without its card",
     [](json& s, const fs::path&) {
         json& children = At(s, "drawing")["children"];
         // The loop must stop after the erase, which invalidates the iterator. The missing card
         // belongs to no object any more, so the failure names the scene.
         for (auto it = children.begin(); it != children.end(); ++it)
             if ((*it)["id"] == "soldierButtonBomber") {
                 children.erase(it);
                 break;
             }
     },
     rule::Buttons, "(scene)"},
    {"the soldiers' attack ranges in the creator's mask",
     [](json& s, const fs::path&) { Component(At(s, "phases"), "SoldierCreator")["layerMask"] = 129 | (1 << 11); },
     rule::PlacedSoldiersBlock, "PhaseManagers"},
    {"the enemy's attack ranges in the creator's mask",
     [](json& s, const fs::path&) { Component(At(s, "phases"), "SoldierCreator")["layerMask"] = 129 | (1 << 13); },
     rule::PlacedSoldiersBlock, "PhaseManagers"},
    {"the battle's level bar over the money",
     [](json& s, const fs::path&) { Component(At(s, "levelBar"), "RectTransform")["anchoredPosition"] = {0, -24}; },
     rule::HudApart, "LevelProgress"},
    {"the money box over the timer",
     [](json& s, const fs::path&) { Component(At(s, "money"), "RectTransform")["sizeDelta"] = {300, 68}; },
     rule::HudApart, "Money"},
    {"the timer's box outside its label",
     [](json& s, const fs::path&) {
         json& timer = At(s, "timerText");
         // The new child has a RectTransform and a Label but none of the timer's images. Once the
         // view points at it, images on the timer object itself lie outside the label that gets
         // hidden.
         timer["children"].push_back({{"id", "timerLabel"},
                                      {"name", "Label"},
                                      {"components", json::array({{{"class", "RectTransform"}}, {{"class", "Label"}}})}});
         Component(timer, "TimerView")["timer"] = "timerLabel";
     },
     rule::TimerHidesWhole, "Timer"},
    {"a coin sprite whose image is missing",
     [](json&, const fs::path& assets) {
         // This case leaves the scene alone and replaces a sprite resource. The temporary stream
         // closes at the end of the statement, so the file is complete before the level boots.
         std::ofstream(assets / "resources" / "UI" / "Coin.json")
             << R"({"class": "Sprite", "image": "no-such-coin", "rect": [0, 0, 64, 64]})";
     },
     rule::SpritesExist, "Coin"},
    {"soldier cards along the top of the screen",
     [](json& s, const fs::path&) {
         for (const char* id : {"soldierButtonMelee", "soldierButtonArcher", "soldierButtonBomber"}) {
             json& rect = Component(At(s, id), "RectTransform");
             rect["anchorMin"] = rect["anchorMax"] = rect["pivot"] = {0.5, 1};
             // Only the vertical offset is replaced; each card keeps its authored horizontal one.
             rect["anchoredPosition"][1] = -240;
         }
     },
     rule::CardsLeaveEnemyInView, "MeleeButton"},
};

INSTANTIATE_TEST_SUITE_P(ContentCheck, BrokenLevel, ::testing::ValuesIn(kBreakages),
                         [](const ::testing::TestParamInfo<Breakage>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique. Other characters are dropped
                             // and the next letter is raised: "no progress view" becomes
                             // "NoProgressView", and "the menu's title" becomes "TheMenuSTitle".
                             // Two descriptions that differ only in punctuation would clash.
                             std::string name;
                             bool upper = true;
                             for (const char* c = info.param.what; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += upper ? static_cast<char>(std::toupper(*c)) : *c;
                                     upper = false;
                                 } else {
                                     upper = true;
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace game::content
