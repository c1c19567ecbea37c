// The shipped soldier templates drawn offscreen: each kind has its own
// outline and colour code within its side's colours, and a dead soldier
// falls. Skips (with the reason) where no GL 3.3 context can be had.

#include "app/window/window_host.h"
#include "engine/anim/animator.h"
#include "engine/assets/template.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/soldiers/soldier.h"
#include "tests/app/hidden_window.h"
#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace app::window {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr const char* kKinds[] = {"SoldierMelee", "SoldierArcher", "SoldierBomber"};

// Draws one empty stage in SetUp and keeps it as the background; every later picture is compared
// with it, so what differs is taken for a soldier. Positions passed to Place and BoxAt must match
// for a box to frame its soldier.
class UnitLooks : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<game::test::GameWorld>();
        ASSERT_TRUE(game->BootToMenu());
        std::string error;
        // GoogleTest still calls TearDown after a skip or a fatal failure in SetUp, so closing the
        // host and dropping the world must work from here too.
        if (!test::OpenHidden(host, world(), kWidth, kHeight, &error))
            GTEST_SKIP() << "no GL 3.3 context here: " << error;
        // A stage of its own: the level goes dark, a camera looks at three places in a row.
        for (eng::SceneObject* root : world().Scenes().ActiveScene()->RootObjects()) root->SetActive(false);
        eng::SceneObject* camera = world().CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        auto* lens = camera->AddComponent<eng::render::Camera>();
        lens->fieldOfView = 40.0f;
        camera->GetTransform().SetPosition({0.0f, 1.4f, -9.0f});
        camera->GetTransform().LookAt(glm::vec3(0.0f, 1.0f, 0.0f));
        // Taken after the camera is set and before any soldier is placed. Moving the camera or
        // lighting the level later would make Mask report the whole box as covered.
        background = Draw();
    }
    void TearDown() override {
        // The window closes while the world it was opened with still exists.
        host.Close();
        game.reset();
    }
    eng::World& world() { return game->world(); }

    // Builds a soldier from an edited copy of its template: the side is written into the component
    // data before the object exists, so it starts out on that side. The loaded template itself
    // stays as it was. Gives null, with a failed expectation, when the kind has no template.
    eng::SceneObject* Place(const char* kind, float x, bool enemy) {
        const eng::Template* t = eng::assets::LoadTemplate(kind);
        EXPECT_NE(t, nullptr) << kind;
        if (!t) return nullptr;
        nlohmann::json tree = t->Tree();
        for (auto& c : tree["components"])
            if (c.contains("isEnemy")) c["isEnemy"] = enemy;
        // The copy is stored in the fixture first and instantiated from there, so it outlives this
        // call.
        kept.push_back(std::make_shared<eng::Template>(kind, kind, kind, std::make_shared<const nlohmann::json>(tree)));
        // Turned to face the camera.
        return eng::Instantiate(world(), *kept.back(), {x, 0.0f, 0.0f}, eng::FromEuler(0.0f, 180.0f, 0.0f));
    }
    // Runs one game step before drawing, so each picture also moves time on by a step. Tests that
    // count steps have to include it.
    Pixels Draw() {
        game->Step();
        host.Render(world(), game::test::kDt);
        return host.ReadPixels();
    }
    // A soldier's box on the screen (top-first rows) and which of its pixels the soldier covers.
    struct Box {
        int x0, y0, w, h;
    };
    // Projects two opposite corners of an area 1.7 wide and 2.15 high around x. Screen points
    // count up from the bottom while picture rows count down from the top, so y is flipped: a
    // highest y of 500 gives top row 640 - 500 = 140.
    Box BoxAt(float x) {
        auto* camera = eng::render::Camera::Main(world());
        const glm::vec3 a = camera->WorldToScreenPoint({x - 0.85f, 2.1f, 0.0f});
        const glm::vec3 b = camera->WorldToScreenPoint({x + 0.85f, -0.05f, 0.0f});
        const int left = int(std::min(a.x, b.x)), right = int(std::max(a.x, b.x));
        const int top = kHeight - int(std::max(a.y, b.y)), bottom = kHeight - int(std::min(a.y, b.y));
        return {left, top, right - left, bottom - top};
    }
    // A pixel counts as covered when its red, green and blue differences from the background add
    // up to more than 40. Differences of 20, 10 and 10 make exactly 40 and still count as
    // background.
    std::vector<bool> Mask(const Pixels& p, Box box) const {
        std::vector<bool> mask(std::size_t(box.w * box.h));
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x) {
                const uint8_t* c = p.At(box.x0 + x, box.y0 + y);
                const uint8_t* bg = background.At(box.x0 + x, box.y0 + y);
                const int d = std::abs(c[0] - bg[0]) + std::abs(c[1] - bg[1]) + std::abs(c[2] - bg[2]);
                mask[std::size_t(y * box.w + x)] = d > 40;
            }
        return mask;
    }
    // Adds one for each pixel the match accepts. It looks at the whole box, not at the mask, so
    // background pixels of a matching colour count as well.
    template <typename Match>
    int Count(const Pixels& p, Box box, Match match) const {
        int n = 0;
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x) n += match(p.At(box.x0 + x, box.y0 + y));
        return n;
    }

    std::unique_ptr<game::test::GameWorld> game;
    WindowHost host;
    Pixels background;
    // Owns the edited templates. Growing the vector moves the pointers only, so each template
    // keeps its address.
    std::vector<std::shared_ptr<eng::Template>> kept;
};

bool Blue(const uint8_t* c) { return c[2] > c[0] + 70 && c[2] > 120; }
// Red has to beat green too, which keeps yellow out: (220, 200, 40) fails because 220 is not above
// 200 + 50.
bool Red(const uint8_t* c) { return c[0] > c[2] + 70 && c[0] > c[1] + 50 && c[0] > 120; }
// A mid-bright grey that is neutral or slightly cool: (150, 155, 160) passes, while the warm grey
// (160, 150, 140) fails because its blue lies more than 5 below its red.
bool Steel(const uint8_t* c) {
    return c[0] > 110 && c[0] < 215 && std::abs(c[0] - c[1]) < 22 && std::abs(c[1] - c[2]) < 28 && c[2] >= c[0] - 5;
}
bool HoodGreen(const uint8_t* c) { return c[1] > c[0] + 50 && c[1] > c[2] + 25; }
bool CapYellow(const uint8_t* c) { return c[0] > 160 && c[1] > 140 && c[2] < 80; }

TEST_F(UnitLooks, EachKindHasItsOwnOutlineAndColourCodeOnEitherSide) {
    const float xs[] = {-1.9f, 0.0f, 1.9f};
    for (bool enemy : {false, true}) {
        SCOPED_TRACE(enemy ? "enemies" : "allies");
        std::vector<eng::SceneObject*> placed;
        for (int k = 0; k < 3; ++k) placed.push_back(Place(kKinds[k], xs[k], enemy));
        const Pixels p = Draw();
        if (!enemy) WritePng(::testing::TempDir() + "unit_looks.png", p, nullptr);
        std::array<std::vector<bool>, 3> masks;
        std::array<Box, 3> boxes;
        for (int k = 0; k < 3; ++k) {
            boxes[std::size_t(k)] = BoxAt(xs[k]);
            masks[std::size_t(k)] = Mask(p, boxes[std::size_t(k)]);
            SCOPED_TRACE(kKinds[k]);
            // The side's colour on every kind.
            EXPECT_GT(Count(p, boxes[std::size_t(k)], enemy ? Red : Blue), 400);
        }
        // The kinds' codes: a steel helmet, a green hood, a yellow cap, each on its own kind
        // (shading and edges may lend a few pixels to the others).
        const auto codes = {Steel, HoodGreen, CapYellow};
        // Walks the codes in step with kKinds, so both lists must keep the same order.
        int k = 0;
        for (auto code : codes) {
            const int own = Count(p, boxes[std::size_t(k)], code);
            // The floor of 200 also gives the next check a meaningful limit: with 260 own pixels,
            // another kind must show fewer than 260 / 5 = 52.
            EXPECT_GT(own, 200) << kKinds[k] << " shows its code";
            for (int other = 0; other < 3; ++other) {
                if (other == k) continue;
                EXPECT_LT(Count(p, boxes[std::size_t(other)], code), own / 5)
                    << kKinds[other] << " shows the code of " << kKinds[k];
            }
            ++k;
        }
        // Outlines: every pair differs in a fair share of the pixels either covers.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                // Counts the pixels either soldier covers and those just one of them covers. With
                // 2000 and 600 the share is 0.3, which passes. Each mask starts at its own box's
                // corner, so shapes are compared, not places on the screen.
                int either = 0, one = 0;
                for (std::size_t i = 0; i < masks[0].size() && i < masks[std::size_t(b)].size(); ++i) {
                    const bool ma = masks[std::size_t(a)][i], mb = masks[std::size_t(b)][i];
                    either += ma || mb;
                    one += ma != mb;
                }
                // Stops the test before a division by zero.
                ASSERT_GT(either, 0);
                EXPECT_GT(float(one) / float(either), 0.25f) << kKinds[a] << " and " << kKinds[b] << " look alike";
            }
        // Both sides stand on the same three spots, so the first must be gone before the second is
        // placed.
        for (eng::SceneObject* o : placed) world().Destroy(o);
        game->Step();
    }
}

TEST_F(UnitLooks, ADeadSoldierFallsAndARunningOneMovesItsLegs) {
    eng::SceneObject* runner = Place("SoldierMelee", -1.2f, false);
    eng::SceneObject* dying = Place("SoldierArcher", 1.2f, false);
    ASSERT_TRUE(runner && dying);
    auto* legs = runner->GetComponentInChildren<eng::anim::Animator>();
    auto* death = dying->GetComponentInChildren<eng::anim::Animator>();
    ASSERT_TRUE(legs && death);
    const Box runBox = BoxAt(-1.2f), dieBox = BoxAt(1.2f);
    // Gives the last covered row minus the first: rows 10 to 150 give 140. With nothing covered
    // the start values give a negative number, which the check on the upright soldier rejects.
    auto rows = [&](const Pixels& p, Box box) {  // how tall the covered part is, in rows
        const std::vector<bool> mask = Mask(p, box);
        int top = box.h, bottom = -1;
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x)
                if (mask[std::size_t(y * box.w + x)]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top;
    };
    const Pixels standing = Draw();
    const int upright = rows(standing, dieBox);
    EXPECT_GT(upright, 100);

    legs->SetBool("run", true);
    std::vector<std::vector<bool>> strides;
    // The pictures are seven steps apart, six here and one inside Draw, to catch different phases
    // of the run.
    for (int i = 0; i < 3; ++i) {
        for (int f = 0; f < 6; ++f) game->Step();
        strides.push_back(Mask(Draw(), runBox));
    }
    int changed = 0;
    // A pixel counts once if it changed between the first and second or the second and third
    // picture.
    for (std::size_t i = 0; i < strides[0].size(); ++i) changed += strides[0][i] != strides[1][i] || strides[1][i] != strides[2][i];
    EXPECT_GT(changed, 150) << "a run cycle moves the legs and arms";

    death->SetTrigger("death");
    for (int f = 0; f < 60; ++f) game->Step();
    // Measured in the same box as before the fall, so the heights compare directly: from 180 rows
    // upright it must drop below 90.
    const int fallen = rows(Draw(), dieBox);
    EXPECT_LT(fallen, upright / 2) << "lying down after the fall";
}

}  // namespace
}  // namespace app::window
