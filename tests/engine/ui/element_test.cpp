/*
 * Exercises the UI elements against a simulated screen: layout, buttons, hit testing, joysticks,
 * fills, labels and signals. Touches are injected first and take effect in the next Step, where
 * the topmost live element under the finger receives them. Direct calls such as Click, HitTest and
 * ScreenRect answer at once, without a step. Tests that watch order append words to the fixture's
 * events list and compare the joined text. Rectangles are x, y, width and height in pixels, with y
 * growing upwards.
 */
#include "ui_fixture.h"

#include "engine/core/scene_object.h"
#include "engine/assets/fields.h"
#include "engine/core/bound_calls.h"
#include "engine/ui/sprite.h"

namespace eng::ui::testing {
namespace {

// Rects are resolved through the nearest ancestor that has one, up to the canvas, which covers the
// screen. The screen is 1000 by 2000 at first, as the expected numbers show.
TEST_F(UiTest, RectTransformFollowsItsParentAndTheScreen) {
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* panel = world.CreateObject("Panel", canvas)->AddComponent<RectTransform>();
    panel->layout.anchorMin = {0, 0.5f};
    panel->layout.anchorMax = {1, 1};
    panel->layout.sizeDelta = {-100, -100};  // 50 px inset on each side
    SceneObject* holder = world.CreateObject("Holder", &panel->Object());
    world.CreateObject("Plain", holder);  // an object without a rect in between
    auto* icon = world.CreateObject("Icon", holder)->AddComponent<RectTransform>();
    // Both anchors sit on the panel's bottom right corner, (950, 1050). The offset moves the pivot
    // to (940, 1060), and since the pivot is the icon's own bottom right corner, its left edge is
    // 940 - 80 = 860.
    icon->layout.anchorMin = icon->layout.anchorMax = {1, 0};
    icon->layout.pivot = {1, 0};
    icon->layout.sizeDelta = {80, 40};
    icon->layout.anchoredPosition = {-10, 10};

    // The anchors span x 0 to 1000 and y 1000 to 2000; taking 50 px off each side leaves 900 by
    // 900 at (50, 1050).
    EXPECT_EQ(panel->ScreenRect(), (PixelRect{50, 1050, 900, 900}));
    EXPECT_EQ(icon->ScreenRect(), (PixelRect{860, 1060, 80, 40}));
    screen().SetSize(2000, 1000);  // laid out afresh on each call
    EXPECT_EQ(panel->ScreenRect(), (PixelRect{50, 550, 1900, 400}));
    // Only a Canvas was added to this object, so the RectTransform comes along with it.
    EXPECT_EQ(canvas->GetComponent<RectTransform>()->ScreenRect(), (PixelRect{0, 0, 2000, 1000}));
}

// One way of making a button usable or not. The function pointer accepts lambdas without captures,
// so a setup works only on the button and views it is given.
struct UsableCase {
    const char* name;
    void (*setUp)(Button& b, View& outer, View& inner);
    // Expected for both routes: the result of Click and whether the handler runs.
    bool clicks;
};

TEST_F(UiTest, ButtonClicksOnlyWhileUsable) {
    const UsableCase cases[] = {
        {"usable", [](Button&, View&, View&) {}, true},
        {"not interactable", [](Button& b, View&, View&) { b.interactable = false; }, false},
        {"component disabled", [](Button& b, View&, View&) { b.SetEnabled(false); }, false},
        {"object inactive", [](Button& b, View&, View&) { b.Object().SetActive(false); }, false},
        {"parent inactive",
         [](Button& b, View&, View&) { b.GetTransform().Parent()->Object().SetActive(false); }, false},
        {"inner view hiding", [](Button&, View&, View& inner) { inner.Hide(); }, false},
        {"outer view hiding", [](Button&, View& outer, View&) { outer.Hide(); }, false},
        {"inner view showing again",
         [](Button&, View&, View& inner) {
             // Hide and Show follow each other with no step between them, so usability must come
             // back as soon as showing begins.
             inner.Hide();
             inner.Show();
         },
         true},
    };
    for (const UsableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The button sits under Holder, inside the inner view, inside the outer one, so each case
        // can block it at a different level.
        SceneObject* outerObj = world.CreateObject("Outer");
        View* outer = outerObj->AddComponent<View>();
        SceneObject* innerObj = world.CreateObject("Inner", outerObj);
        View* inner = innerObj->AddComponent<View>();
        SceneObject* holder = world.CreateObject("Holder", innerObj);
        auto* button = Make<Button>("Button", {100, 100, 200, 100}, holder);
        int clicks = 0;
        button->OnClick().Connect([&] { ++clicks; });
        c.setUp(*button, *outer, *inner);

        // No step has run since the setup, so a view that has merely begun to hide must already
        // refuse the click.
        EXPECT_EQ(button->Click(), c.clicks);
        touch().InjectDown(1, 150, 150);
        touch().InjectUp(1, 150, 150);
        Step();
        // A usable button counts two clicks, one from Click and one from the injected tap; a
        // blocked one counts none by either route.
        EXPECT_EQ(clicks, c.clicks ? 2 : 0);
        // Removing the whole tree keeps this button from taking the next case's touches at the
        // same spot, and from calling a handler whose counter has gone.
        world.Destroy(outerObj);
    }
}

// Records that a bound call reached it. The events pointer is borrowed and must be set before
// Count runs, since Count does not check it.
class Counter : public Component {
public:
    void Count() { events->push_back("call " + Object().Name()); }
    std::vector<std::string>* events = nullptr;
};

TEST_F(UiTest, ButtonRunsItsCallListThenItsHandlers) {
    // The call list stores class and method as text, so both names have to be registered before a
    // click can resolve them.
    AppContext::Get().Classes().RegisterComponent<Counter>("Counter");
    AppContext::Get().BoundCalls().Register<Counter>("Count", &Counter::Count);
    auto* button = Make<Button>("Button", {0, 0, 10, 10});
    for (const char* name : {"A", "B"}) {
        SceneObject* target = world.CreateObject(name);
        target->AddComponent<Counter>()->events = &events;
        button->onClickCalls.push_back(BoundCall{Handle<SceneObject>(target), "Counter", "Count"});
    }
    button->OnClick().Connect([this] { events.push_back("handler"); });
    ASSERT_TRUE(button->Click());
    // Calls run in list order, and handlers connected in code come after them.
    EXPECT_EQ(Joined(), "call A call B handler");

    // A target that is gone is skipped with an error line; the rest still run.
    events.clear();
    world.Destroy(world.FindObjectByName("A"));
    // The click still succeeds, because a missing target affects only its own entry.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Joined(), "call B handler");
}

TEST_F(UiTest, TapClicksAButtonInTheInputStep) {
    auto* button = Make<Button>("Button", {100, 100, 200, 100});
    button->OnClick().Connect([this] { events.push_back("click"); });
    // Logging the frame signal next to the clicks shows at which point of a step the click is
    // raised.
    world.FrameSignal().Connect([this](float) { events.push_back("frame"); });
    struct Gesture {
        glm::vec2 down, up;
        bool clicks;
    };
    const Gesture gestures[] = {
        {{150, 150}, {160, 140}, true},   // down and up inside
        {{150, 150}, {400, 150}, false},  // dragged off
        {{50, 50}, {150, 150}, false},    // began outside
        {{100, 100}, {300, 200}, true},   // edges count as inside
    };
    for (const Gesture& g : gestures) {
        events.clear();
        touch().InjectDown(7, g.down.x, g.down.y);
        Step();
        touch().InjectUp(7, g.up.x, g.up.y);
        Step();
        // The first step yields only "frame". In the second the click precedes "frame", so game
        // code running on the frame signal sees its effects in the same frame.
        EXPECT_EQ(Joined(), g.clicks ? "frame click frame" : "frame frame");
    }
}

TEST_F(UiTest, OverUiCountsLiveTouchTargetsOnly) {
    auto* button = Make<Button>("Button", {0, 0, 100, 100});
    auto* decoration = Make<Image>("Decoration", {200, 0, 100, 100});
    auto* target = Make<Image>("Target", {400, 0, 100, 100});
    // An image lets touches through unless this flag is set, which is the one difference between
    // Target and Decoration.
    target->raycastTarget = true;
    Make<Joystick>("Stick", {600, 0, 100, 100});
    Make<Label>("Label", {800, 0, 100, 100});
    SceneObject* hiddenView = world.CreateObject("Hidden");
    hiddenView->AddComponent<View>()->Hide();
    Make<Button>("HiddenButton", {0, 200, 100, 100}, hiddenView);
    (void)button;
    (void)decoration;

    const struct {
        glm::vec2 p;
        bool over;
    } points[] = {
        {{50, 50}, true},   {{250, 50}, false}, {{450, 50}, true},  {{650, 50}, true},
        {{850, 50}, false}, {{50, 250}, false}, {{50, 500}, false},
    };
    // Buttons, joysticks and flagged images count. Plain images, labels, bare screen and the
    // button inside the hidden view do not.
    for (const auto& pt : points) EXPECT_EQ(ui().IsOverUI(pt.p), pt.over) << pt.p.x << "," << pt.p.y;

    std::vector<bool> seen;
    touch().FingerDown().Connect([&](const input::Finger& f) { seen.push_back(f.IsOverUI()); });
    touch().InjectDown(1, 50, 50);
    touch().InjectDown(2, 250, 50);
    Step();
    // The answer is already known when the down event is raised: the first finger is on the
    // button, the second on the plain image.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(UiTest, TopmostTargetTakesTheTouch) {
    SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto* below = Make<Button>("Below", {0, 0, 200, 200}, canvas);
    auto* cover = Make<Image>("Cover", {0, 0, 100, 100}, canvas);
    // The cover has no click action of its own, yet it keeps touches from the button beneath it.
    cover->raycastTarget = true;
    int clicks = 0;
    below->OnClick().Connect([&] { ++clicks; });
    EXPECT_EQ(ui().HitTest({50, 50}), cover);
    // The point (150, 150) lies outside the 100 px cover, so the button is hit there.
    EXPECT_EQ(ui().HitTest({150, 150}), below);
    touch().InjectDown(1, 50, 50);
    touch().InjectUp(1, 50, 50);
    Step();
    EXPECT_EQ(clicks, 0);

    EXPECT_EQ(ui().ElementsInDrawOrder(), (std::vector<UiElement*>{below, cover}));
    // Siblings are drawn in index order and hit in the reverse order, so changing the index moves
    // both together.
    cover->GetTransform().SetSiblingIndex(0);  // drawn first now, under the button
    EXPECT_EQ(ui().ElementsInDrawOrder(), (std::vector<UiElement*>{cover, below}));
    EXPECT_EQ(ui().HitTest({50, 50}), below);
    touch().InjectDown(1, 50, 50);
    touch().InjectUp(1, 50, 50);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, JoystickFollowsItsOwningFinger) {
    // Base centred at (500, 300), radius 100.
    auto* stick = Make<Joystick>("Stick", {400, 200, 200, 200});
    auto axes = [&] { return glm::vec2(stick->Horizontal(), stick->Vertical()); };

    touch().InjectDown(1, 550, 300);
    Step();
    EXPECT_EQ(stick->OwnerFinger(), 1);
    // The finger is 50 px right of the centre, and 50 / 100 gives 0.5.
    EXPECT_EQ(axes(), glm::vec2(0.5f, 0.0f));
    touch().InjectMove(1, 500, 0);  // 3 radii down: clamped to length 1
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f, -1.0f));
    touch().InjectMove(1, 530, 340);
    touch().InjectDown(2, 450, 250);  // a second finger on a held stick is ignored
    Step();
    // From the centre, the finger is at (30, 40), which is (0.3, 0.4) of the radius. The second
    // finger has no share in it.
    EXPECT_NEAR(stick->Horizontal(), 0.3f, 1e-6f);
    EXPECT_NEAR(stick->Vertical(), 0.4f, 1e-6f);
    touch().InjectMove(2, 400, 200);
    Step();
    EXPECT_NEAR(stick->Horizontal(), 0.3f, 1e-6f);

    touch().InjectUp(1);
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f));
    EXPECT_FALSE(stick->IsHeld());
    touch().InjectMove(2, 600, 300);  // still down, but it never went down on a free stick
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f));

    touch().InjectDown(3, 500, 400);
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f, 1.0f));
    // Deactivating lets go of the finger and zeroes the axes at once, with no step needed.
    stick->Object().SetActive(false);
    EXPECT_EQ(axes(), glm::vec2(0.0f));
    EXPECT_FALSE(stick->IsHeld());
    stick->Object().SetActive(true);
    touch().InjectMove(3, 600, 300);
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f)) << "a released finger does not come back";

    stick->SetAxesForTests(3, 4);
    // The same clamp applies here: (3, 4) has length 5 and is scaled to (0.6, 0.8). Shorter input,
    // as below, passes unchanged.
    EXPECT_EQ(axes(), glm::vec2(0.6f, 0.8f));
    stick->SetAxesForTests(0.25f, -0.5f);
    EXPECT_EQ(axes(), glm::vec2(0.25f, -0.5f));
}

TEST_F(UiTest, FloatingJoystickPutsItsBaseUnderTheFinger) {
    // The whole lower half is the stick's area; a button sits on top of a corner of it.
    auto* stick = Make<Joystick>("Stick", {0, 0, 1000, 1000});
    stick->floating = true;
    stick->radius = 100.0f;
    // Made after the stick and overlapping its area, the button is the upper of the two.
    Make<Button>("Pause", {900, 900, 100, 100});
    auto axes = [&] { return glm::vec2(stick->Horizontal(), stick->Vertical()); };
    EXPECT_FALSE(stick->ShowsBase()) << "nothing drawn before a finger comes";

    touch().InjectDown(1, 300, 400);
    Step();
    ASSERT_EQ(stick->OwnerFinger(), 1);
    // The base centre is the touch point, so the offset, and with it the axes, starts at zero.
    EXPECT_EQ(stick->BaseCentre(), glm::vec2(300, 400));
    EXPECT_EQ(axes(), glm::vec2(0.0f)) << "a finger held still does not steer";
    EXPECT_TRUE(stick->ShowsBase());
    touch().InjectMove(1, 350, 400);
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.5f, 0.0f)) << "from the drag away from where it went down";
    // Three radii down: the base stays where the finger went down.
    touch().InjectMove(1, 300, 100);
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f, -1.0f));
    EXPECT_EQ(stick->BaseCentre(), glm::vec2(300, 400));
    // With dragBase it is dragged along, one radius behind the finger, so turning back answers at once.
    stick->dragBase = true;
    // The base trails by the 100 px radius: with the finger at y 101 it sits at 201, and back at
    // 100 it sits at 200.
    touch().InjectMove(1, 300, 101);
    Step();
    touch().InjectMove(1, 300, 100);
    Step();
    EXPECT_EQ(stick->BaseCentre(), glm::vec2(300, 200));
    touch().InjectMove(1, 300, 250);
    Step();
    // Measured from the dragged base, (250 - 200) / 100 = 0.5 upwards. From the first base at y
    // 400 the stick would still point fully down.
    EXPECT_EQ(axes(), glm::vec2(0.0f, 0.5f));
    stick->dragBase = false;
    touch().InjectUp(1);
    Step();
    EXPECT_EQ(axes(), glm::vec2(0.0f));
    EXPECT_FALSE(stick->ShowsBase()) << "the base goes with the finger";
    EXPECT_TRUE(stick->IsActiveAndEnabled());

    // Anywhere else in the area: a new base there. On the button: the button's.
    touch().InjectDown(2, 800, 50);
    Step();
    // The base is not pushed inwards, although at y 50 part of its 100 px radius falls below the
    // area.
    EXPECT_EQ(stick->BaseCentre(), glm::vec2(800, 50));
    touch().InjectUp(2);
    touch().InjectDown(3, 950, 950);
    Step();
    EXPECT_FALSE(stick->IsHeld()) << "other controls keep their touches";
    touch().InjectUp(3);
    Step();

    // A dead zone of 0.2: still below it, then rising from 0 at its edge.
    stick->deadZone = 0.2f;
    touch().InjectDown(4, 500, 500);
    Step();
    touch().InjectMove(4, 515, 500);
    Step();
    // The offset of 15 px is 0.15 of the radius, which is inside the dead zone.
    EXPECT_EQ(axes(), glm::vec2(0.0f));
    touch().InjectMove(4, 500, 560);
    Step();
    // The offset is 0.6 of the radius, and (0.6 - 0.2) / (1 - 0.2) = 0.5. The rescaling avoids a
    // jump at the edge of the zone and still reaches 1 at full radius.
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-6f);
    EXPECT_EQ(stick->Horizontal(), 0.0f);
}

TEST_F(UiTest, JoystickInAHidingViewLetsGo) {
    SceneObject* hud = world.CreateObject("Hud");
    View* view = hud->AddComponent<View>();
    auto* stick = Make<Joystick>("Stick", {0, 0, 100, 100}, hud);
    touch().InjectDown(1, 100, 50);
    Step();
    // The stick is 100 px wide, so its centre is (50, 50) and its radius 50; a finger on the right
    // edge gives full deflection.
    EXPECT_EQ(stick->Horizontal(), 1.0f);
    view->Hide();
    Step();
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Horizontal(), 0.0f);
    touch().InjectUp(1);
    touch().InjectDown(2, 100, 50);  // nor does a hidden stick take a new finger
    Step(5);
    EXPECT_TRUE(view->IsHidden());
    EXPECT_FALSE(stick->IsHeld());
}

TEST_F(UiTest, ImageFillAmountStaysInRange) {
    auto* image = Make<Image>("Image", {0, 0, 10, 10});
    const struct {
        // NaN needs its own rule, since every ordered comparison with it is false and a plain
        // clamp would let it through. Here it becomes 0.
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1}, {NAN, 0}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        image->SetFillAmount(c.in);
        EXPECT_EQ(image->FillAmount(), c.out) << c.in;
    }
    *FindFloatField(*image, "fillAmount") = 7.0f;  // written by name, as a tween does
    // Writing through the field pointer bypasses SetFillAmount, so the range has to be enforced on
    // reading too.
    EXPECT_EQ(image->FillAmount(), 1.0f);
}

TEST(RichText, TagsAndInlineSprites) {
    // Known tags vanish from the plain text and sprite tags also yield their index, in reading
    // order. Removing a tag leaves the spaces around it, hence the two spaces in "Get  x10".
    const struct {
        const char* text;
        const char* plain;
        std::vector<int> sprites;
    } cases[] = {
        {"plain", "plain", {}},
        {"<b>Bold</b> and <color=#FF0000>red</color>", "Bold and red", {}},
        {"Get <sprite=2> x<size=120%>10</size>", "Get  x10", {2}},
        {"<sprite=0><sprite=11>", "", {0, 11}},
        {"a < b > c", "a < b > c", {}},        // not a known tag
        {"<sprite=x> <sprite=-1>", "<sprite=x> <sprite=-1>", {}},  // bad indices stay text
        {"unclosed <b", "unclosed <b", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripRichText(c.text), c.plain) << c.text;
        EXPECT_EQ(SpriteTagIndices(c.text), c.sprites) << c.text;
    }
}

TEST_F(UiTest, LabelResolvesSpritesThroughItsSet) {
    Sprite coin, gem;
    SpriteSet set;
    set.sprites = {&coin, &gem};
    auto* label = Make<Label>("Label", {0, 0, 10, 10});
    label->SetText("<sprite=1> x3 <sprite=5>");
    EXPECT_EQ(label->SpriteAt(1), nullptr) << "no set yet";
    label->spriteSet = &set;
    // Indices are listed as written in the text, whether or not the set has them; 5 is reported
    // although the set holds two sprites.
    EXPECT_EQ(label->SpriteIndices(), (std::vector<int>{1, 5}));
    // SpriteAt takes an index into the set, not a position in the text. An index outside the set
    // gives null.
    EXPECT_EQ(label->SpriteAt(1), &gem);
    EXPECT_EQ(label->SpriteAt(5), nullptr);
    EXPECT_EQ(label->SpriteAt(-1), nullptr);
}

TEST(SignalStream, RaisesToEveryListenerWithOneRecordPerRaise) {
    SignalStream stream;
    int a = 0, b = 0;
    std::vector<const SignalRecord*> records;
    auto first = stream.OnSignal().Connect([&](const SignalRecord& r) {
        ++a;
        records.push_back(&r);
    });
    // The returned connection is dropped here, yet the listener stays connected; disconnecting
    // takes an explicit Dispose, as with the first one.
    stream.OnSignal().Connect([&](const SignalRecord& r) {
        ++b;
        records.push_back(&r);
        EXPECT_EQ(r.stream, &stream);
        EXPECT_EQ(r.sender, nullptr);
    });
    stream.Raise();
    ASSERT_EQ(records.size(), 2u);
    // Equal addresses mean that both listeners were given the same record, not copies. Only the
    // pointers are compared after Raise has returned.
    EXPECT_EQ(records[0], records[1]);
    first->Dispose();
    stream.Raise();
    // The disposed listener stays at one call while the other goes on to two.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

}  // namespace
}  // namespace eng::ui::testing
