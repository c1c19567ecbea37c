/*
 * Feeds broken asset files to the data asset, scene and template loaders and compares the whole
 * error text with what is expected. Each table row is written to a folder of its own making,
 * loaded through the path its Kind selects, and its error reduced to a form that does not depend
 * on where the folder lies. After each failure the checks also look for leftovers: cached assets,
 * objects in the scene, or entries in the Journal written by the test classes. Prepare must run
 * before each load, since it replaces both the files and the application context. A last test
 * takes a broken scene through World::Boot instead of calling the loader directly.
 */
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/world.h"
#include "tests/engine/assets/assets_fixture.h"
#include "tests/support/temp_dir.h"


#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace assets_test {
namespace {

using namespace eng;
namespace fs = std::filesystem;

// Chooses the loader for a row. Settings and AllKinds both load data assets and differ in the
// class asked for.
enum class Kind { Settings, AllKinds, Scene, Template };

// An empty files list is a case too: nothing is written, so the loader must report a missing file.
struct BadCase {
    Kind kind;
    std::vector<std::pair<std::string, std::string>> files;  // path under the root -> text
    std::string expected;                                     // with the root shown as "assets"
};

// Each case gets a fresh context and its own folder of files.
class AssetBadFiles : public AssetsTest {
protected:
    void TearDown() override { AssetsTest::TearDown(); }

    // Order matters: the reset gives a new context, so the assets root and the test types have to
    // be set after it, and a load must come after all three. Nothing from the row before, on disk
    // or in the context, then reaches the next one.
    void Prepare(const BadCase& c) {
        std::error_code ec;
        // Empties the folder but keeps the folder itself. The error code form of remove_all
        // reports trouble through ec instead of throwing, and ec is not looked at.
        for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path(), ec);
        for (const auto& [path, text] : c.files) {
            // An output stream does not create folders, so resources, scenes or templates must
            // exist before the file is opened.
            fs::create_directories((root / path).parent_path());
            std::ofstream(root / path) << text;
        }
        AppContext::ResetForTests();
        AppContext::Get().SetAssetsRoot(root.string());
        RegisterTestTypes();
    }

    // The message with the folder's display path replaced by "assets".
    std::string Shown(const assets::AssetError& error) {
        std::string text = error.Text();
        std::string prefix = assets::DisplayPath(root);
        // Searches again after each replacement because an error may hold several paths. A fault
        // in a referenced asset reads "<root>/resources/Bad.json: next: <root>/resources/Far.json:
        // ...", and both prefixes must become "assets". The loop ends because the inserted word
        // does not contain the longer folder path.
        for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) text.replace(at, prefix.size(), "assets");
        return text;
    }

    // Declared before root because members are initialised in declaration order and root copies
    // its path from here.
    eng::test::TempDir dir{"engine-assets-bad"};
    fs::path root = dir.Path();
};

// Object "a" carries the Mover under test and "g" carries a Health and nothing else. A reference
// to "g" therefore finds an object but no Body or Mover on it, which is a different error from an
// unknown id. The %s marks where MoverScene puts the fields.
const char* kMover = R"({"objects": [{"id": "a", "components": [{"class": "Mover", %s}]},
                                      {"id": "g", "components": [{"class": "Health"}]}]})";

// Swaps the two characters of the marker for the given JSON text. The argument "body": "g" yields
// {"class": "Mover", "body": "g"}. The text must be complete members without a trailing comma, or
// the scene would fail as malformed JSON instead of at the field being tested.
std::string MoverScene(const std::string& fields) {
    std::string text = kMover;
    text.replace(text.find("%s"), 2, fields);
    return text;
}

// Runs each row through its loader and demands the exact message, so a change of wording, path
// format or column counting in a loader shows up here. It also demands that the failure leaves
// nothing behind.
TEST_F(AssetBadFiles, EachBrokenFileGivesAnErrorNamingFileAndField) {
    // Data asset rows. An error inside a referenced asset is prefixed with the file and field that
    // led there, so the text reads as a chain from Bad.json to the real fault. Two kinds of
    // duplicate are refused: the same JSON key twice in one object, and a field given under both
    // its present and an old name, as with HoleSpeed and holeVelocity. Whole number fields refuse
    // 2.5 rather than rounding it, and refuse 3000000000, which is above the 32-bit limit of
    // 2147483647.
    const std::string bad = "resources/Bad.json";
    // Scene rows. Paths count from zero and show the component's class in brackets, as in
    // objects[2].components[0] (Body).mass. The brackets are absent when no class is given, and
    // also for a number too large to represent, as in objects[1].components[0].mass. References
    // are checked in steps: the id must exist in the same file, then the object must have the
    // component type the field wants, so "ghost" and "g" give different messages. An id may be
    // used once, whether on an object or on a component.
    const std::string scene = "scenes/Bad.json";
    // Template rows. The top of a template is a single object, so paths begin at children or
    // components with no objects index, and a list at the top is an error. The row may fail in
    // either of two stages, at reading or at cloning, and the loop below accepts an error from
    // both.
    const std::string tmpl = "templates/Bad.json";
    // Numbers can overflow at two levels. 1e39 fits a double but not a float, so the field reports
    // it, printed back as 1e+39. 1e400 does not fit a double either; it is quoted as written and
    // given a line and column. Columns start at 1 and point at the number's first character: in
    // {"class": "Settings", "speed": 1e400} the 1 is character 32. Other rejected values are
    // echoed as compact JSON, so [1, 2] comes back as [1,2].
    const BadCase cases[] = {
        // Data assets, asked for as Settings.
        {Kind::Settings, {{bad, R"({"class": "Settings", "speed": })"}},
         "assets/resources/Bad.json: malformed JSON: line 1, column 32: syntax error while parsing value - "
         "unexpected '}'; expected '[', '{', or a literal"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "next": null, "speed": 1, "speed": 2})"}},
         "assets/resources/Bad.json: malformed JSON: key \"speed\" is given twice in one object"},
        {Kind::Settings, {}, "assets/resources/Bad.json: file not found"},
        {Kind::Settings, {{bad, R"({"speed": 1})"}}, "assets/resources/Bad.json: class: missing: a data asset names its class"},
        {Kind::Settings, {{bad, R"({"class": "Nope"})"}}, "assets/resources/Bad.json: class: unknown class \"Nope\""},
        {Kind::Settings, {{bad, R"({"class": "Upgrade"})"}},
         "assets/resources/Bad.json: class: class \"Upgrade\" is not a Settings"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "sped": 1})"}}, "assets/resources/Bad.json: unknown field \"sped\""},
        {Kind::Settings, {{bad, R"({"class": "Settings", "speed": "heavy"})"}},
         "assets/resources/Bad.json: speed: expected a number, got \"heavy\""},
        {Kind::Settings, {{bad, R"({"class": "Settings", "count": 2.5})"}},
         "assets/resources/Bad.json: count: expected a whole number, got 2.5"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "count": 3000000000})"}},
         "assets/resources/Bad.json: count: expected a whole number, got 3000000000"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "speed": 1e39})"}},
         "assets/resources/Bad.json: speed: 1e+39 is out of range for a float"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "speed": 1e400})"}},
         "assets/resources/Bad.json: speed: 1e400 is out of range for a number (line 1, column 32)"},
        {Kind::Settings,
         {{bad, R"({"class": "Settings", "next": "Far"})"},
          {"resources/Far.json", "{\"class\": \"Settings\",\n \"speed\": -2.5e999}"}},
         "assets/resources/Bad.json: next: assets/resources/Far.json: speed: -2.5e999 is out of range for a number "
         "(line 2, column 11)"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "next": "Missing"})"}},
         "assets/resources/Bad.json: next: assets/resources/Missing.json: file not found"},
        {Kind::Settings,
         {{bad, R"({"class": "Settings", "next": "Broken"})"},
          {"resources/Broken.json", R"({"class": "Settings", "count": "x"})"}},
         "assets/resources/Bad.json: next: assets/resources/Broken.json: count: expected a whole number, got \"x\""},
        {Kind::Settings,
         {{bad, R"({"class": "Settings", "next": "Other"})"}, {"resources/Other.json", R"({"class": "Upgrade"})"}},
         "assets/resources/Bad.json: next: assets/resources/Other.json: class: class \"Upgrade\" is not a Settings"},
        {Kind::Settings, {{bad, R"({"class": "Settings", "next": "../escape"})"}},
         "assets/resources/Bad.json: next: assets/resources: \"../escape\" is not a valid asset name"},
        {Kind::Settings, {{bad, R"({"class": "GameSettings", "HoleSpeed": 1, "holeVelocity": 2})"}},
         "assets/resources/Bad.json: field \"HoleSpeed\" is given twice (also under an old name)"},

        // Field kinds, on AllKinds.
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "shape": "Cube"})"}},
         "assets/resources/Bad.json: shape: expected one of Box, Sphere, Capsule, got \"Cube\""},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "shape": 5})"}},
         "assets/resources/Bad.json: shape: expected one of Box, Sphere, Capsule, got 5"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "slot": 300})"}},
         "assets/resources/Bad.json: slot: expected a whole number in range, got 300"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "mask": -1})"}},
         "assets/resources/Bad.json: mask: expected a whole number from 0 to 4294967295, got -1"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "big": 9.3e18})"}},
         "assets/resources/Bad.json: big: expected a whole number, got 9.3e+18"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "i": 2147483648.0})"}},
         "assets/resources/Bad.json: i: expected a whole number, got 2147483648.0"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "b": 1})"}},
         "assets/resources/Bad.json: b: expected true or false, got 1"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "v3": [1, 2]})"}},
         "assets/resources/Bad.json: v3: expected [x, y, z], got [1,2]"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "quat": [0, 0, 0, 0]})"}},
         "assets/resources/Bad.json: quat: quaternion [0,0,0,0] has no direction"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "hex": "#12345"})"}},
         "assets/resources/Bad.json: hex: expected [r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\", got "
         "\"#12345\""},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "curve": [[1, 0], [0, 1]]})"}},
         "assets/resources/Bad.json: curve[1]: key time 0 is before the previous key's 1"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "grid": [[1], [2, "x"]]})"}},
         "assets/resources/Bad.json: grid[1][1]: expected a number, got \"x\""},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "grid": [[1], [2, 1e309]]})"}},
         "assets/resources/Bad.json: grid[1][1]: 1e309 is out of range for a number (line 1, column 41)"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "ranges": [{"min": 1}, {"max": 9e9999}]})"}},
         "assets/resources/Bad.json: ranges[1].max: 9e9999 is out of range for a number (line 1, column 54)"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "ranges": [{"min": 1}, {"mn": 2}]})"}},
         "assets/resources/Bad.json: ranges[1]: unknown field \"mn\""},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "effects": [{"class": "Wobble"}]})"}},
         "assets/resources/Bad.json: effects[0]: unknown class \"Wobble\""},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "effect": {"class": "Settings"}})"}},
         "assets/resources/Bad.json: effect: class \"Settings\" is not a Effect"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "effect": {"duration": 1}})"}},
         "assets/resources/Bad.json: effect.class: missing: the element names its class"},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "effects": [null, {"class": "Shake", "strength": "big"}]})"}},
         "assets/resources/Bad.json: effects[1] (Shake).strength: expected a number, got \"big\""},
        {Kind::AllKinds, {{bad, R"({"class": "AllKinds", "soldier": "Nobody"})"}},
         "assets/resources/Bad.json: soldier: assets/templates/Nobody.json: file not found"},

        // Scenes.
        {Kind::Scene,
         {{scene, R"({"objects": [{}, {"name": "B"},
                       {"components": [{"class": "Body", "mass": "heavy"}]}]})"}},
         "assets/scenes/Bad.json: objects[2].components[0] (Body).mass: expected a number, got \"heavy\""},
        {Kind::Scene,
         {{scene, R"({"objects": [{"children": [{}, {"components": [{"class": "Body", "mass": []}]}]}]})"}},
         "assets/scenes/Bad.json: objects[0].children[1].components[0] (Body).mass: expected a number, got []"},
        {Kind::Scene, {{scene, R"({"objects": [{"components": [{"class": "Body", "mas": 1}]}]})"}},
         "assets/scenes/Bad.json: objects[0].components[0] (Body): unknown field \"mas\""},
        {Kind::Scene, {{scene, R"({"objects": [{"components": [{"class": "Rigid"}]}]})"}},
         "assets/scenes/Bad.json: objects[0].components[0] (Rigid): unknown class \"Rigid\""},
        {Kind::Scene, {{scene, R"({"objects": [{"components": [{"class": "Settings"}]}]})"}},
         "assets/scenes/Bad.json: objects[0].components[0] (Settings): \"Settings\" is not a component class"},
        {Kind::Scene, {{scene, R"({"objects": [{"components": [{"mass": 1}]}]})"}},
         "assets/scenes/Bad.json: objects[0].components[0].class: missing: a component names its class"},
        {Kind::Scene, {{scene, MoverScene(R"("target": "ghost")")}},
         "assets/scenes/Bad.json: objects[0].components[0] (Mover).target: no object or component with id \"ghost\" "
         "in this file"},
        {Kind::Scene, {{scene, MoverScene(R"("body": "g")")}},
         "assets/scenes/Bad.json: objects[0].components[0] (Mover).body: \"g\" has no Body"},
        {Kind::Scene, {{scene, MoverScene(R"("waypoints": ["g", 4])")}},
         "assets/scenes/Bad.json: objects[0].components[0] (Mover).waypoints[1]: expected an object id (a string) "
         "or null, got 4"},
        {Kind::Scene, {{scene, MoverScene(R"("onArrive": {"target": "a", "component": "Mover", "method": "Fly"})")}},
         "assets/scenes/Bad.json: objects[0].components[0] (Mover).onArrive: unknown bound call Mover.Fly"},
        {Kind::Scene, {{scene, MoverScene(R"("onArrive": {"target": "g", "component": "Mover", "method": "Arrive"})")}},
         "assets/scenes/Bad.json: objects[0].components[0] (Mover).onArrive.target: \"g\" has no Mover"},
        {Kind::Scene, {{scene, MoverScene(R"("onStop": [{"target": "a", "method": "Arrive"}])")}},
         "assets/scenes/Bad.json: objects[0].components[0] (Mover).onStop[0].component: missing"},
        {Kind::Scene, {{scene, R"({"objects": [{"id": "a"}, {"id": "a"}]})"}},
         "assets/scenes/Bad.json: objects[1].id: id \"a\" is used twice"},
        {Kind::Scene, {{scene, R"({"objects": [{}, {"components": [{"class": "Body", "mass": 1e400}]}]})"}},
         "assets/scenes/Bad.json: objects[1].components[0].mass: 1e400 is out of range for a number (line 1, "
         "column 60)"},
        {Kind::Scene, {{scene, R"({"objects": [{"postion": [0, 0, 0]}]})"}},
         "assets/scenes/Bad.json: objects[0]: unknown object field \"postion\""},
        {Kind::Scene, {{scene, R"({"objects": [{"layer": 32}]})"}},
         "assets/scenes/Bad.json: objects[0].layer: expected a layer 0..31, got 32"},
        {Kind::Scene, {{scene, R"({"objects": [{"rotation": [0, 90]}]})"}},
         "assets/scenes/Bad.json: objects[0].rotation: expected [x, y, z] Euler degrees or a quaternion [x, y, z, w], "
         "got [0,90]"},
        {Kind::Scene, {{scene, R"({"object": []})"}}, "assets/scenes/Bad.json: unknown scene field \"object\""},
        {Kind::Scene, {}, "assets/scenes/Bad.json: file not found"},

        // Templates (errors in the tree show at the clone).
        {Kind::Template, {{tmpl, R"({"children": [{"components": [{"class": "Body", "mass": true}]}]})"}},
         "assets/templates/Bad.json: children[0].components[0] (Body).mass: expected a number, got true"},
        {Kind::Template, {{tmpl, R"({"components": [{"class": "Mover", "target": "nope"}]})"}},
         "assets/templates/Bad.json: components[0] (Mover).target: no object or component with id \"nope\" in this "
         "file"},
        {Kind::Template, {{tmpl, "[1]"}}, "assets/templates/Bad.json: expected an object, got [1]"},
        {Kind::Template, {{tmpl, R"({"position": [0, 1e400, 0]})"}},
         "assets/templates/Bad.json: position[1]: 1e400 is out of range for a number (line 1, column 18)"},
        // Shape, ids and classes are checked when the file is read, before any clone.
        {Kind::Template, {{tmpl, R"({"children": [{}, {"components": [{"class": "Rigid"}]}]})"}},
         "assets/templates/Bad.json: children[1].components[0] (Rigid): unknown class \"Rigid\""},
        {Kind::Template, {{tmpl, R"({"id": "a", "children": [{"components": [{"class": "Body", "id": "a"}]}]})"}},
         "assets/templates/Bad.json: children[0].components[0] (Body).id: id \"a\" is used twice"},
        {Kind::Template, {{tmpl, R"({"children": [{"nmae": "x"}]})"}},
         "assets/templates/Bad.json: children[0]: unknown object field \"nmae\""},
    };

    for (const BadCase& c : cases) {
        Prepare(c);
        // Cleared after Prepare, so that an entry found at the end of the pass comes from this
        // row's load.
        Journal().clear();
        // Filled by whichever loader or stage fails. It is declared outside the switch because the
        // worlds created there are gone by the time it is checked.
        std::optional<assets::AssetError> error;
        // Stays 0 for data assets, which involve no scene.
        int objectsLeft = 0;
        switch (c.kind) {
            // Both kinds share one path. The requested type matters, since a file whose class is
            // known but does not fit it is an error of its own, as in the Upgrade row.
            case Kind::Settings:
            case Kind::AllKinds: {
                auto loaded = assets::LoadDataAssetShared(
                    "Bad", c.kind == Kind::Settings ? typeid(Settings) : typeid(AllKinds));
                if (!loaded) error = loaded.Error();
                // Nothing half-loaded stays in the cache, and asking again
                // gives the same error.
                EXPECT_TRUE(assets::CachedAssetNames().empty()) << c.expected;
                // Asks for Settings in AllKinds rows as well. Only the failure is checked here,
                // not the text.
                EXPECT_EQ(assets::TryLoad<Settings>("Bad").Ok(), false) << c.expected;
                break;
            }
            case Kind::Scene: {
                // A world for each row, living just for this block, so objects from one scene
                // cannot be counted in another.
                World world;
                Scene* s = world.Scenes().CreateScene("Bad");
                auto loaded = assets::LoadSceneFile(world, *s, "Bad");
                if (!loaded) error = loaded.Error();
                // Read while the world still exists. A fault in a late object must also undo those
                // before it: the first scene row has two good objects ahead of the broken one and
                // still has to end with none.
                objectsLeft = s->ObjectCount();
                break;
            }
            case Kind::Template: {
                World world;
                Scene* s = world.Scenes().CreateScene("Main");
                auto loaded = assets::LoadTemplateShared("Bad");
                // Faults in shape, ids or classes end here at the first stage, with no clone
                // attempted.
                if (!loaded) {
                    error = loaded.Error();
                    EXPECT_EQ(assets::LoadTemplate("Bad"), nullptr) << c.expected;  // not cached
                } else {
                    // A wrong value or a reference to an unknown id gets past reading and comes
                    // out when the template is cloned into the world.
                    auto made = assets::TryInstantiate(world, *loaded.Value(), {}, kIdentityRotation);
                    if (!made) error = made.Error();
                }
                // Counted after either stage, so a clone that broke off partway must have removed
                // the objects it had made.
                objectsLeft = s->ObjectCount();
                break;
            }
        }
        // Guards the dereference below. A row that loads without complaint ends the test here, and
        // expected tells which one it was.
        ASSERT_TRUE(error.has_value()) << "loaded without error: " << c.expected;
        // Compares the full text, not a fragment, after the folder path has been reduced to
        // "assets".
        EXPECT_EQ(Shown(*error), c.expected);
        EXPECT_EQ(objectsLeft, 0) << c.expected;
        EXPECT_TRUE(Journal().empty()) << c.expected;  // no created hook ran
    }
}

// Covers the same kind of fault on the route a running program takes, where the caller gets a bare
// false from Boot and the details go to the log.
TEST_F(AssetBadFiles, AFailedSceneLoadIsLoggedAndLeavesTheSceneEmpty) {
    // The first object is valid and the second is not, so an empty scene afterwards shows that the
    // load is dropped as a whole. The empty last member is unused, since Prepare reads just the
    // files.
    Prepare({Kind::Scene,
             {{"scenes/Bad.json", R"({"objects": [{"name": "Fine", "components": [{"class": "Body"}]},
                                                  {"components": [{"class": "Body", "mass": "heavy"}]}]})"}},
             ""});
    World world;
    // Has to be in place before Boot, which relies on it to fill the scene from its file.
    assets::InstallSceneLoader(world);
    world.Scenes().SetBuildList(BuildList{{"Bad"}, "Bad"});
    EXPECT_FALSE(world.Boot());
    // The scene itself remains active after the failure, and only its contents are dropped. The
    // check must stop the test on null because the next line goes through the pointer.
    ASSERT_NE(world.Scenes().ActiveScene(), nullptr);
    EXPECT_EQ(world.Scenes().ActiveScene()->ObjectCount(), 0);
    // The valid object's Body must not have run its created hook either, although nothing was
    // wrong with it.
    EXPECT_TRUE(Journal().empty());
    // The path points at the second object, objects[1], and carries the same wording as the
    // table's errors.
    EXPECT_TRUE(logs.Contains(log::Level::Error, "objects[1].components[0] (Body).mass: expected a number, got \"heavy\""));
    world.Frame(1.0f / 60);  // the aborted objects are freed without trouble
}

}  // namespace
}  // namespace assets_test
