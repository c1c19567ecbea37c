// What the loader does with inputs built to break it: very deep files, long
// chains of data assets, very long arrays, loads that fail half-way through
// assets holding each other, and code that throws while an asset loads.

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/scene_loader.h"
#include "engine/assets/template.h"
#include "engine/core/world.h"
#include "tests/engine/assets/assets_fixture.h"
#include "tests/support/temp_dir.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace assets_test {
namespace {

using namespace eng;
namespace fs = std::filesystem;

// A fresh context over a folder of its own.
class AssetLimits : public AssetsTest {
protected:
    // The base class sets up the context first, and only then is its root pointed at the temporary
    // folder. The live count is shared by the tests, so it is zeroed here to keep one from
    // affecting the next.
    void SetUp() override {
        AssetsTest::SetUp();
        AppContext::Get().SetAssetsRoot(dir.Path().string());
        Linked::Alive() = 0;
    }
    // The base class tears down first, because the count can reach zero only once the cache has
    // let go of its assets.
    void TearDown() override {
        AssetsTest::TearDown();
        EXPECT_EQ(Linked::Alive(), 0) << "every asset went with the cache";
    }
    // Folders are made on demand, so a path may name one that does not exist yet. The stream is a
    // temporary and closes at the end of its statement, so the file is complete before a test
    // loads it.
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((dir.Path() / path).parent_path());
        std::ofstream(dir.Path() / path) << text;
    }
    // Linked0 -> Linked1 -> ... -> Linked<n-1>; `last` is the last one's body.
    void WriteChain(int n, const std::string& last) {
        // The loop stops one short of the end: with n = 3 it writes L0 and L1, each naming the
        // next file, and L2 gets the body in last. In the format string, doubled braces stand for
        // single ones.
        for (int i = 0; i + 1 < n; ++i)
            Write(fmt::format("resources/Chain/L{}.json", i),
                  fmt::format(R"({{"class": "Linked", "value": {}, "next": "Chain/L{}"}})", i, i + 1));
        Write(fmt::format("resources/Chain/L{}.json", n - 1), last);
    }
    // Swaps the temporary folder's path for the word assets wherever it occurs, so that error
    // texts can be compared with fixed strings.
    std::string Shown(const assets::AssetError& error) const {
        std::string text = error.Text();
        const std::string prefix = assets::DisplayPath(dir.Path());
        for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) text.replace(at, prefix.size(), "assets");
        return text;
    }

    test::TempDir dir{"engine-assets-limits"};
};

// Puts depth layers around inner: a depth of 2 with square brackets around 1 gives [[1]]. The full
// size is reserved up front, so long texts do not reallocate as they grow.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    text.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST_F(AssetLimits, FilesNestedPastTheDepthLimitAreRefusedNotRecursedInto) {
    const std::string refused = "nest deeper than 256 levels";
    struct Case {
        const char* name;
        std::string path;
        std::string text;
    };
    // The three files share the name Deep but lie in different folders, so each of the three
    // loaders below finds its own.
    const std::vector<Case> cases = {
        {"a value 100,000 deep", "resources/Deep.json",
         R"({"class": "AllKinds", "grid": )" + Nested(100000, "[", "1", "]") + "}"},
        {"a scene of 12,000 nested children", "scenes/Deep.json",
         R"({"objects": [)" + Nested(12000, R"({"children": [)", "{}", "]}") + "]}"},
        {"a template of 12,000 nested children", "templates/Deep.json",
         Nested(12000, R"({"children": [)", "{}", "]}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.path, c.text);
    }
    auto asset = assets::TryLoad<AllKinds>("Deep");
    ASSERT_FALSE(asset.Ok());
    EXPECT_NE(asset.Error().Text().find(refused), std::string::npos) << asset.Error().Text();
    // A refused file must leave nothing behind: no cached asset here, and no object in the scene
    // further down.
    EXPECT_TRUE(assets::CachedAssetNames().empty());

    World world;
    Scene* scene = world.Scenes().CreateScene("Deep");
    auto loaded = assets::LoadSceneFile(world, *scene, "Deep");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_NE(loaded.Error().Text().find(refused), std::string::npos) << loaded.Error().Text();
    EXPECT_EQ(scene->ObjectCount(), 0);

    auto tmpl = assets::LoadTemplateShared("Deep");
    ASSERT_FALSE(tmpl.Ok());
    EXPECT_NE(tmpl.Error().Text().find(refused), std::string::npos) << tmpl.Error().Text();
}

TEST_F(AssetLimits, TreesUpToTheLimitLoadAndGo) {
    // 127 generations of children: 254 levels of arrays and objects, plus the scene's own two.
    Write("scenes/Tall.json", R"({"objects": [)" + Nested(126, R"({"children": [)", "{}", "]}") + "]}");
    // Each wrapper adds two levels, the innermost object one and the scene's own object and array
    // two. That makes 128 * 2 + 3 = 259, past the limit of 256, while the 126 wrappers above make
    // 255.
    Write("scenes/TooTall.json", R"({"objects": [)" + Nested(128, R"({"children": [)", "{}", "]}") + "]}");
    World world;
    Scene* scene = world.Scenes().CreateScene("Tall");
    auto loaded = assets::LoadSceneFile(world, *scene, "Tall");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error().Text();
    EXPECT_EQ(scene->ObjectCount(), 127);
    // Destroying the single root takes its 126 descendants with it; the scene is checked after a
    // frame has run.
    world.Destroy(loaded.Value()[0]);
    world.Frame(0.0f);
    EXPECT_EQ(scene->ObjectCount(), 0);
    EXPECT_FALSE(assets::LoadSceneFile(world, *scene, "TooTall").Ok());
}

TEST_F(AssetLimits, LongChainsOfDataAssetsLoadWithoutRecursion) {
    constexpr int kLength = 5000;
    // The last asset has no next, which ends the walk below. Each value equals the asset's
    // position in the chain, so a skipped or repeated link would show.
    WriteChain(kLength, fmt::format(R"({{"class": "Linked", "value": {}}})", kLength - 1));
    auto first = assets::TryLoadShared<Linked>("Chain/L0");
    ASSERT_TRUE(first.Ok()) << first.Error().Text();
    int length = 0;
    for (const Linked* at = first.Value().get(); at; at = at->next.get()) {
        EXPECT_EQ(at->value, length);
        ++length;
    }
    EXPECT_EQ(length, kLength);
    EXPECT_EQ(assets::CachedAssetNames().size(), static_cast<std::size_t>(kLength));
    EXPECT_EQ(assets::TryLoadShared<Linked>("Chain/L4321").Value()->value, 4321) << "each is cached by its name";
}

TEST_F(AssetLimits, AFailureAtTheEndOfALongChainNamesItsEndsAndCachesNothing) {
    // Only the last of the 3000 files is bad: it has text where a whole number belongs. The
    // failure has to come back through all the assets that led to it.
    WriteChain(3000, R"({"class": "Linked", "value": "last"})");
    auto first = assets::TryLoadShared<Linked>("Chain/L0");
    ASSERT_FALSE(first.Ok());
    const std::string text = Shown(first.Error());
    // rfind with position 0 can match only at the start of the text, so this checks how the
    // message begins.
    EXPECT_EQ(text.rfind("assets/resources/Chain/L0.json: next: assets/resources/Chain/L1.json: next: ", 0), 0u)
        << text.substr(0, 200);
    // The middle of the path is left out: 3000 assets less 2990 leaves ten named, which are L0 to
    // L2 at the front and L2993 to L2999 at the end.
    EXPECT_NE(text.find("next: (through 2990 more data assets) assets/resources/Chain/L2993.json: next: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("assets/resources/Chain/L2999.json: value: expected a whole number, got \"last\""),
              std::string::npos)
        << text;
    // Written out in full, 3000 paths of at least 30 characters would take 90,000 or more.
    EXPECT_LT(text.size(), 1000u);
    EXPECT_TRUE(assets::CachedAssetNames().empty());
    EXPECT_EQ(Linked::Alive(), 0);
    EXPECT_EQ(assets::Load<Linked>("Chain/L0"), nullptr) << "asking again fails again";
}

TEST_F(AssetLimits, AFailedLoadOfAssetsHoldingEachOtherLeavesNoneAlive) {
    struct Case {
        const char* name;
        const char* b;  // A names B; B names A back, then fails or throws
        const char* message;
    };
    // All three rows fail in B while A is still waiting for it. They differ in the point of
    // failure: reading a field, the check on the value, or an exception thrown by that check.
    const Case cases[] = {
        {"a bad field", R"({"class": "Linked", "next": "A", "value": "x"})",
         "assets/resources/A.json: next: assets/resources/B.json: value: expected a whole number, got \"x\""},
        {"a failed check", R"({"class": "Linked", "next": "A", "value": -1})",
         "assets/resources/A.json: next: assets/resources/B.json: value: must not be negative"},
        {"a check that throws", R"({"class": "Linked", "next": "A", "value": -13})",
         "assets/resources/A.json: next: assets/resources/B.json: cannot be loaded: minus thirteen is unlucky"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("resources/A.json", R"({"class": "Linked", "next": "B", "value": 1})");
        Write("resources/B.json", c.b);
        auto loaded = assets::TryLoadShared<Linked>("A");
        ASSERT_FALSE(loaded.Ok());
        EXPECT_EQ(Shown(loaded.Error()), c.message);
        EXPECT_TRUE(assets::CachedAssetNames().empty());
        // A and B hold each other through next, so reference counts alone would not drop to zero.
        // The count shows that the ring is broken when the load fails.
        EXPECT_EQ(Linked::Alive(), 0);
        // Load turns the failure into a null pointer and a logged error, where TryLoadShared hands
        // the error back.
        EXPECT_EQ(assets::Load<Linked>("A"), nullptr) << "logged, not thrown, and not cached";
        EXPECT_TRUE(logs.Contains(log::Level::Error, "B.json"));
    }
    // Loaded, the pair lives with the cache and goes with it (checked at tear-down).
    Write("resources/B.json", R"({"class": "Linked", "next": "A", "value": 2})");
    // A.json is still the one from the last round. No failure was cached, so this load sees the
    // new B.json.
    auto pair = assets::TryLoadShared<Linked>("A");
    ASSERT_TRUE(pair.Ok()) << pair.Error().Text();
    EXPECT_EQ(pair.Value()->next->next, pair.Value());
    EXPECT_EQ(Linked::Alive(), 2);
}

// This thread's CPU time: other work on a loaded machine does not count.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Two seconds and 500,000,000 nanoseconds give 2.5.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Median CPU seconds of `runs` calls.
double MedianSeconds(int runs, const std::function<void()>& fn) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuSeconds();
        fn();
        times.push_back(CpuSeconds() - start);
    }
    // After sorting, the middle entry is the median: index 1 of 3 runs, so one slow run does not
    // decide the result. runs must be at least 1, since an empty list has no middle.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string ManyRoots(int n) {
    std::string text = R"({"objects": [)";
    // The separator goes before each entry but the first, because JSON allows no comma after the
    // last one.
    for (int i = 0; i < n; ++i) text += fmt::format(R"({}{{"name": "o{}", "tag": "t"}})", i ? ", " : "", i);
    return text + "]}";
}

// Four times the input in at most about five times the time: a quadratic
// parse or teardown would take sixteen.
TEST_F(AssetLimits, LongArraysParseAndManyRootsGoInLinearTime) {
    constexpr int kSmall = 12000;
    const std::string small = ManyRoots(kSmall);
    const std::string large = ManyRoots(4 * kSmall);
    // A failed ASSERT returns from the lambda, which compiles only where the return type is void.
    auto parse = [](const std::string& text) {
        auto parsed = assets::ParseJson(text, "roots.json");
        ASSERT_TRUE(parsed.Ok()) << parsed.Error().Text();
    };
    const double parseSmall = MedianSeconds(3, [&] { parse(small); });
    const double parseLarge = MedianSeconds(3, [&] { parse(large); });
    // Linear work gives a ratio near 4 and quadratic work one near 16, so a factor of 8 tells them
    // apart. The extra 0.05 s absorbs noise in very short times: 0.01 s for the small input allows
    // 0.13 s for the large one.
    EXPECT_LT(parseLarge, 8.0 * parseSmall + 0.05) << parseSmall << " s, then " << parseLarge << " s";

    // The destruction of every root, one by one, and the frame that frees them.
    auto teardown = [](const std::string& text) -> double {
        World world;
        Scene* scene = world.Scenes().CreateScene("Roots");
        auto json = assets::ParseJson(text, "roots.json");
        if (!json.Ok() || !assets::LoadSceneJson(world, *scene, json.Value(), "roots.json").Ok()) {
            // This lambda returns a double, so a fatal assertion would not compile here; the
            // failure is recorded and a value returned instead.
            ADD_FAILURE() << "the roots did not load";
            return 0.0;
        }
        // The clock starts after parsing and loading, so only the destruction and the frame are
        // counted. The world itself goes away after the result has been worked out.
        const double start = CpuSeconds();
        for (SceneObject* root : scene->RootObjects()) world.Destroy(root);
        world.Frame(0.0f);
        return CpuSeconds() - start;
    };
    // MedianSeconds times a whole call and would include the loading, so the median is taken here
    // from the times that teardown returns.
    auto medianTeardown = [&](const std::string& text) {
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) times.push_back(teardown(text));
        std::sort(times.begin(), times.end());
        return times[1];
    };
    const double destroySmall = medianTeardown(small);
    const double destroyLarge = medianTeardown(large);
    EXPECT_LT(destroyLarge, 8.0 * destroySmall + 0.05) << destroySmall << " s, then " << destroyLarge << " s";
}

}  // namespace
}  // namespace assets_test
