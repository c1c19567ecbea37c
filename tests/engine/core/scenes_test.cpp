/*
 * Drives scene loading, replacing and unloading through a test world, and parses build lists. The
 * fixture installs a build list and a loader that builds two objects per scene, then boots into
 * scene A; tests request further loads and step frames until the returned operation completes.
 * Hook lines in the log, each starting with its frame number, show when objects are created,
 * started and destroyed relative to that completion. The build list tests at the end need no
 * world: they check the parser's error texts and the project's own file.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"

namespace eng {
namespace {

using test::FrameFixture;
using test::HookRecorder;
using Lines = std::vector<std::string>;

// Each scene holds "<scene>-obj" (with a recorder) and an inactive "<scene>-off".
class CoreScenes : public FrameFixture {
protected:
    // The build list and the loader have to be in place before Boot(), because Boot() loads the
    // first scene before it returns.
    void SetUp() override {
        world().Scenes().SetBuildList(BuildList{{"A", "B", "C"}, "A"});
        world().Scenes().SetSceneLoader([this](World& w, Scene& scene, const std::string& name) {
            ++loads;
            TreeBuilder b = w.BeginBuild(&scene);
            SceneObject* obj = b.CreateObject(name + "-obj");
            b.AddComponent<HookRecorder>(*obj);
            b.CreateObject(name + "-off")->SetActive(false);
            b.Finish();
            // The objects are built before the failure is returned, so scene C still turns up in
            // the world and the failure shows on the operation.
            return name != "C";  // C stands for a broken file
        });
        ASSERT_TRUE(world().Boot());
    }
    int loads = 0;
};

TEST_F(CoreScenes, BootLoadsTheFirstSceneSynchronously) {
    EXPECT_EQ(world().Scenes().ActiveSceneName(), "A");
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(log.Lines(), (Lines{"0 A-obj created"}));
    Step();
    EXPECT_EQ(log.Only("started"), (Lines{"1 A-obj started"}));
}

TEST_F(CoreScenes, ReplacingLoadCompletesLaterAndSwapsEverything) {
    Handle<SceneObject> oldObj(world().FindObjectByName("A-obj"));
    // The loader creates the "-off" object last, so it is at the back of the list.
    Handle<SceneObject> oldOff(world().Scenes().ActiveScene()->ObjectList().back());
    int replaced = 0;
    // SceneReplaced falls between the two scenes: the old objects are gone and the loader has not
    // yet filled the new scene, hence a count of 0.
    world().Scenes().SceneReplaced().Connect([&](Scene& s) {
        ++replaced;
        EXPECT_EQ(s.ObjectCount(), 0);  // before the new objects exist
    });
    Step();
    AsyncOperationPtr op = world().Scenes().LoadSceneAsync(1);
    op->OnCompleted([&] {
        log.Add(frame(), "op", "completed");
        EXPECT_FALSE(oldObj);
        EXPECT_FALSE(oldOff);  // inactive objects go too
        EXPECT_EQ(world().Scenes().ActiveSceneName(), "B");
        EXPECT_EQ(world().Scenes().SceneCount(), 1);
    });
    EXPECT_FALSE(op->IsDone());  // never inside the request
    log.Clear();
    Step(2);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_EQ(op->GetScene(), world().Scenes().ActiveScene());
    EXPECT_EQ(replaced, 1);
    // The request was made in frame 1. Frame 2 still gives A-obj its physics step, then swaps the
    // scenes before the frame hooks, so A-obj gets no "frame" line. B-obj is created in frame 2
    // but has its first start and updates in frame 3.
    EXPECT_EQ(log.Lines(), (Lines{"2 A-obj physics-step", "2 A-obj destroyed", "2 B-obj created", "2 op completed",
                                  "3 B-obj started", "3 B-obj physics-step", "3 B-obj frame",
                                  "3 B-obj after-frame"}));
    bool late = false;
    op->OnCompleted([&] { late = true; });  // already done: at once
    EXPECT_TRUE(late);
}

TEST_F(CoreScenes, LatencyAndRequestOrder) {
    world().Scenes().SetLoadLatencyFrames(3);
    // Both requests are made in frame 0. The first is due after 3 frames and the second after 1,
    // but requests finish in the order they were made, so both complete in frame 3. Changing the
    // latency afterwards does not shorten a request already waiting.
    auto first = world().Scenes().LoadSceneAsync(1, LoadMode::Additive);
    world().Scenes().SetLoadLatencyFrames(1);
    auto second = world().Scenes().LoadSceneAsync(2, LoadMode::Additive);
    Step(2);
    EXPECT_FALSE(first->IsDone());
    EXPECT_FALSE(second->IsDone());  // held behind the earlier request
    Step();
    EXPECT_TRUE(first->IsDone() && second->IsDone());
    // Additive loads keep the active scene.
    EXPECT_EQ(world().Scenes().ActiveSceneName(), "A");
    ASSERT_EQ(world().Scenes().SceneCount(), 4);  // Test, A, B, C
    EXPECT_EQ(world().Scenes().SceneAt(3)->Name(), "C");
    EXPECT_TRUE(second->Failed());  // C's loader reported a failure
    EXPECT_FALSE(first->Failed());
}

TEST_F(CoreScenes, UnknownBuildIndexLogsAndNeverCompletes) {
    log::Capture capture;
    // Only indices 0 to 2 exist. A bad request still returns an operation, which stays pending, so
    // code waiting for its completion is not called; the error log is the sign of the mistake.
    auto op = world().Scenes().LoadSceneAsync(7);
    auto byName = world().Scenes().LoadSceneAsync("Nowhere");
    Step(5);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(byName->IsDone());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "build index 7"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "'Nowhere'"));
    EXPECT_EQ(world().Scenes().ActiveSceneName(), "A");
}

// Counts its destroyed hook and its destructor.
struct Counted : Component {
    // Static, so the counts outlive the objects they count. The test sets them back to zero just
    // before it leaves the scene.
    static inline int destroyed = 0, freed = 0;
    void OnDestroyed() override { ++destroyed; }
    ~Counted() override { ++freed; }
};

// The frame that leaves a scene runs its objects' destroyed hooks; their
// memory goes over the next frames, and all of it.
TEST_F(CoreScenes, ALeftScenesObjectsAreDestroyedInThatFrameAndFreedOverTheNextOnes) {
    constexpr int kCount = 20000;
    world().Scenes().SetSceneLoader([](World& w, Scene& scene, const std::string&) {
        TreeBuilder b = w.BeginBuild(&scene);
        SceneObject* root = b.CreateObject("root");
        // Odd indices go under root and even ones become roots of their own, so half of the 20000
        // objects are destroyed through a parent and half directly.
        for (int i = 0; i < kCount; ++i) b.AddComponent<Counted>(*b.CreateObject("o", i % 2 ? root : nullptr));
        b.Finish();
        return true;
    });
    world().Scenes().LoadSceneAsync(1);
    Step(2);
    ASSERT_EQ(world().Scenes().ActiveSceneName(), "B");
    Handle<SceneObject> one(world().FindObjectByName("o"));
    ASSERT_TRUE(one);
    Counted::destroyed = Counted::freed = 0;
    Handle<Scene> b(world().Scenes().ActiveScene());
    // The same loader fills scene A with another 20000 Counted objects. Those stay alive, so the
    // counters still speak for the objects of B alone.
    auto op = world().Scenes().LoadSceneAsync(0);
    Step();
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(Counted::destroyed, kCount);
    EXPECT_EQ(Counted::freed, 0) << "the leaving frame frees nothing";
    EXPECT_FALSE(one);
    EXPECT_FALSE(b) << "the left scene's handles end with its frame";
    // The limit of 600 frames ends the loop if freeing stalls. Passing takes an average of about
    // 34 objects freed per frame.
    for (int i = 0; i < 600 && Counted::freed < kCount; ++i) Step();
    EXPECT_EQ(Counted::freed, kCount);
    EXPECT_EQ(Counted::destroyed, kCount) << "no hook runs twice";
}

TEST_F(CoreScenes, UnloadByBuildIndex) {
    world().Scenes().LoadSceneAsync(1, LoadMode::Additive);
    Step();
    Handle<SceneObject> b(world().FindObjectByName("B-obj"));
    ASSERT_TRUE(b);
    auto op = world().Scenes().UnloadSceneAsync(1);
    std::string unloaded;
    // The name is read inside the completion callback because the scene still exists there; after
    // the frame GetScene() returns null.
    op->OnCompleted([&] { unloaded = op->GetScene()->Name(); });
    Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(unloaded, "B");
    EXPECT_EQ(op->GetScene(), nullptr);  // freed at the end of that frame
    EXPECT_FALSE(b);
    EXPECT_EQ(world().Scenes().FindScene("B"), nullptr);
    EXPECT_EQ(world().FindFirst<HookRecorder>()->Object().Name(), "A-obj");
}

struct BuildListCase {
    const char* json;
    const char* error;  // "" when it parses
};

class CoreBuildList : public ::testing::TestWithParam<BuildListCase> {};

TEST_P(CoreBuildList, ParsesOrNamesTheField) {
    std::string error;
    auto list = BuildList::Parse(GetParam().json, "build.json", &error);
    if (*GetParam().error == '\0') {
        ASSERT_TRUE(list) << error;
    } else {
        EXPECT_FALSE(list);
        EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
        // rfind with position 0 matches only at the start of the text, so the error must begin
        // with the file name handed to Parse().
        EXPECT_EQ(error.rfind("build.json: ", 0), 0u) << error;
    }
}

// "first" may be left out, but when given it must name a listed scene. The misspelt "frist" is an
// error rather than being ignored, so a typing slip cannot silently change the boot scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoreBuildList,
    ::testing::Values(BuildListCase{R"({"scenes": ["Boot", "Level01"], "first": "Level01"})", ""},
                      BuildListCase{R"({"scenes": ["Boot"]})", ""},
                      BuildListCase{R"({"scenes": "Boot"})", "\"scenes\" must be an array"},
                      BuildListCase{R"({"scenes": ["A", 3]})", "\"scenes\"[1] must be a string"},
                      BuildListCase{R"({"scenes": ["A", "A"]})", "listed twice"},
                      BuildListCase{R"({"scenes": ["A"], "first": "B"})", "\"first\": scene \"B\""},
                      BuildListCase{R"({"scenes": ["A"], "frist": "A"})", "unknown field \"frist\""},
                      BuildListCase{R"({"scenes": [)", "not valid JSON"}));

TEST(CoreBuildListFile, TheProjectBuildListLoads) {
    std::string error;
    // This reads the real file below the assets root, so an edit to the project's build list can
    // make this test fail.
    auto list = BuildList::LoadFile(AppContext::Get().AssetsRoot() + "/build.json", &error);
    ASSERT_TRUE(list) << error;
    EXPECT_GE(list->IndexOf(list->first), 0);
}

}  // namespace
}  // namespace eng
