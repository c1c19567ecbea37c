/*
 * Drives the touch module through whole world frames. Injected downs, moves and ups wait in a
 * queue until the next frame's input step turns them into finger signals. The fixture listens to
 * five of these signals and appends each name and finger index to one shared list, which Frame()
 * empties, fills by running 0.1 s and joins into text such as "down1 update1". Tests therefore
 * inject first, then call Frame() and compare the order as a string.
 */
#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng::input {
namespace {

class TouchTest : public test::FrameFixture {
protected:
    TouchTest() {
        auto record = [this](Signal<const Finger&>& s, std::string what) {
            // The name is captured by value because the parameter is gone once record returns.
            // Dropping the returned connection does not unsubscribe: later frames still record.
            s.Connect([this, what](const Finger& f) { events.push_back(what + std::to_string(f.Index())); });
        };
        record(touch.FingerDown(), "down");
        record(touch.FingerUpdate(), "update");
        record(touch.FingerUp(), "up");
        record(touch.FingerTap(), "tap");
        record(touch.FingerSwipe(), "swipe");
    }
    std::string Frame() {
        events.clear();
        world.Frame(0.1f);
        std::string out;
        for (const auto& s : events) out += (out.empty() ? "" : " ") + s;
        return out;
    }
    std::vector<int> Active() const {
        std::vector<int> ids;
        for (const Finger* f : touch.Fingers()) ids.push_back(f->Index());
        return ids;
    }

    World& world = FrameHarness::world();
    Touch& touch = world.GetModule<Touch>();
    std::vector<std::string> events;
};

TEST_F(TouchTest, OneFrameRunsDownsUpdatesUpsThenGestures) {
    touch.InjectDown(1, 100, 100);
    touch.InjectDown(2, 500, 500);
    EXPECT_TRUE(touch.Fingers().empty()) << "injection waits for the input step";
    EXPECT_EQ(Frame(), "down1 down2 update1 update2");
    EXPECT_EQ(Active(), (std::vector<int>{1, 2}));

    touch.InjectUp(1, 105, 100);
    touch.InjectDown(3, 0, 0);
    touch.InjectMove(2, 800, 500);
    // Without a position the up happens where the finger last was, x = 800, which makes a 300 px
    // swipe from 500. Finger 1 moved 5 px and taps.
    touch.InjectUp(2);
    // The leaving fingers are still listed while their ups are raised.
    std::vector<int> listedAtUp;
    touch.FingerUp().Connect([&](const Finger&) { listedAtUp = Active(); });
    EXPECT_EQ(Frame(), "down3 update1 update2 update3 up1 up2 tap1 swipe2");
    EXPECT_EQ(listedAtUp, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Active(), (std::vector<int>{3}));
}

TEST_F(TouchTest, FingerEventsComeBeforeTheFrameHooks) {
    // The hook writes to the same list as the finger handlers, so its place in the string shows
    // the order.
    world.FrameSignal().Connect([this](float) { events.push_back("frame"); });
    touch.InjectDown(4, 1, 1);
    EXPECT_EQ(Frame(), "down4 update4 frame");
}

TEST_F(TouchTest, FingerKeepsPositionsAndAge) {
    touch.InjectDown(1, 10, 20);
    Frame();
    touch.InjectMove(1, 30, 20);
    touch.InjectMove(1, 40, 60);  // the last move of a frame wins
    Frame();
    const Finger* f = touch.FindFinger(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->StartScreenPosition(), glm::vec2(10, 20));
    EXPECT_EQ(f->ScreenPosition(), glm::vec2(40, 60));
    // Measured from the previous frame: 40 - 10 and 60 - 20. The earlier move to 30, 20 leaves no
    // trace.
    EXPECT_EQ(f->ScreenDelta(), glm::vec2(30, 40));
    EXPECT_EQ(f->SwipeScreenDelta(), glm::vec2(30, 40));
    // The frame of the down adds no age, so two frames give 0.1 s and three give 0.2 s.
    EXPECT_FLOAT_EQ(f->Age(), 0.1f);
    Frame();
    EXPECT_EQ(f->ScreenDelta(), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(f->Age(), 0.2f);
}

TEST_F(TouchTest, GesturesByDurationAndDistance) {
    // Each held frame lasts 0.1 s. A 19 px move still taps after three of them, but a still finger
    // no longer does after four; 200 px swipes after five and not after six; 30 px after one frame
    // is neither.
    const struct {
        int heldFrames;
        float dx;
        const char* gesture;  // what follows the up
    } cases[] = {
        {0, 0, "tap"},    {3, 19, "tap"},     {4, 0, ""},        {1, 30, ""},
        {2, 60, "swipe"}, {5, 200, "swipe"},  {6, 200, ""},
    };
    for (const auto& c : cases) {
        touch.InjectDown(9, 100, 100);
        for (int i = 0; i < c.heldFrames; ++i) Frame();
        touch.InjectUp(9, 100 + c.dx, 100);
        const std::string events = Frame();
        // Skips the three characters of "up9", leaving " tap9" or nothing. The search cannot stop
        // inside "update9", and the earlier events, which vary with heldFrames, are cut off.
        const std::string tail = events.substr(events.find("up9") + 3);
        EXPECT_EQ(tail, std::string(*c.gesture ? " " : "") + (*c.gesture ? c.gesture + std::string("9") : ""))
            << c.heldFrames << " frames, " << c.dx << " px";
    }
}

TEST_F(TouchTest, ReusedIdAfterAnUpStartsNextFrame) {
    touch.InjectDown(1, 0, 0);
    touch.InjectUp(1, 0, 0);
    // A down for an id whose up is still queued is held back, so the first touch completes as a
    // tap before the second begins.
    touch.InjectDown(1, 50, 50);
    EXPECT_EQ(Frame(), "down1 update1 up1 tap1");
    EXPECT_EQ(Frame(), "down1 update1");
    EXPECT_EQ(touch.FindFinger(1)->StartScreenPosition(), glm::vec2(50, 50));
}

TEST_F(TouchTest, BadInjectionsAreReportedAndIgnored) {
    log::Capture capture;
    touch.InjectMove(5, 1, 1);
    touch.InjectUp(6);
    touch.InjectDown(7, 0, 0);
    touch.InjectDown(7, 9, 9);
    EXPECT_EQ(Frame(), "down7 update7");
    // The move of 5, the up of 6 and the second down of 7, which has no up before it.
    EXPECT_EQ(capture.Texts(log::Level::Warning).size(), 3u);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "finger 7 went down twice"));
}

TEST_F(TouchTest, OverUiAndRayComeFromTheirProviders) {
    touch.SetOverUiTest([](glm::vec2 p) { return p.x < 100; });
    touch.SetRayProvider([](glm::vec2 p) { return Ray{{p.x, p.y, -10}, {0, 0, 1}}; });
    touch.InjectDown(1, 50, 0);
    touch.InjectDown(2, 150, 0);
    Frame();
    EXPECT_TRUE(touch.FindFinger(1)->IsOverUI());
    EXPECT_FALSE(touch.FindFinger(2)->IsOverUI());
    touch.InjectMove(1, 500, 0);
    Frame();
    // IsOverUI follows the finger to x = 500, while StartedOverUI keeps the answer from the down
    // at x = 50.
    EXPECT_FALSE(touch.FindFinger(1)->IsOverUI());
    EXPECT_TRUE(touch.FindFinger(1)->StartedOverUI());
    EXPECT_EQ(touch.FindFinger(2)->GetRay().origin, glm::vec3(150, 0, -10));
}

TEST_F(TouchTest, RayGoesThroughTheMainCamera) {
    world.GetModule<Screen>().SetSize(1000, 2000);
    SceneObject* cam = world.CreateObject("Camera");
    cam->AddComponent<render::Camera>();
    // The camera is moved but not turned, so the ray through the centre runs along +z at height 5.
    cam->GetTransform().SetPosition({0, 5, -10});
    touch.InjectDown(1, 500, 1000);  // the screen's centre
    touch.InjectDown(2, 1000, 1000);
    Frame();
    const Ray centre = touch.GetRay(*touch.FindFinger(1));
    EXPECT_NEAR(centre.direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.direction.z, 1.0f, 1e-5f);
    EXPECT_NEAR(centre.origin.y, 5.0f, 1e-4f);
    EXPECT_GT(touch.GetRay(*touch.FindFinger(2)).direction.x, 0.1f) << "right edge looks right";
}

TEST_F(TouchTest, HandlersComeAndGo) {
    int calls = 0;
    DisposablePtr connection = touch.FingerTap().Connect([&](const Finger&) { ++calls; });
    touch.InjectDown(1, 0, 0);
    touch.InjectUp(1);
    Frame();
    connection->Dispose();
    touch.InjectDown(1, 0, 0);
    touch.InjectUp(1);
    Frame();
    EXPECT_EQ(calls, 1);

    // Declared outside the block so that the connection outlives its world.
    DisposablePtr late;
    {
        World other;
        late = other.GetModule<Touch>().FingerDown().Connect([](const Finger&) {});
    }
    late->Dispose();  // the source is gone: nothing happens
}

TEST_F(TouchTest, FailingHandlerIsLoggedAndTheStepGoesOn) {
    // With this off the throw ends up in the log instead of leaving Frame(), and update1 still
    // follows down1.
    world.SetRethrowExceptions(false);
    log::Capture capture;
    touch.FingerDown().Connect([](const Finger&) { throw std::runtime_error("boom"); });
    touch.InjectDown(1, 0, 0);
    EXPECT_EQ(Frame(), "down1 update1");
    EXPECT_TRUE(capture.Contains(log::Level::Error, "boom"));
}

}  // namespace
}  // namespace eng::input
