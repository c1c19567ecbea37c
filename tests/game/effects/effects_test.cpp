/*
 * Checks how a blob shadow follows and fades under its caster, how an authored body sleeps until
 * it is woken, and how a touch hint is shown and dismissed. The shadow's alpha and the from-to
 * rotation are tested as plain functions, the rest in a stepped world. A test builds its objects
 * through the fixture's helpers, moves or touches something, steps, and reads the outcome through
 * the fixture's pointers. The test and the components share one in-memory save store, so its write
 * log shows what was saved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/touch.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_classes.h"
#include "engine/render/renderer.h"
#include "engine/save/memory_store.h"
#include "game/config/save_store.h"
#include "game/effects/effects_classes.h"
#include "game/effects/shadow_caster.h"
#include "game/effects/sleep_rigidbody.h"
#include "game/effects/tutorial_finger.h"
#include "tests/game/camera/field_setter.h"
#include "tests/support/frame_fixture.h"

namespace game {
namespace {

constexpr int kFloorLayer = 3;

class Effects : public eng::test::FrameFixture {
  protected:
    void SetUp() override {
        eng::physics::RegisterPhysicsClasses(eng::AppContext::Get());
        eng::render::RegisterRenderClasses(eng::AppContext::Get());
        RegisterEffectsClasses(eng::AppContext::Get());
        // The store is a member of the fixture, so TearDown has to uninstall it before the fixture
        // dies and the pointer dangles.
        UseSaveStore(&store);
    }
    void TearDown() override { UseSaveStore(nullptr); }

    // A flat floor whose top is at y = 0 (or tilted by `roll` degrees).
    void Floor(float roll = 0.0f) {
        eng::SceneObject* floor = Create("Floor");
        floor->SetLayer(kFloorLayer);
        floor->GetTransform().SetRotation(eng::FromEuler(0.0f, 0.0f, roll));
        // The box is one unit thick, so moving its centre half a unit against its own up axis puts
        // the top face through the origin at any roll.
        floor->GetTransform().SetPosition(floor->GetTransform().Up() * -0.5f);
        floor->AddComponent<eng::physics::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
    }
    ShadowCaster* Caster(float height, bool align = false, eng::SceneObject* parent = nullptr) {
        // The blob is a root object of its own and follows the caster only if the component moves
        // it. Its starting alpha of 0.3 matches none of the fades the tests expect, so a match
        // means the component wrote it.
        blob = Create("Blob");
        renderer = blob->AddComponent<eng::render::Renderer>();
        renderer->SetColor(eng::Color{1.0f, 1.0f, 1.0f, 0.3f});
        caster = Create("Caster", parent);
        caster->GetTransform().SetPosition({0.0f, height, 0.0f});
        auto* c = caster->AddComponent<ShadowCaster>();
        test::SetField<eng::Handle<eng::SceneObject>>(*c, "shadow", blob);
        // One bit per layer: 1 << 3 is 8, which admits the floor's layer alone.
        test::SetField<std::uint32_t>(*c, "mask", 1u << kFloorLayer);
        test::SetField(*c, "fadeoutDistance", 1.0f);
        test::SetField(*c, "floorMargin", 0.01f);
        test::SetField(*c, "alignWithNormal", align);
        return c;
    }
    void StepPhysics() { Step(2); }  // a start pass, then at least one fixed step

    eng::save::MemorySaveStore store;
    eng::SceneObject* blob = nullptr;
    eng::SceneObject* caster = nullptr;
    eng::render::Renderer* renderer = nullptr;
};

TEST(ShadowAlphaRule, HeightInHundredthsHalvesToEvenThenLinearFade) {
    struct Case {
        float height, fadeout, alpha;
    };
    // 0.125 is 12.5 hundredths and rounds to the even 12, giving 1 - 0.12 = 0.88; 0.135 rounds to
    // 14 and gives 0.86. Height 0.3 over a fadeout of 0.5 gives 1 - 0.6 = 0.4. A fadeout of 0
    // yields 0 at both heights.
    for (const Case& c : {Case{0.0f, 1.0f, 1.0f}, Case{0.5f, 1.0f, 0.5f}, Case{0.125f, 1.0f, 0.88f},
                          Case{0.135f, 1.0f, 0.86f}, Case{1.0f, 1.0f, 0.0f}, Case{0.3f, 0.5f, 0.4f},
                          Case{0.0f, 0.0f, 0.0f}, Case{0.2f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.height << " / " << c.fadeout);
        EXPECT_NEAR(ShadowAlpha(c.height, c.fadeout), c.alpha, 1e-6f);
    }
}

TEST_F(Effects, ShadowSitsOnTheFloorAndFadesOnlyWithinOneUnit) {
    Floor();
    struct Case {
        float height, alpha;
    };
    Caster(0.5f);
    // The order matters: 1.2 is beyond the fadeout distance of 1, so the alpha stays at the 0.88
    // left by the case before it, while the position is still updated.
    for (const Case& k : {Case{0.5f, 0.5f}, Case{0.125f, 0.88f}, Case{1.2f, 0.88f}, Case{0.05f, 0.95f}}) {
        SCOPED_TRACE(k.height);
        caster->GetTransform().SetPosition({2.0f, k.height, 1.0f});
        StepPhysics();
        const glm::vec3 p = blob->GetTransform().Position();
        EXPECT_NEAR(p.x, 2.0f, 1e-4f);
        EXPECT_NEAR(p.y, 0.01f, 1e-3f);
        EXPECT_NEAR(p.z, 1.0f, 1e-4f);
        EXPECT_NEAR(renderer->GetColor().a, k.alpha, 1e-5f);
        EXPECT_EQ(renderer->GetColor().r, 1.0f);
    }
}

TEST_F(Effects, NoFloorBelowLeavesShadowFadeAndRotationAsTheyWere) {
    Floor();
    Caster(0.5f);
    // This pass over the floor sets the position and the alpha of 0.5 that must survive once
    // nothing lies below the caster.
    StepPhysics();
    caster->GetTransform().SetPosition({50.0f, 0.5f, 0.0f});  // beyond the floor's edge
    caster->GetTransform().SetRotation(eng::FromEuler(0.0f, 30.0f, 0.0f));
    StepPhysics();
    EXPECT_NEAR(blob->GetTransform().Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(renderer->GetColor().a, 0.5f, 1e-5f);
    EXPECT_NEAR(eng::YawDegrees(caster->GetTransform().Rotation()), 30.0f, 1e-3f);
}

TEST_F(Effects, UnalignedCasterIsResetToNoRotationEveryStepWhateverItsParent) {
    Floor();
    eng::SceneObject* parent = Create("Parent");
    Caster(0.5f, false, parent);
    // A reset done only once would pass the first yaw, so the parent is turned again.
    for (float yaw : {40.0f, 90.0f}) {
        parent->GetTransform().SetRotation(eng::FromEuler(10.0f, yaw, 0.0f));
        StepPhysics();
        const glm::quat q = caster->GetTransform().Rotation();
        // q and -q describe the same rotation, so the sign of w is ignored.
        EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f) << yaw;
    }
}

TEST_F(Effects, AlignedCasterTurnsUpOntoTheFloorNormal) {
    Floor(20.0f);
    Caster(0.5f, true);
    StepPhysics();
    const glm::vec3 up = caster->GetTransform().Rotation() * eng::kUp;
    const glm::vec3 normal = eng::FromEuler(0.0f, 0.0f, 20.0f) * eng::kUp;
    EXPECT_NEAR(glm::dot(up, normal), 1.0f, 1e-5f);
}

TEST(FromToRotationRule, TurnsFromOntoToIncludingOppositeAndEqual) {
    // Equal and opposite directions both have a zero cross product with up and so give no turning
    // axis of their own. The last two inputs are not of unit length, which is why the check
    // normalises them.
    for (glm::vec3 to :
         {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 1, 0), glm::vec3(0, 0.2f, -1)}) {
        const glm::vec3 turned = FromToRotation(eng::kUp, to) * eng::kUp;
        EXPECT_NEAR(glm::dot(turned, glm::normalize(to)), 1.0f, 1e-5f);
    }
}

TEST_F(Effects, AuthoredBodyRestsUntilWoken) {
    Floor();
    eng::SceneObject* item = Create("Item");
    item->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    item->AddComponent<eng::physics::BoxCollider>();
    item->AddComponent<SleepRigidbody>();
    auto* body = item->GetComponent<eng::physics::Rigidbody>();
    ASSERT_NE(body, nullptr) << "the body comes with the component";
    EXPECT_TRUE(body->IsSleeping());
    Step(30);
    EXPECT_NEAR(item->GetTransform().Position().y, 3.0f, 1e-5f);
    body->WakeUp();
    Step(30);
    EXPECT_LT(item->GetTransform().Position().y, 2.9f);
}

class Tutorial : public Effects {
  protected:
    void Build() {
        frame = Create("Hint");
        // Starting hidden means that a visible hint can only come from the component.
        frame->SetActive(false);
        auto* tutorial = Create("Tutorial")->AddComponent<TutorialFinger>();
        test::SetField<eng::Handle<eng::SceneObject>>(*tutorial, "frame", frame);
    }
    void Touch() {
        world().GetModule<eng::input::Touch>().InjectDown(0, 100.0f, 100.0f);
        Step();
        world().GetModule<eng::input::Touch>().InjectUp(0);
        Step();
    }
    eng::SceneObject* frame = nullptr;
};

TEST_F(Tutorial, PassedFlagKeepsTheHintHidden) {
    // Saved before Build, so the component finds the flag when it starts; the write count is taken
    // afterwards to leave this save out.
    store.SaveBool(SaveKeys::LoadTutorialPassed, true);
    const std::size_t writes = store.WriteLog().size();
    Build();
    Step();
    EXPECT_FALSE(frame->ActiveSelf());
    Touch();
    EXPECT_FALSE(frame->ActiveSelf());
    EXPECT_EQ(store.WriteLog().size(), writes);
}

TEST_F(Tutorial, HintShowsUntilTheFirstTouchWhichSavesTheFlagOnce) {
    Build();
    Step();
    EXPECT_TRUE(frame->ActiveSelf());
    Step(10);
    EXPECT_FALSE(store.HasKey(SaveKeys::LoadTutorialPassed)) << "saved only at the touch";
    Touch();
    EXPECT_FALSE(frame->ActiveSelf());
    EXPECT_TRUE(store.LoadBool(SaveKeys::LoadTutorialPassed, false));
    // Shown again by hand, so that a second touch would have something to hide if it still
    // counted.
    frame->SetActive(true);
    Touch();
    EXPECT_TRUE(frame->ActiveSelf()) << "only the first touch counts";
    EXPECT_EQ(store.WriteLog().size(), 1u);
}

}  // namespace
}  // namespace game
