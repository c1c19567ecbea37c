/*
 * Checks tweens by advancing simulated time in fixed steps and comparing the driven value with the
 * one expected at that instant. Several tests drive a local float through Drive, which ties the
 * tween to a holder object; others move a transform, change a material value or set up a
 * TweenPlayer component. Time passes only through Step, so the steps before an assertion decide
 * how far the tween has come. The world's Tweens module holds the running tweens, and its
 * ActiveCount shows whether ended ones have left it.
 */
#include "engine/tween/tween.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_player.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace eng;
using namespace eng::tween;

class TweenTweenTest : public test::FrameFixture {
  protected:
    TweenTweenTest() { RegisterTweenClasses(AppContext::Get()); }

    // A float owned by an object, tweened through getter and setter.
    TweenPtr Drive(float& value, float end, float duration) {
        // One holder is made on the first call and shared by later ones, so the tweens of a test
        // have the same target. The lambdas keep a reference to value, so the float must outlive
        // the running tween.
        holder = holder ? holder : Create("Holder");
        return TweenFloat(
            world(), *holder, [&value] { return value; }, [&value](float v) { value = v; }, end, duration);
    }
    SceneObject* holder = nullptr;
};

TEST_F(TweenTweenTest, ValuesAtTheBoundariesAndCompletion) {
    // The boundary rules are the same for each curve: whatever happens in between, the value
    // starts at exactly 2 and ends at exactly 6.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        float value = 2.0f;
        int completions = 0;
        TweenPtr t = Drive(value, 6.0f, 0.5f);
        t->SetEase(ease).OnComplete([&] {
            EXPECT_EQ(value, 6.0f);  // the end value is set first
            ++completions;
        });
        Step(1, 0.0f);  // no time has passed: exactly the start
        EXPECT_EQ(value, 2.0f) << EaseName(ease);
        // This brings the tween to 0.4 s of 0.5 s, so it must still be running; the single step
        // below supplies the last 0.1 s.
        Step(4, 0.1f);
        EXPECT_NE(value, 6.0f) << EaseName(ease);
        EXPECT_TRUE(t->IsActive());
        Step(1, 0.1f);
        EXPECT_EQ(value, 6.0f) << EaseName(ease);
        EXPECT_TRUE(t->IsComplete());
        EXPECT_FALSE(t->IsActive());
        // Steps after the end must not raise the callback a second time.
        Step(3, 0.1f);
        EXPECT_EQ(completions, 1) << EaseName(ease);
    }
    float linear = 0.0f;
    Drive(linear, 10.0f, 1.0f)->SetEase(Ease::Linear);
    // Two steps of 0.25 s are half of the 1 s duration, so a linear tween from 0 to 10 stands at
    // 5. The first step already counts as elapsed time.
    Step(2, 0.25f);
    EXPECT_NEAR(linear, 5.0f, 1e-5f);
    // Only the linear tween is left, because the completed ones from the loop have gone from the
    // module.
    EXPECT_EQ(world().GetModule<Tweens>().ActiveCount(), 1);
}

TEST_F(TweenTweenTest, HeightWithStartDelayReadsItsStartWhenTheDelayEnds) {
    SceneObject* item = Create("Item");
    item->GetTransform().SetPosition({1, 0, 2});
    bool done = false;
    TweenPtr t = TweenPositionY(*item, 4.0f, 1.0f);
    t->SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { done = true; });
    Step(1, 0.1f);
    item->GetTransform().SetPosition({1, 2, 2});  // moved during the delay
    Step(4, 0.1f);                                // 0.5 s since the tween was made
    EXPECT_EQ(item->GetTransform().Position().y, 2.0f);
    // Half of the 1 s duration: 2 + (4 - 2) * 0.5 = 3. A start read when the tween was made would
    // be 0 and give 2 here.
    Step(5, 0.1f);
    EXPECT_NEAR(item->GetTransform().Position().y, 3.0f, 1e-5f);
    // Only the height is written; x keeps the value set by hand.
    EXPECT_EQ(item->GetTransform().Position().x, 1.0f);
    EXPECT_FALSE(done);
    Step(5, 0.1f);
    EXPECT_EQ(item->GetTransform().Position().y, 4.0f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTweenTest, KillLeavesTheValueOrCompletes) {
    float a = 0.0f, b = 0.0f;
    int calls = 0;
    TweenPtr ta = Drive(a, 1.0f, 1.0f);
    ta->SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    TweenPtr tb = Drive(b, 1.0f, 1.0f);
    tb->OnComplete([&] { ++calls; });
    // Both tweens are halfway when they are killed, so the two forms of Kill can be told apart by
    // the value they leave.
    Step(5, 0.1f);
    ta->Kill();
    // Passing true jumps to the end value and raises the callback within the call, without waiting
    // for a step.
    tb->Kill(true);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(calls, 1);
    Step(10, 0.1f);
    // A plain Kill freezes the value where it was, at 0.5, and the tween counts as neither active
    // nor complete.
    EXPECT_NEAR(a, 0.5f, 1e-5f);
    EXPECT_FALSE(ta->IsActive());
    EXPECT_FALSE(ta->IsComplete());
    ta->Kill(true);  // already ended: nothing
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(world().GetModule<Tweens>().ActiveCount(), 0);
}

TEST_F(TweenTweenTest, EndsWithoutCallbackWhenItsTargetIsDestroyed) {
    SceneObject* item = Create("Item");
    bool done = false;
    TweenPtr t = TweenLocalPositionY(*item, 3.0f, 1.0f);
    t->OnComplete([&] { done = true; });
    Step(5, 0.1f);
    world().Destroy(item);
    // The tween ends as part of Destroy, before another step runs.
    EXPECT_FALSE(t->IsActive());
    Step(20, 0.1f);  // the setter must not touch the freed object
    EXPECT_FALSE(done);

    SceneObject* icon = Create("Icon");
    auto* renderer = icon->AddComponent<render::Renderer>();
    TweenPtr fade = TweenMaterialAlpha(*renderer, 0.0f, 1.0f);
    world().Destroy(renderer);  // the component alone
    EXPECT_FALSE(fade->IsActive());
    Step(3, 0.1f);
    // The icon object itself is still alive, but its fade ended with the renderer, so there is
    // nothing left to kill.
    EXPECT_EQ(world().GetModule<Tweens>().KillTweensOf(*icon), 0);
}

TEST_F(TweenTweenTest, MaterialFloatGoesToTheRenderersOwnCopy) {
    render::Material shared;
    shared.SetFloat("_Progress", 0.0f);
    auto* renderer = Create("Bar")->AddComponent<render::Renderer>();
    renderer->SetSharedMaterial(&shared);
    // The tween writes through the renderer. If it wrote to the shared material, every other user
    // of that material would change too.
    TweenMaterialFloat(*renderer, "_Progress", 1.0f, 0.2f)->SetEase(Ease::Linear);
    Step(1, 0.1f);
    EXPECT_NEAR(renderer->GetFloat("_Progress"), 0.5f, 1e-5f);
    Step(1, 0.1f);
    EXPECT_EQ(renderer->GetFloat("_Progress"), 1.0f);
    EXPECT_EQ(shared.GetFloat("_Progress"), 0.0f);
}

TEST_F(TweenTweenTest, LoopsRestartOrGoBackAndForth) {
    // The loops field counts repeats after the first pass, so 1 means two passes of 0.5 s, and -1
    // repeats without end.
    struct Case {
        LoopMode mode;
        int loops;
        std::vector<float> values;  // after each 0.25 s, for 1.5 s
    };
    // At 0.5 s Restart already shows 0, the start of the second pass, while Yoyo shows the turning
    // point 1. A finite Yoyo with one repeat therefore comes to rest at its start value.
    const Case cases[] = {
        {LoopMode::Restart, 1, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}},
        {LoopMode::Yoyo, 1, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f}},
        {LoopMode::Yoyo, -1, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        float v = 0.0f;
        TweenPtr t = Drive(v, 1.0f, 0.5f);
        t->SetEase(Ease::Linear).SetLoops(c.loops, c.mode);
        std::vector<float> got;
        for (int i = 0; i < 6; ++i) {
            // Steps of 0.25 s and a duration of 0.5 s are exact in binary, which lets the values
            // be compared without a tolerance.
            Step(1, 0.25f);
            got.push_back(v);
        }
        EXPECT_EQ(got, c.values) << static_cast<int>(c.mode) << " " << c.loops;
        // The endless case is still running here and would go on writing to v after it leaves
        // scope.
        t->Kill();
    }
}

TEST_F(TweenTweenTest, TweenPlayerRestartsPausesAndResumes) {
    SceneObject* o = Create("Bob");
    // The object stays inactive while the fields are filled in, so the player does not start with
    // default settings.
    o->SetActive(false);
    auto* player = o->AddComponent<TweenPlayer>();
    player->property = TweenProperty::LocalPositionY;
    player->from = 1.0f;
    player->to = 2.0f;
    player->duration = 1.0f;
    player->ease = Ease::Linear;
    o->SetActive(true);
    Step(1, 0.1f);  // started: the tween is made and reads its start
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_EQ(o->GetTransform().LocalPosition().y, 1.0f);
    Step(5, 0.1f);
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.5f, 1e-5f);

    TweenPtr first = player->Current();
    player->Restart();
    EXPECT_FALSE(first->IsActive());  // killed, not left running beside the new one
    // One step gives 1.0 + 0.1 = 1.1. A restart from the current height of 1.5 would land higher.
    Step(1, 0.1f);                    // from the authored start again
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.1f, 1e-5f);

    player->Pause();
    Step(5, 0.1f);
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.1f, 1e-5f);
    EXPECT_FALSE(player->IsPlaying());
    player->Play();
    // Play continues the paused tween instead of beginning again: 1.1 plus two steps of 0.1 is
    // 1.3.
    Step(2, 0.1f);
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.3f, 1e-5f);

    player->SetEnabled(false);
    Step(5, 0.1f);
    EXPECT_NEAR(o->GetTransform().LocalPosition().y, 1.3f, 1e-5f);
    EXPECT_FALSE(player->IsPlaying());
    // Enabling resumes as well: 0.3 s had been played, and the seven steps below complete the 1 s.
    player->SetEnabled(true);
    Step(7, 0.1f);
    EXPECT_EQ(o->GetTransform().LocalPosition().y, 2.0f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(world().GetModule<Tweens>().ActiveCount(), 0);

    // The method is registered by name, so authored call lists can reach it.
    EXPECT_TRUE(AppContext::Get().BoundCalls().Has("TweenPlayer", "Restart"));
}

TEST_F(TweenTweenTest, BadArgumentsAreRefused) {
    log::Capture capture;
    float v = 0.0f;
    // A refused tween still comes back as an object that can be queried, only inactive, with one
    // error logged for each refusal.
    TweenPtr t = Drive(v, NAN, 1.0f);
    EXPECT_FALSE(t->IsActive());
    TweenPtr u = Drive(v, 1.0f, -1.0f);
    EXPECT_FALSE(u->IsActive());
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
    Step(3);
    EXPECT_EQ(v, 0.0f);

    SceneObject* o = Create("NoRenderer");
    o->SetActive(false);
    auto* player = o->AddComponent<TweenPlayer>();
    player->property = TweenProperty::MaterialFloat;
    o->SetActive(true);
    Step();
    EXPECT_TRUE(capture.Contains(log::Level::Error, "needs a Renderer"));
    EXPECT_FALSE(player->IsPlaying());

    SceneObject* r = Create("Unnamed");
    r->AddComponent<render::Renderer>();
    // The renderer is present this time, so the only thing wanting is the name of the material
    // property.
    r->SetActive(false);
    auto* unnamed = r->AddComponent<TweenPlayer>();
    unnamed->property = TweenProperty::MaterialFloat;
    r->SetActive(true);
    Step();
    EXPECT_TRUE(capture.Contains(log::Level::Error, "materialProperty"));
    EXPECT_FALSE(unnamed->IsPlaying());
}

TEST_F(TweenTweenTest, TweenPlayerLoadsByNames) {
    const auto data = nlohmann::json::parse(R"({"objects": [{"name": "Pulse", "components": [
        {"class": "TweenPlayer", "property": "Scale", "from": 1, "to": 1.5, "duration": 0.5,
         "ease": "OutBack", "loops": -1, "loopMode": "Yoyo", "playOnStart": true}]}]})");
    auto loaded = assets::LoadSceneJson(world(), scene(), data, "scenes/Test.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error().Text();
    auto* player = world().FindObjectByName("Pulse")->GetComponent<TweenPlayer>();
    EXPECT_EQ(player->property, TweenProperty::Scale);
    EXPECT_EQ(player->ease, Ease::OutBack);
    EXPECT_EQ(player->loopMode, LoopMode::Yoyo);
    // The first step starts the player, and the other 30 make up 0.5 s. That is the turning point
    // of the Yoyo, where the scale is at its peak of 1.5.
    Step(31, 1.0f / 60.0f);  // half a second after it started
    EXPECT_NEAR(player->Object().GetTransform().LocalScale().x, 1.5f, 1e-4f);
    EXPECT_TRUE(player->IsPlaying());

    const auto bad = nlohmann::json::parse(
        R"({"objects": [{"name": "Bad", "components": [{"class": "TweenPlayer", "ease": "Wobbly"}]}]})");
    // An unknown ease name fails the load instead of falling back to a default curve.
    EXPECT_FALSE(assets::LoadSceneJson(world(), scene(), bad, "scenes/Bad.json").Ok());
}

}  // namespace
