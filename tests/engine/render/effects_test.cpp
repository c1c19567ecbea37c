/*
 * Checks timed visual effects by stepping a world through fixed frame times, then reading both the
 * live state and the records of what was played. Effects are set up on inactive objects and begin
 * when the object is activated. Particle and feedback plays are recorded in the world's Effects
 * module and popups in its Popups module, so a test can count what happened after the thing itself
 * has ended.
 */
#include "engine/render/effects.h"
#include "engine/render/camera.h"
#include "engine/render/render_classes.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;
using namespace eng::render;

class RenderEffectsTest : public test::FrameFixture {
  protected:
    RenderEffectsTest() { RegisterRenderClasses(AppContext::Get()); }
    Effects& Fx() { return world().GetModule<Effects>(); }

    // The object comes back still inactive: the caller sets any further fields and then activates
    // it, and playOnCreate takes effect at that moment.
    ParticleEffect* MakeEffect(const std::string& name, bool playOnCreate, float duration = 1.0f) {
        SceneObject* o = world().CreateObject(name, scene());
        o->SetActive(false);  // so fields are set before it is created
        auto* e = o->AddComponent<ParticleEffect>();
        e->playOnCreate = playOnCreate;
        e->duration = duration;
        return e;
    }
};

TEST_F(RenderEffectsTest, ParticlesPlayForTheirDurationAndAreRecorded) {
    ParticleEffect* burst = MakeEffect("Burst", true, 0.5f);
    burst->Object().GetTransform().SetPosition({1, 2, 3});
    burst->Object().SetActive(true);  // plays on creation
    EXPECT_TRUE(burst->IsPlaying());
    Step(5, 0.05f);
    EXPECT_TRUE(burst->IsPlaying());
    // Ten steps of 0.05 make 0.5, the whole duration; after the first five, at 0.25, it still had
    // to be playing.
    Step(5, 0.05f);
    EXPECT_FALSE(burst->IsPlaying());

    burst->Play();
    EXPECT_TRUE(burst->IsPlaying());
    burst->Stop();
    EXPECT_FALSE(burst->IsPlaying());

    ParticleEffect* stream = MakeEffect("Stream", false);
    stream->loop = true;
    stream->Object().SetActive(true);
    EXPECT_FALSE(stream->IsPlaying());
    stream->Play();
    // 100 steps of 0.05 are 5 seconds, five times the default duration of 1, so without the loop
    // it would have ended.
    Step(100, 0.05f);
    EXPECT_TRUE(stream->IsPlaying());

    // Burst's creation, Burst's replay and Stream's Play make three; Stop and Stream's activation
    // add no record. The replay came after ten steps, hence frame 10.
    ASSERT_EQ(Fx().ParticlePlays().size(), 3u);
    EXPECT_EQ(Fx().ParticlePlays()[0].object, "Burst");
    EXPECT_EQ(Fx().ParticlePlays()[0].position, glm::vec3(1, 2, 3));
    EXPECT_EQ(Fx().ParticlePlays()[1].frame, 10);
    EXPECT_EQ(Fx().ParticlePlays()[2].object, "Stream");
}

TEST_F(RenderEffectsTest, AutoDestroyRemovesTheObjectAfterTheDuration) {
    ParticleEffect* e = MakeEffect("Puff", true, 0.5f);
    e->autoDestroy = true;
    e->Object().SetActive(true);
    // A handle can be tested after the object is gone, where the raw pointer e would dangle.
    Handle<SceneObject> puff(&e->Object());
    Step(9, 0.05f);
    EXPECT_TRUE(puff);
    Step(1, 0.05f);
    EXPECT_FALSE(puff);
}

TEST_F(RenderEffectsTest, PopupsRiseFadeAndExpire) {
    auto& popups = world().GetModule<Popups>();
    PopupStyle style;
    style.lifetime = 1.0f;
    style.rise = 2.0f;
    popups.Show("+5", {0, 1, 0}, style);
    popups.ShowNumber(12.0, {0, 0, 0}, style);
    popups.ShowNumber(2.5, {0, 0, 0}, style);
    ASSERT_EQ(popups.Shown().size(), 3u);
    EXPECT_EQ(popups.Shown()[1].text, "12");
    EXPECT_EQ(popups.Shown()[2].text, "2.5");

    Step(5, 0.1f);
    const Popup& first = popups.Shown()[0];
    const double now = world().GetTime().Time();
    // Half of the lifetime has passed: y is 1 + 2 * 0.5 = 2, and alpha is down to 0.5.
    EXPECT_NEAR(first.Position(now).y, 2.0f, 1e-5f);
    EXPECT_NEAR(first.Alpha(now), 0.5f, 1e-5f);
    EXPECT_EQ(popups.Active().size(), 3u);
    Step(5, 0.1f);
    // Expired popups leave Active but stay in Shown, so first can still be read.
    EXPECT_TRUE(popups.Active().empty());
    EXPECT_EQ(first.Progress(world().GetTime().Time() + 5.0), 1.0f);

    SceneObject* o = Create("Coin");
    o->GetTransform().SetPosition({4, 0, 0});
    auto* text = o->AddComponent<FloatingText>();
    text->ShowNumber(7);
    EXPECT_EQ(popups.Shown().back().text, "7");
    EXPECT_EQ(popups.Shown().back().origin, glm::vec3(4, 1, 0));
}

TEST_F(RenderEffectsTest, FeedbackPlayerRunsItsListInOrder) {
    SceneObject* camera = Create("Main Camera");
    camera->AddComponent<Camera>();
    ParticleEffect* sparks = MakeEffect("Sparks", false);
    sparks->Object().SetActive(true);

    SceneObject* o = Create("Hole");
    o->GetTransform().SetLocalScale({2, 2, 2});
    auto* player = o->AddComponent<FeedbackPlayer>();
    player->feedbacks.push_back(std::make_unique<CameraShakeFeedback>());
    auto punch = std::make_unique<ScalePunchFeedback>();
    punch->amount = 0.5f;
    punch->duration = 0.2f;
    player->feedbacks.push_back(std::move(punch));
    auto particles = std::make_unique<ParticlesFeedback>();
    particles->effect = Handle<ParticleEffect>(sparks);
    particles->delay = 0.3f;
    player->feedbacks.push_back(std::move(particles));

    player->Play();
    ASSERT_EQ(Fx().FeedbackPlays().size(), 1u);
    EXPECT_EQ(Fx().FeedbackPlays()[0].feedbacks,
              (std::vector<std::string>{"CameraShakeFeedback", "ScalePunchFeedback", "ParticlesFeedback"}));
    EXPECT_TRUE(world().GetModule<CameraRig>().IsShaking());

    Step(1, 0.1f);  // half-way through the punch: the peak
    // The punch is relative to the object's own scale: 2 * (1 + 0.5) = 3.
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 3.0f, 1e-4f);
    EXPECT_FALSE(sparks->IsPlaying());
    Step(1, 0.1f);
    // Compared exactly: the end of the punch must give back the starting scale without drift.
    EXPECT_EQ(o->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_FALSE(Fx().IsPunching(*o));
    Step(1, 0.1f);
    EXPECT_TRUE(sparks->IsPlaying());

    // A delayed feedback of a destroyed player never runs.
    sparks->Stop();
    player->Play();
    // Sparks sits on another object and survives this, so a feedback that still ran would show.
    world().Destroy(o);
    Step(5, 0.1f);
    EXPECT_FALSE(sparks->IsPlaying());
    EXPECT_EQ(Fx().ParticlePlays().size(), 1u);
}

}  // namespace
