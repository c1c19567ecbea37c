/*
 * Loads a small scene from JSON text and checks that the render components come out with their
 * fields, assets and cross-references filled in. The classes must be registered and the assets
 * root set before loading, which the fixture's constructor sees to. After the field checks one
 * frame is stepped and the feedback list is played, to show that the loaded references work and do
 * not just compare equal.
 */
#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/render_classes.h"
#include "engine/render/renderer.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace eng;
using namespace eng::render;

class RenderLoadingTest : public test::FrameFixture {
  protected:
    RenderLoadingTest() {
        RegisterRenderClasses(AppContext::Get());
        AppContext::Get().SetAssetsRoot("tests/engine/render/data");
    }
    SceneObject* Named(std::string_view name) { return world().FindObjectByName(name); }
};

TEST_F(RenderLoadingTest, ComponentsLoadFromSceneFiles) {
    // References go by id, not by display name: "sparks" is the id of a component and "hole" the
    // id of an object, while Named() below looks for the name "Hole".
    const auto data = nlohmann::json::parse(R"({"objects": [
      {"id": "hole", "name": "Hole", "position": [1, 0, 2], "components": [
        {"class": "MeshFilter", "mesh": "Sphere"},
        {"class": "Renderer", "material": "Materials/Red"},
        {"class": "ParticleEffect", "id": "sparks", "duration": 0.4, "playOnCreate": false, "color": "#ffcc00"},
        {"class": "FeedbackPlayer", "feedbacks": [
          {"class": "CameraShakeFeedback", "amplitude": 0.1, "duration": 0.2},
          {"class": "ScalePunchFeedback", "amount": 0.3, "delay": 0.1},
          {"class": "ParticlesFeedback", "effect": "sparks"}]},
        {"class": "FloatingText", "style": {"lifetime": 2, "rise": 3, "color": [0, 1, 0]}}]},
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"class": "Camera", "fieldOfView": 50, "blendTime": 1}]},
      {"name": "Follow", "components": [{"class": "FollowCamera", "priority": 12, "target": "hole", "offset": [0, 8, -6]}]}
    ]})");
    auto loaded = assets::LoadSceneJson(world(), scene(), data, "scenes/Test.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error().Text();

    SceneObject* hole = Named("Hole");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->GetComponent<MeshFilter>()->SharedMesh(), BuiltinMesh("Sphere"));
    const Material* red = hole->GetComponent<Renderer>()->SharedMaterial();
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(red->GetFloat("_Progress"), 0.5f);
    auto* sparks = hole->GetComponent<ParticleEffect>();
    EXPECT_FALSE(sparks->IsPlaying());
    // The green byte of #ffcc00 is 0xcc = 204, and 204 / 255 = 0.8.
    EXPECT_FLOAT_EQ(sparks->color.g, 0.8f);
    auto* player = hole->GetComponent<FeedbackPlayer>();
    ASSERT_EQ(player->feedbacks.size(), 3u);
    // The list holds base pointers; a wrong class at this index makes the reference cast throw,
    // which fails the test.
    EXPECT_FLOAT_EQ(dynamic_cast<ScalePunchFeedback&>(*player->feedbacks[1]).amount, 0.3f);
    EXPECT_EQ(dynamic_cast<ParticlesFeedback&>(*player->feedbacks[2]).effect.Get(), sparks);
    EXPECT_EQ(hole->GetComponent<FloatingText>()->style.lifetime, 2.0f);

    auto* follow = Named("Follow")->GetComponent<FollowCamera>();
    EXPECT_EQ(follow->Priority(), 12);
    EXPECT_EQ(follow->target.Get(), hole);
    Step();
    Camera* main = Camera::Main(world());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->blendTime, 1.0f);
    // Target (1, 0, 2) plus offset (0, 8, -6). The place is reached in one step although blendTime
    // is 1: the first live camera is taken up without a blend.
    EXPECT_EQ(main->GetTransform().Position(), glm::vec3(1, 8, -4));
    EXPECT_EQ(world().GetModule<CameraRig>().Live(), follow);

    player->Play();
    EXPECT_TRUE(sparks->IsPlaying());
}

}  // namespace
