// Draws a small fixed scene offscreen and reads the pixels back: a cube in
// front of the camera on a ground plane, a label and a half-filled image.
// Skips (with the reason) where no GL 3.3 context can be had.

#include "app/window/window_host.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/view.h"
#include "tests/app/hidden_window.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/temp_dir.h"

#include <SDL2/SDL.h>
#include <stb_image.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace app::window {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;

// Each test gets a fresh world and a hidden window of 360 x 640. The usual course is to build the
// scene, change something, call Draw and test colours at points worked out from the layout.
class WindowPixels : public eng::test::FrameFixture {
protected:
    void SetUp() override {
        eng::ui::RegisterUiClasses(eng::AppContext::Get());
        std::string error;
        if (!test::OpenHidden(host, world(), kWidth, kHeight, &error))
            GTEST_SKIP() << "no GL 3.3 context here: " << error;
    }

    // Puts both anchors and the pivot at the bottom left, so the rect reads as plain screen
    // pixels: {40, 40, 280, 60} covers x from 40 to 320 and y from 40 to 100. The checks rely on
    // this to know where to look.
    eng::ui::RectTransform* Rect(eng::SceneObject* o, eng::PixelRect r) {
        auto* rt = o->AddComponent<eng::ui::RectTransform>();
        rt->layout.anchorMin = rt->layout.anchorMax = {0, 0};
        rt->layout.pivot = {0, 0};
        rt->layout.anchoredPosition = {r.x, r.y};
        rt->layout.sizeDelta = {r.width, r.height};
        return rt;
    }

    // Sets label and image, which are null until then, so it has to run before a test uses either.
    void BuildScene() {
        eng::SceneObject* camera = Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<eng::render::Camera>();
        camera->GetTransform().SetPosition({0.0f, 2.5f, -5.0f});
        // Aims at the cube's centre, which puts the cube in the middle of the picture, where the
        // tests sample it.
        camera->GetTransform().LookAt(glm::vec3(0.0f, 0.5f, 0.0f));

        eng::SceneObject* ground = Create("Ground");
        ground->AddComponent<eng::render::MeshFilter>()->SetSharedMesh(eng::render::BuiltinMesh("Plane"));
        ground->AddComponent<eng::render::Renderer>()->SetColor({0.35f, 0.6f, 0.3f, 1.0f});

        eng::SceneObject* cube = Create("Cube");
        cube->GetTransform().SetPosition({0.0f, 0.5f, 0.0f});
        cube->AddComponent<eng::render::MeshFilter>()->SetSharedMesh(eng::render::BuiltinMesh("Cube"));
        cube->AddComponent<eng::render::Renderer>()->SetColor({0.9f, 0.1f, 0.1f, 1.0f});

        label = Rect(Create("Title"), kLabelRect)->Object().AddComponent<eng::ui::Label>();
        label->text = "<b>SCORE</b> 42";
        label->fontSize = 48.0f;

        image = Rect(Create("Bar"), kImageRect)->Object().AddComponent<eng::ui::Image>();
        image->color = {0.1f, 0.2f, 0.9f, 1.0f};
        image->fillMethod = eng::ui::FillMethod::Horizontal;
        // Half of 280 pixels: blue from x = 40 to 180, nothing from there to 320.
        image->SetFillAmount(0.5f);
    }

    // Steps the world before rendering so that changes made since the last picture take effect.
    // That step also advances fades, popups and particles by one frame.
    Pixels Draw() {
        Step();
        host.Render(world(), eng::test::kFrameDt);
        return host.ReadPixels();
    }

    // Pixel at screen point (x, y), origin bottom left.
    static const uint8_t* At(const Pixels& p, int x, int y) { return p.At(x, p.height - 1 - y); }

    // The label spans y from 540 to 610 and the bar below it 40 to 100, which leaves the middle of
    // the picture to the cube.
    static constexpr eng::PixelRect kLabelRect{30, 540, 300, 70};
    static constexpr eng::PixelRect kImageRect{40, 40, 280, 60};

    WindowHost host;
    eng::ui::Label* label = nullptr;
    eng::ui::Image* image = nullptr;
};

TEST_F(WindowPixels, CubeLabelAndHalfFilledImage) {
    BuildScene();
    const Pixels p = Draw();
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);

    const uint8_t* centre = At(p, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[0], 120) << "the cube's red at the centre";
    EXPECT_LT(centre[1], 60);
    EXPECT_LT(centre[2], 60);

    // The ground under the cube, the sky above everything.
    const uint8_t* ground = At(p, kWidth / 2, 150);
    EXPECT_GT(ground[1], ground[0]);
    EXPECT_GT(ground[1], ground[2]);
    const uint8_t* sky = At(p, 5, kHeight - 5);
    EXPECT_GT(sky[2], sky[0]);

    // The rect holds 300 x 70 = 21000 pixels. Requiring only 300 white ones shows that text is
    // there without depending on exact glyph shapes or smoothed edges.
    int white = 0;
    for (int y = int(kLabelRect.y); y < int(kLabelRect.y + kLabelRect.height); ++y)
        for (int x = int(kLabelRect.x); x < int(kLabelRect.x + kLabelRect.width); ++x) {
            const uint8_t* c = At(p, x, y);
            if (c[0] > 220 && c[1] > 220 && c[2] > 220) ++white;
        }
    EXPECT_GT(white, 300) << "the label's white text";

    // The image's colour is about (25, 51, 230) in bytes, so these limits leave room for rounding
    // and still reject sky, ground and cube.
    auto isBlue = [](const uint8_t* c) { return c[2] > 180 && c[0] < 80 && c[1] < 110; };
    const int row = int(kImageRect.y + kImageRect.height / 2);
    int filled = 0;
    int empty = 0;
    const int steps = 100;
    // Samples one row in 100 even columns and leaves out two at each end, so 48 remain in each
    // half. The samples next to the middle fall at x = 178 and x = 181, on either side of the
    // fill's edge at 180.
    for (int i = 2; i < steps - 2; ++i) {
        const int x = int(kImageRect.x + kImageRect.width * (float(i) + 0.5f) / float(steps));
        const bool blue = isBlue(At(p, x, row));
        if (i < steps / 2) filled += blue;
        else empty += !blue;
    }
    EXPECT_EQ(filled, steps / 2 - 2) << "the left half is filled";
    EXPECT_EQ(empty, steps / 2 - 2) << "the right half is not";

    // The fill follows the amount from frame to frame.
    image->SetFillAmount(1.0f);
    const Pixels full = Draw();
    EXPECT_TRUE(isBlue(At(full, int(kImageRect.x + kImageRect.width * 0.9f), row)));
    image->SetFillAmount(0.0f);
    const Pixels none = Draw();
    EXPECT_FALSE(isBlue(At(none, int(kImageRect.x + kImageRect.width * 0.1f), row)));
}

TEST_F(WindowPixels, MultisampledFramesResolveToTheSamePicture) {
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    options.samples = 4;
    std::string error;
    // Opens the fixture's host a second time, now asking for four samples per pixel. The scene is
    // built only afterwards and drawn through the new window.
    ASSERT_TRUE(host.Open(options, &error)) << error;
    BuildScene();
    const Pixels p = Draw();
    const uint8_t* centre = At(p, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre[0], 120);
    EXPECT_LT(centre[1], 60);
    const int row = int(kImageRect.y + kImageRect.height / 2);
    // A quarter along the bar is x = 110, inside the half fill; three quarters is x = 250, outside
    // it. Both lie far from the edges that multisampling softens.
    EXPECT_GT(At(p, int(kImageRect.x + kImageRect.width * 0.25f), row)[2], 180);
    EXPECT_LT(At(p, int(kImageRect.x + kImageRect.width * 0.75f), row)[2], 180);
}

TEST_F(WindowPixels, FillMethodsCoverTheirShareOfTheImage) {
    BuildScene();
    struct Case {
        const char* name;
        eng::ui::FillMethod method;
        float amount;
        // Which quarters of the image are filled: top left, top right, bottom left, bottom right.
        bool quarters[4];
    };
    const Case cases[] = {
        {"horizontal half", eng::ui::FillMethod::Horizontal, 0.5f, {true, false, true, false}},
        {"radial half: clockwise from the top", eng::ui::FillMethod::Radial, 0.5f, {false, true, false, true}},
        {"radial quarter", eng::ui::FillMethod::Radial, 0.25f, {false, true, false, false}},
        {"radial three quarters", eng::ui::FillMethod::Radial, 0.75f, {false, true, true, true}},
        {"no fill method ignores the amount", eng::ui::FillMethod::None, 0.25f, {true, true, true, true}},
    };
    auto isBlue = [](const uint8_t* c) { return c[2] > 180 && c[0] < 80 && c[1] < 110; };
    // The same image is reused, so each case sets both method and amount and inherits nothing from
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->fillMethod = c.method;
        image->SetFillAmount(c.amount);
        const Pixels p = Draw();
        // The points follow the order of the quarters array: top left, top right, bottom left,
        // bottom right. They keep off the image's middle lines, where a fill's edge runs. The
        // first is near (124, 85), the last near (236, 55).
        const float qx[] = {0.3f, 0.7f, 0.3f, 0.7f};
        const float qy[] = {0.75f, 0.75f, 0.25f, 0.25f};
        for (int q = 0; q < 4; ++q) {
            const int x = int(kImageRect.x + kImageRect.width * qx[q]);
            const int y = int(kImageRect.y + kImageRect.height * qy[q]);
            EXPECT_EQ(isBlue(At(p, x, y)), c.quarters[q]) << "quarter " << q;
        }
    }
}

TEST_F(WindowPixels, FlashLayerDrawsWhiteAndMeshEditsReachTheScreen) {
    BuildScene();
    eng::SceneObject* cube = world().FindObjectByName("Cube");
    ASSERT_NE(cube, nullptr);
    // Only the layer changes. The cube keeps its red colour, so white at the centre has to come
    // from how the layer is drawn.
    cube->SetLayer(eng::render::kFlashLayer);
    const Pixels flashed = Draw();
    const uint8_t* c = At(flashed, kWidth / 2, kHeight / 2);
    EXPECT_GT(c[0], 240);
    EXPECT_GT(c[1], 240);
    EXPECT_GT(c[2], 240);
    // On the shadow layer it is a dark see-through blob over the ground; faded out, nothing.
    cube->SetLayer(eng::render::kShadowLayer);
    const Pixels shaded = Draw();
    // Zero alpha takes the blob away without moving anything, so this picture shows the bare
    // ground at the very pixel where the blob was.
    cube->GetComponent<eng::render::Renderer>()->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
    const Pixels gone = Draw();
    const uint8_t* blob = At(shaded, kWidth / 2, kHeight / 2);
    const uint8_t* ground = At(gone, kWidth / 2, kHeight / 2);
    EXPECT_GT(ground[1], ground[0]) << "a shadow faded to nothing is not drawn";
    EXPECT_LT(blob[0], 120) << "not the cube's red";
    // The two limits bracket the darkening: if the bare ground's green reads 150, the shadowed
    // green must lie between 60 and 120. A solid black blob would fail the lower limit.
    EXPECT_LT(blob[1], ground[1] * 0.8f) << "darker than the ground";
    EXPECT_GT(blob[1], ground[1] * 0.4f) << "the ground shows through";
    // Red and the default layer come back first; otherwise the last check, that the red is gone,
    // would pass without the mesh edit.
    cube->GetComponent<eng::render::Renderer>()->SetColor({0.9f, 0.1f, 0.1f, 1.0f});
    cube->SetLayer(0);

    // Moving the cube's own copy of the mesh far aside empties the centre.
    auto& mesh = cube->GetComponent<eng::render::MeshFilter>()->GetMesh();
    std::vector<glm::vec3> aside = mesh.Positions();
    for (glm::vec3& v : aside) v.x += 50.0f;
    // Writes all positions back from vertex 0. The object's transform is untouched, so only the
    // new vertex data can clear the centre.
    mesh.WriteVertices(0, aside);
    const Pixels moved = Draw();
    const uint8_t* after = At(moved, kWidth / 2, kHeight / 2);
    EXPECT_LT(after[0], 120) << "no longer the cube's red";
}

// Runs several effects one after another in one world. Each part waits until its effect has ended,
// so that it leaves nothing in the next part's picture.
TEST_F(WindowPixels, PopupsParticlesViewFadesAndIdleButtons) {
    BuildScene();
    // Counts matching pixels in a box given from the bottom left. The box is cut to the picture
    // because some boxes are built around projected world points and could reach past the edge.
    auto countIn = [](const Pixels& p, eng::PixelRect r, auto match) {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(p.height, int(r.y + r.height)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(p.width, int(r.x + r.width)); ++x) n += match(At(p, x, y));
        return n;
    };
    auto yellow = [](const uint8_t* c) { return c[0] > 200 && c[1] > 180 && c[2] < 90; };
    auto white = [](const uint8_t* c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; };

    eng::render::PopupStyle style;
    style.color = {1.0f, 0.9f, 0.1f, 1.0f};
    style.lifetime = 0.5f;
    style.scale = 1.5f;
    world().GetModule<eng::render::Popups>().Show("+5", {0.0f, 1.5f, 0.0f}, style);
    auto* camera = eng::render::Camera::Main(world());
    // An 80 x 50 box around the popup's projected place. The rise is added in world height before
    // projecting, so the box can follow the text upwards.
    auto popupBox = [&](float rise) {
        const glm::vec3 s = camera->WorldToScreenPoint({0.0f, 1.5f + rise, 0.0f});
        return eng::PixelRect{s.x - 40.0f, s.y - 25.0f, 80.0f, 50.0f};
    };
    const Pixels shown = Draw();
    EXPECT_GT(countIn(shown, popupBox(0.0f), yellow), 40) << "the popup's text at its world point";
    // These steps and the one in Draw have to add up to more than the popup's lifetime of 0.5.
    for (int i = 0; i < 40; ++i) Step();
    const Pixels gone = Draw();
    // Looks where the popup ends its climb, not where it began; at the starting point the count
    // could be zero just because the text had moved on.
    EXPECT_EQ(countIn(gone, popupBox(style.rise), yellow), 0) << "faded out after its lifetime";

    // A particle burst shows around its object and is gone once it ended.
    eng::SceneObject* sparks = Create("Sparks");
    sparks->GetTransform().SetPosition({-0.8f, 1.6f, -1.0f});
    auto* effect = sparks->AddComponent<eng::render::ParticleEffect>();
    effect->color = {1.0f, 0.0f, 1.0f, 1.0f};
    effect->count = 40;
    effect->duration = 0.5f;
    // The burst's colour occurs nowhere else in the scene, so the count cannot pick up ground, sky
    // or cube.
    effect->Play();
    auto magenta = [](const uint8_t* c) { return c[0] > 150 && c[2] > 150 && c[1] < 80; };
    const glm::vec3 at = camera->WorldToScreenPoint({-0.8f, 1.6f, -1.0f});
    const eng::PixelRect around{at.x - 80.0f, at.y - 80.0f, 160.0f, 160.0f};
    EXPECT_GT(countIn(Draw(), around, magenta), 30);
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_EQ(countIn(Draw(), around, magenta), 0);

    // The label sits in a view that fades out.
    eng::SceneObject* viewObject = Create("Menu");
    auto* view = viewObject->AddComponent<eng::ui::View>();
    view->hideTransition = eng::ui::ViewTransition::Fade;
    view->timing.hideDuration = 0.5f;
    // The view's object has no rect of its own and the label stays where it was, so the same label
    // rect can be counted before and after.
    label->Object().GetTransform().SetParent(&viewObject->GetTransform());
    const int visible = countIn(Draw(), kLabelRect, white);
    EXPECT_GT(visible, 300);
    view->Hide();
    for (int i = 0; i < 12; ++i) Step();
    // Counts pixels that are still nearly white, which fall off faster than the opacity. White at
    // 60 percent over a background of 150 gives 0.6 * 255 + 0.4 * 150 = 213, already under the
    // limit of 220.
    const int half = countIn(Draw(), kLabelRect, white);
    EXPECT_LT(half, visible / 2) << "half faded";
    for (int i = 0; i < 30; ++i) Step();
    // Confirms that the fade has finished, so that the zero count below speaks for the hidden
    // state and not for a late stage of the fade.
    ASSERT_TRUE(view->IsHidden());
    EXPECT_EQ(countIn(Draw(), kLabelRect, white), 0);

    // A button that cannot be used draws darker.
    image->SetFillAmount(1.0f);
    auto* button = image->Object().AddComponent<eng::ui::Button>();
    // A 20 x 20 square well inside the bar, hence exactly 400 bright pixels below. It starts at x
    // = 140 and is covered only because the fill was set to full.
    const eng::PixelRect middle{kImageRect.x + 100, kImageRect.y + 20, 20, 20};
    const int bright = countIn(Draw(), middle, [](const uint8_t* c) { return c[2] > 180; });
    // The fill and the colour stay the same. The blue of about 230 has to drop to 180 or less in
    // all 400 pixels from this flag alone.
    button->interactable = false;
    const int dimmed = countIn(Draw(), middle, [](const uint8_t* c) { return c[2] > 180; });
    EXPECT_EQ(bright, 400);
    EXPECT_EQ(dimmed, 0);
}

// Freezes each transition near its middle and checks where the image is drawn, then brings the
// view back to rest for the next case.
TEST_F(WindowPixels, ViewTransitionsMoveTheirElementsHalfWay) {
    BuildScene();
    image->SetFillAmount(1.0f);
    eng::SceneObject* viewObject = Create("Panel");
    auto* view = viewObject->AddComponent<eng::ui::View>();
    image->Object().GetTransform().SetParent(&viewObject->GetTransform());
    auto isBlue = [](const uint8_t* c) { return c[2] > 180 && c[0] < 80 && c[1] < 110; };
    const int row = int(kImageRect.y + kImageRect.height / 2);

    using T = eng::ui::ViewTransition;
    struct Case {
        const char* name;
        bool showing;  // else hiding
        T transition;
        glm::ivec2 offset;  // where the image's left end is drawn half way, from where it rests
    };
    const Case cases[] = {
        {"hiding, no transition", false, T::None, {0, 0}},
        {"hiding, slide right", false, T::SlideRight, {kWidth / 2, 0}},
        {"hiding, slide left", false, T::SlideLeft, {-kWidth / 2, 0}},
        {"hiding, slide up", false, T::SlideUp, {0, kHeight / 2}},
        {"showing, slide down: comes in from above", true, T::SlideDown, {0, kHeight / 2}},
        {"showing, slide left: comes in from the right", true, T::SlideLeft, {kWidth / 2, 0}},
        // Half size about the view's centre (the screen's, as the view has no rect): (60, 70) → (120, 195).
        {"hiding, scale", false, T::Scale, {60, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->showTransition = view->hideTransition = c.transition;
        view->timing.showDuration = view->timing.hideDuration = 1.0f;
        // A view has to be hidden before it can be seen coming in. It is hidden within two steps
        // by a very short duration, while the show keeps its full second.
        if (c.showing) {
            view->timing.hideDuration = 0.01f;
            view->Hide();
            Step(2);
            ASSERT_TRUE(view->IsHidden());
            view->Show();
        } else {
            view->Hide();
        }
        // After 29 steps the progress must be within 0.02 of one half; the step inside Draw adds
        // the last one before the picture is taken.
        for (int i = 0; i < 29; ++i) Step();
        ASSERT_NEAR(view->Progress(), 0.5f, 0.02f);
        const Pixels p = Draw();
        // A point of the image that stays on the screen when moved.
        const int rest = int(kImageRect.x) + (c.offset.x < 0 ? 260 : 20);
        EXPECT_TRUE(isBlue(At(p, rest + c.offset.x, row + c.offset.y)))
            << "moved by " << c.offset.x << ", " << c.offset.y;
        // Without an offset the image is still at rest there, so the second check applies only to
        // cases that move it.
        if (c.offset != glm::ivec2(0)) {
            EXPECT_FALSE(isBlue(At(p, rest, row))) << "no longer where it rests";
        }
        // Back to fully shown for the next case.
        view->timing.showDuration = 0.01f;
        // Shows the view quickly and waits at most 120 steps for it to be fully visible. A case
        // that started from a half-moved view would measure the wrong offset.
        view->Show();
        ASSERT_TRUE(StepUntil([&] { return view->IsVisible(); }, 120));
    }
}

// The stick's rect is 200 wide around (180, 210), so a full axis moves the knob by 100: (1, 0)
// gives (280, 210) and (-0.5, 0.5) gives (130, 260).
TEST_F(WindowPixels, JoystickKnobFollowsItsAxes) {
    BuildScene();
    auto* stick = Rect(Create("Stick"), {80, 110, 200, 200})->Object().AddComponent<eng::ui::Joystick>();
    // Tells the knob from the rest of the stick by brightness: all three channels must be above
    // 215.
    auto knob = [](const Pixels& p, int x, int y) {
        const uint8_t* c = At(p, x, y);
        return c[0] > 215 && c[1] > 215 && c[2] > 215;
    };
    struct Case {
        glm::vec2 axes;
        glm::ivec2 knobAt;
    };
    const Case cases[] = {{{0, 0}, {180, 210}}, {{1, 0}, {280, 210}}, {{0, -1}, {180, 110}}, {{-0.5f, 0.5f}, {130, 260}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axes.x << ", " << c.axes.y);
        stick->SetAxesForTests(c.axes.x, c.axes.y);
        const Pixels p = Draw();
        EXPECT_TRUE(knob(p, c.knobAt.x, c.knobAt.y));
        for (const Case& other : cases) {
            // Skips the knob's own place, at distance 0. The closest two different places, (180,
            // 210) and (130, 260), are about 71 apart and so are still checked. A new case nearer
            // than 60 to another would go unchecked against it.
            if (glm::distance(glm::vec2(other.knobAt), glm::vec2(c.knobAt)) < 60.0f) continue;
            EXPECT_FALSE(knob(p, other.knobAt.x, other.knobAt.y))
                << "no knob at " << other.knobAt.x << ", " << other.knobAt.y;
        }
    }
}

TEST_F(WindowPixels, SparksAndPopupsStayBrightOverADarkOpeningUntilTheyGo) {
    BuildScene();
    // Clears the middle of the picture; the red cube would otherwise stand over the opening.
    world().FindObjectByName("Cube")->SetActive(false);
    // A black disc on the ground, as the hole's opening is.
    eng::SceneObject* opening = Create("Opening");
    opening->GetTransform().SetPosition({0.0f, 0.01f, 0.0f});
    // Flattened to a disc. Its colour is about 20 in each byte, so anything drawn half transparent
    // over it turns dark: a red of 255 would come out near 137 and miss the limit of 200.
    opening->GetTransform().SetLocalScale({3.0f, 0.01f, 3.0f});
    opening->AddComponent<eng::render::MeshFilter>()->SetSharedMesh(eng::render::BuiltinMesh("Cylinder"));
    opening->AddComponent<eng::render::Renderer>()->SetColor({0.08f, 0.08f, 0.1f, 1.0f});
    eng::SceneObject* sparks = Create("Sparks");
    sparks->GetTransform().SetPosition({0.0f, 0.2f, 0.0f});
    auto* effect = sparks->AddComponent<eng::render::ParticleEffect>();
    effect->color = {1.0f, 0.9f, 0.4f, 1.0f};
    effect->count = 24;
    effect->size = 0.15f;
    effect->speed = 1.0f;
    effect->duration = 0.6f;
    effect->Play();
    eng::render::PopupStyle style;
    style.color = {0.55f, 0.9f, 1.0f, 1.0f};
    style.lifetime = 0.8f;
    world().GetModule<eng::render::Popups>().Show("88", {0.0f, 0.3f, 0.0f}, style);
    auto* camera = eng::render::Camera::Main(world());
    const glm::vec3 c = camera->WorldToScreenPoint({0.0f, 0.5f, 0.0f});
    // Reaches 60 pixels below and 80 above the projected point, giving the popup room to rise.
    const eng::PixelRect around{c.x - 90.0f, c.y - 60.0f, 180.0f, 140.0f};
    auto countIn = [&](const Pixels& p, auto match) {
        int n = 0;
        for (int y = int(around.y); y < int(around.y + around.height); ++y)
            for (int x = int(around.x); x < int(around.x + around.width); ++x) n += match(At(p, x, y));
        return n;
    };
    // This test and the next exclude each other through blue, below 160 here and above 200 there,
    // so overlapping sparks and digits are not counted twice.
    auto sparkYellow = [](const uint8_t* px) { return px[0] > 200 && px[1] > 170 && px[2] < 160; };
    auto popupCyan = [](const uint8_t* px) { return px[2] > 200 && px[1] > 170 && px[0] < 190; };
    Step(17);  // more than half of their lives
    const Pixels p = Draw();
    EXPECT_GT(countIn(p, sparkYellow), 40) << "the sparks keep their colour, only smaller";
    EXPECT_GT(countIn(p, popupCyan), 40) << "the number keeps its colour";
}

// The ring's object has a renderer and no mesh filter; the progress value set on the renderer is
// what the picture depends on.
TEST_F(WindowPixels, AProgressMaterialDrawsARingFilledClockwiseFromTheFront) {
    BuildScene();
    world().FindObjectByName("Cube")->SetActive(false);
    eng::SceneObject* ring = Create("Progress");
    ring->GetTransform().SetPosition({0.0f, 0.01f, 0.0f});
    // With this scale the ring's radius of 0.44 becomes 1.32 in the world, the factor used when
    // picking points on it.
    ring->GetTransform().SetLocalScale(glm::vec3(3.0f));
    auto* renderer = ring->AddComponent<eng::render::Renderer>();
    renderer->SetColor({1.0f, 0.85f, 0.1f, 1.0f});
    renderer->SetFloat("_Progress", 0.25f);
    auto* camera = eng::render::Camera::Main(world());
    // A point on the ring (radius 0.44 of the object's unit) at an angle clockwise from +z, seen from above.
    auto at = [&](float degrees) {
        const float a = glm::radians(degrees);
        const glm::vec3 s = camera->WorldToScreenPoint(glm::vec3(std::sin(a), 0.0f, std::cos(a)) * 1.32f);
        return glm::ivec2(int(s.x), int(s.y));
    };
    auto bright = [](const uint8_t* c) { return c[0] > 220 && c[1] > 180 && c[2] < 80; };
    struct Case {
        float progress;
        std::vector<float> filled, empty;
    };
    // A progress of 0.25 fills 0 to 90 degrees and 0.75 fills 0 to 270. The sampled angles stay 20
    // degrees away from these ends, where smoothed edges could read either way.
    const Case cases[] = {
        {0.25f, {20, 70}, {110, 200, 290}},
        {0.75f, {20, 110, 200, 250}, {290, 340}},
        {0.0f, {}, {20, 200}},
        {1.0f, {20, 110, 200, 290, 340}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        renderer->SetFloat("_Progress", c.progress);
        const Pixels p = Draw();
        for (float d : c.filled) EXPECT_TRUE(bright(At(p, at(d).x, at(d).y))) << d << " degrees";
        for (float d : c.empty) {
            const uint8_t* px = At(p, at(d).x, at(d).y);
            EXPECT_FALSE(bright(px)) << d << " degrees";
            // An unfilled part must be darker than a limit and not merely unlike the fill colour.
            EXPECT_LT(px[1], 170) << d << " degrees: the track darkens the ground";
        }
    }
}

TEST_F(WindowPixels, FloatingJoystickBaseMovesToEachFingerAndGoesWithIt) {
    BuildScene();
    // The rect covers the whole screen, so both fingers below land inside the stick.
    auto* stick = Rect(Create("Stick"), {0, 0, float(kWidth), float(kHeight)})->Object().AddComponent<eng::ui::Joystick>();
    stick->floating = true;
    // A finger moved 60 pixels pushes the knob to its full reach, which makes the expected place
    // below exactly the finger's.
    stick->radius = 60.0f;
    auto knob = [](const Pixels& p, glm::ivec2 at) {
        const uint8_t* c = At(p, at.x, at.y);
        return c[0] > 215 && c[1] > 215 && c[2] > 215;
    };
    // Points clear of the cube, the label and the bar.
    const glm::ivec2 first{90, 200}, second{270, 440};
    auto& touch = world().GetModule<eng::input::Touch>();
    EXPECT_FALSE(knob(Draw(), first)) << "no base before a finger";

    // Only feeds the event in. The step inside Draw lets the stick react before the picture is
    // taken.
    touch.InjectDown(1, float(first.x), float(first.y));
    Pixels p = Draw();
    EXPECT_TRUE(knob(p, first));
    EXPECT_FALSE(knob(p, second));
    touch.InjectMove(1, float(first.x + 60), float(first.y));
    p = Draw();
    EXPECT_TRUE(knob(p, first + glm::ivec2(60, 0))) << "the knob a radius to the right";
    EXPECT_FALSE(knob(p, first)) << "only the ring stays where the finger went down";
    touch.InjectUp(1);
    p = Draw();
    EXPECT_FALSE(knob(p, first + glm::ivec2(60, 0)));

    // Uses a new finger id at a distant point, so a base that stayed with the first finger would
    // show up at the old place.
    touch.InjectDown(2, float(second.x), float(second.y));
    p = Draw();
    EXPECT_TRUE(knob(p, second));
    EXPECT_FALSE(knob(p, first));
    touch.InjectUp(2);
    EXPECT_FALSE(knob(Draw(), second)) << "not drawn after the lift";
    // The stick is still enabled, so it vanished from the picture because no finger is down, not
    // because the component was switched off.
    EXPECT_TRUE(stick->IsActiveAndEnabled());
}

TEST_F(WindowPixels, UiScaleAndRotationAreDrawnAboutThePivot) {
    BuildScene();
    image->SetFillAmount(1.0f);
    // With the pivot in the middle the position names the bar's centre: 40 + 140 = 180 and 40 + 30
    // = 70. The bar covers the same pixels as before and now scales and turns about that point.
    image->Object().GetComponent<eng::ui::RectTransform>()->layout.pivot = {0.5f, 0.5f};
    image->Object().GetComponent<eng::ui::RectTransform>()->layout.anchoredPosition = {180, 70};  // centre
    auto isBlue = [](const uint8_t* c) { return c[2] > 180 && c[0] < 80 && c[1] < 110; };
    eng::Transform& t = image->Object().GetTransform();
    struct Case {
        const char* name;
        glm::vec3 scale;
        float roll;
        std::vector<glm::ivec2> blue, notBlue;
    };
    // The bar is 280 x 60 about (180, 70).
    const Case cases[] = {
        {"at rest", glm::vec3(1.0f), 0.0f, {{180, 95}, {50, 70}}, {{180, 108}, {180, 35}}},
        {"1.5 times, as the timer's pulse", glm::vec3(1.5f), 0.0f, {{180, 108}, {180, 30}, {345, 70}}, {{180, 120}}},
        {"half as wide", {0.5f, 1.0f, 1.0f}, 0.0f, {{180, 95}, {240, 70}}, {{60, 70}, {300, 70}}},
        {"turned a quarter", glm::vec3(1.0f), 90.0f, {{180, 190}, {180, 100}}, {{60, 70}, {300, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both scale and turn are set in each case, so neither carries over from the case before.
        t.SetLocalScale(c.scale);
        t.SetLocalEulerAngles({0.0f, 0.0f, c.roll});
        const Pixels p = Draw();
        for (glm::ivec2 q : c.blue) EXPECT_TRUE(isBlue(At(p, q.x, q.y))) << q.x << ", " << q.y;
        for (glm::ivec2 q : c.notBlue) EXPECT_FALSE(isBlue(At(p, q.x, q.y))) << q.x << ", " << q.y;
    }

    // A parent's scale carries its children: the label grows about the parent's pivot.
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetLocalEulerAngles(glm::vec3(0.0f));
    auto white = [](const uint8_t* c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; };
    // Measures the height of the white text, looking only above y = 400 to keep out the rest of
    // the scene. When no white is found the start values give 0 - 640, which fails the check for
    // more than 20 rows.
    auto whiteRows = [&](const Pixels& p) {
        int top = 0, bottom = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (white(At(p, x, y)) && y > 400) {
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                }
        return top - bottom;
    };
    eng::SceneObject* panel = Create("Panel");
    // The whole screen, its pivot at the label's centre.
    eng::ui::RectTransform* panelRect = Rect(panel, {180, 575, float(kWidth), float(kHeight)});
    // The pivot sits at 180 and 575 inside a panel of 360 x 640, so placing it at (180, 575) makes
    // the panel cover the screen exactly. The label's centre is the same point: 30 + 150 and 540 +
    // 35.
    panelRect->layout.pivot = {0.5f, 575.0f / float(kHeight)};
    label->Object().GetTransform().SetParent(&panel->GetTransform());
    const int restHeight = whiteRows(Draw());
    panel->GetTransform().SetLocalScale(glm::vec3(1.4f));
    const int grownHeight = whiteRows(Draw());
    EXPECT_GT(restHeight, 20);
    // A ratio is compared because the glyph height is not known here. The tolerance allows for
    // whole rows: 36 rows growing to 50 give 1.39.
    EXPECT_NEAR(float(grownHeight) / float(restHeight), 1.4f, 0.15f);
}

TEST_F(WindowPixels, RunWindowRunsTheFramesAndWritesTheLastAsPng) {
    BuildScene();
    const eng::test::TempDir dir("window-pixels");
    const std::string path = (dir / "window_pixels_shot.png").string();
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    // The run ends by itself after three frames, each moving time by the fixed step below.
    options.frames = 3;
    options.fixedDt = 0.05f;
    options.screenshot = path;
    const int64_t before = frame();
    const double start = world().GetTime().Time();
    ASSERT_EQ(RunWindow(world(), options), 0);
    EXPECT_EQ(frame(), before + 3);
    // The options hold the step as a float, and 0.05f is not exactly 0.05. Three steps with a
    // double 0.05 would be off by about 2.2e-9, more than the tolerance of 1e-9.
    EXPECT_NEAR(world().GetTime().Time(), start + 3.0 * double(0.05f), 1e-9) << "fixed steps, not the clock";

    int w = 0, h = 0, channels = 0;
    // Asks stb_image for four channels whatever the file holds, which is why the offsets below use
    // four bytes per pixel.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr) << path;
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // Rows run top first: the label's white near the top, the cube's red in the middle.
    auto px = [&](int x, int yFromTop) { return png + (std::size_t(yFromTop) * std::size_t(w) + std::size_t(x)) * 4; };
    EXPECT_GT(px(kWidth / 2, kHeight / 2)[0], 120);
    EXPECT_LT(px(kWidth / 2, kHeight / 2)[1], 60);
    const uint8_t* sky = px(5, 5);
    EXPECT_GT(sky[2], sky[0]);
    // The file's rows start at the top, so the bar's middle, 70 from the bottom, is row 640 - 70 =
    // 570.
    const uint8_t* bar = px(int(kImageRect.x + 20), kHeight - int(kImageRect.y + kImageRect.height / 2));
    EXPECT_GT(bar[2], 180);
    // The sky and bar pointers point into this buffer, so it is freed only after the last check on
    // them.
    stbi_image_free(png);
    std::remove(path.c_str());

    options.screenshot = "/nonexistent-folder/shot.png";
    EXPECT_EQ(RunWindow(world(), options), 1) << "a screenshot that cannot be written fails the run";

    // A shown window without a display runs nothing and says so.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        options.hidden = false;
        options.screenshot.clear();
        // The frame count is compared as well, to show that the world was not stepped before the
        // window failed.
        const int64_t frames = frame();
        EXPECT_EQ(RunWindow(world(), options), kNoWindow);
        EXPECT_EQ(frame(), frames);
    }
}

TEST_F(WindowPixels, ResizingTheWindowResizesTheScreen) {
    // The window is reached through the GL context that opening the host left current on this
    // thread.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 300, 500);
    // The new size reaches the engine's screen through the event queue, so events must be pumped
    // before it is read. The result stays true because none of them asks to quit.
    EXPECT_TRUE(host.PumpEvents(world()));
    auto& screen = world().GetModule<eng::Screen>();
    EXPECT_EQ(screen.Width(), 300);
    EXPECT_EQ(screen.Height(), 500);
    // The read-back picture must take the new size too, not only the screen's numbers.
    const Pixels p = Draw();
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 500);
}

// SDL counts y down from the top and the engine's fingers count it up from the bottom, so each
// expected position is flipped. No scene is built, because nothing is drawn.
TEST_F(WindowPixels, MouseAndTouchBecomeFingersFromTheBottomLeft) {
    auto& touch = world().GetModule<eng::input::Touch>();
    // Gives (-1, -1) for a missing finger, a point none of the events below produces, so absence
    // shows as a failed comparison and not as a null access.
    auto fingerAt = [&](int id) -> glm::vec2 {
        const eng::input::Finger* f = touch.FindFinger(id);
        return f ? f->ScreenPosition() : glm::vec2(-1.0f);
    };
    // Passes the event on and then steps the world, so the touch state is up to date when a finger
    // is looked up. It expects true, so the quit event at the end cannot go through it.
    auto send = [&](SDL_Event e) {
        EXPECT_TRUE(host.HandleEvent(world(), e));
        Step();
    };
    // A mouse button gets its id from a base plus the button number, apart from the low ids given
    // to real touches.
    const int mouse = WindowHost::kMouseFingerBase + SDL_BUTTON_LEFT;

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 100;
    send(e);
    EXPECT_EQ(fingerAt(mouse), glm::vec2(40.0f, float(kHeight - 100)));

    // The left button is still held from the event before, so this motion moves its finger: y =
    // 600 from the top becomes 40 from the bottom.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 60;
    e.motion.y = 600;
    send(e);
    EXPECT_EQ(fingerAt(mouse), glm::vec2(60.0f, float(kHeight - 600)));

    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    // SDL gives touch positions as shares of the window. From the top left, (0.25, 0.75) becomes
    // (90, 160) from the bottom left.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    send(e);
    EXPECT_EQ(fingerAt(0), glm::vec2(kWidth * 0.25f, kHeight * 0.25f));

    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 60;
    e.button.y = 600;
    send(e);
    // One more step after the lift before the finger is expected to be gone from the list.
    Step();
    EXPECT_EQ(touch.FindFinger(mouse), nullptr);
    // The one left is the touch with SDL id 77, still down under finger id 0.
    ASSERT_EQ(touch.Fingers().size(), 1u);

    // Motion with no button held and events SDL made up from touches add no finger.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10;
    send(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks mouse events it makes from touches with this id. Taking them as mouse input would
    // give one touch two fingers.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    send(e);
    EXPECT_EQ(touch.Fingers().size(), 1u);

    // Touches take the lowest free id: a second one gets 1, and 0 comes back
    // to a new touch once its finger went up.
    auto touchEvent = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event t{};
        t.type = type;
        t.tfinger.fingerId = id;
        t.tfinger.x = x;
        t.tfinger.y = y;
        return t;
    };
    send(touchEvent(SDL_FINGERDOWN, 88, 0.5f, 0.5f));
    EXPECT_EQ(fingerAt(1), glm::vec2(kWidth * 0.5f, kHeight * 0.5f));
    send(touchEvent(SDL_FINGERMOTION, 88, 0.75f, 0.5f));
    EXPECT_EQ(fingerAt(1), glm::vec2(kWidth * 0.75f, kHeight * 0.5f));
    // Lifts the first touch while 88 stays down, which frees id 0 and keeps id 1 in use.
    send(touchEvent(SDL_FINGERUP, 77, 0.25f, 0.75f));
    Step();
    send(touchEvent(SDL_FINGERDOWN, 99, 0.0f, 1.0f));
    // The bottom left corner, (0, 1) for SDL, becomes (0, 0). The new touch takes the freed id 0,
    // not 2.
    EXPECT_EQ(fingerAt(0), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(touch.Fingers().size(), 2u);

    e = SDL_Event{};
    e.type = SDL_QUIT;
    // Handled directly and without a step: a false result is how the host reports that the window
    // should close.
    EXPECT_FALSE(host.HandleEvent(world(), e));
}

}  // namespace
}  // namespace app::window
