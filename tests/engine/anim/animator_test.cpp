/*
 * Steps Animator components through controlled frames and checks the states, clip events and part
 * poses that follow. A controller is parsed from inline JSON, handed to an Animator on a scene
 * object, and then driven by parameter calls and Step, which advances the world by a number of
 * frames of a given length. Results are read from the Animator, from a Listener beside it, from
 * object transforms, or from the change logs the world's AnimationSystem keeps. Those logs and the
 * frame counter run on through a whole test, so cases that share a world must allow for earlier
 * ones.
 */
#include "engine/anim/animator.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"
#include "tests/support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


namespace {

using namespace eng;
using namespace eng::anim;

// Receives clip events; logs "<frame> <method>".
class Listener : public Component {
  public:
    std::vector<std::string> calls;
    void OnStep() { calls.push_back(fmt::format("{} OnStep", GetWorld().GetTime().FrameCount())); }
    void OnHit() { calls.push_back(fmt::format("{} OnHit", GetWorld().GetTime().FrameCount())); }
};

// Die stands first in the list while defaultState names Idle, so starting in Idle shows that the
// field decides and not the order. No transition leads into Run, so tests reach it with Play.
// Attack names both a trigger and a state, which do not clash.
constexpr const char* kSoldier = R"({
  "parameters": [
    {"name": "Speed", "type": "Float", "default": 1},
    {"name": "Ready", "type": "Bool"},
    {"name": "Attack", "type": "Trigger"},
    {"name": "Hp", "type": "Int", "default": 3}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Die", "length": 1, "loop": false, "events": [{"time": 0, "method": "OnHit"}]},
    {"name": "Idle", "length": 2},
    {"name": "Run", "length": 1, "speedParameter": "Speed", "events": [{"time": 0.5, "method": "OnStep"}]},
    {"name": "Attack", "length": 0.5, "loop": false}
  ],
  "transitions": [
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}, {"parameter": "Ready", "mode": "If"}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1},
    {"from": "Any", "to": "Die", "conditions": [{"parameter": "Hp", "mode": "Less", "threshold": 1}]}
  ]
})";

// Holds one parsed controller and builds a listening object around it on request.
class AnimAnimatorTest : public test::FrameFixture {
  protected:
    // The classes and bound calls go in before any object exists, because clip events name their
    // method as text and find OnStep and OnHit through these registrations.
    AnimAnimatorTest() {
        RegisterAnimClasses(AppContext::Get());
        AppContext::Get().Classes().RegisterComponent<Listener>("Listener");
        AppContext::Get().BoundCalls().Register<Listener>("OnStep", &Listener::OnStep);
        AppContext::Get().BoundCalls().Register<Listener>("OnHit", &Listener::OnHit);
        auto parsed = ParseAnimatorController(std::string_view(kSoldier), "Soldier");
        EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.Error().Text());
        controller = parsed.Value();
    }

    // Each call points listener at the newest object, so a test that makes several must read one
    // object's calls before making the next.
    Animator* Make(const std::string& name = "Soldier") {
        SceneObject* o = Create(name);
        listener = o->AddComponent<Listener>();
        Animator* a = o->AddComponent<Animator>();
        a->SetController(controller);
        return a;
    }
    // Gives access to the recorded parameter changes, state changes and fired events of the whole
    // world, not of one Animator.
    AnimationSystem& System() { return world().GetModule<AnimationSystem>(); }

    ControllerPtr controller;
    // Belongs to the latest object from Make and must not be read once that object is destroyed.
    Listener* listener = nullptr;
};

TEST_F(AnimAnimatorTest, TriggerStaysPendingUntilATransitionConsumesItOrItIsReset) {
    Animator* a = Make();
    // Idle to Attack needs the trigger and Ready together. With one condition unmet the trigger is
    // not spent, so it is still set ten frames later.
    a->SetTrigger("Attack");
    Step(10);
    EXPECT_TRUE(a->IsInState("Idle"));  // Ready is still false
    EXPECT_TRUE(a->IsTriggerSet("Attack"));

    a->SetBool("Ready", true);
    Step();
    EXPECT_TRUE(a->IsInState("Attack"));
    EXPECT_FALSE(a->IsTriggerSet("Attack"));  // consumed

    // Attack leaves by exit time after 0.5 s, and does not come back.
    Step(31);
    EXPECT_TRUE(a->IsInState("Idle"));
    // Ready is still true here, so a trigger that had survived the first transition would send
    // Idle back to Attack within these frames.
    Step(5);
    EXPECT_TRUE(a->IsInState("Idle"));

    // Set and reset fall between two frames, so no transition test sees the trigger even though
    // Ready would let it through.
    a->SetTrigger("Attack");
    a->ResetTrigger("Attack");
    Step(3);
    EXPECT_TRUE(a->IsInState("Idle"));

    std::vector<std::string> changes;
    for (const auto& c : System().ParameterChanges()) changes.push_back(c.parameter + "=" + c.value);
    // The log holds calls made from outside: the first Attack was consumed by a transition and
    // leaves no clear entry, while ResetTrigger does.
    EXPECT_EQ(changes, (std::vector<std::string>{"Attack=set", "Ready=true", "Attack=set", "Attack=clear"}));
    ASSERT_EQ(System().StateChanges().size(), 2u);
    // Ten frames passed before Ready was set, so the move to Attack lands on frame 11. The second
    // entry is the return to Idle.
    EXPECT_EQ(System().StateChanges()[0].frame, 11);
    EXPECT_EQ(System().StateChanges()[1].from, "Attack");
}

TEST_F(AnimAnimatorTest, ClipEventFiresAtItsNormalisedTimeScaledBySpeed) {
    struct Case {
        float speed;
        std::vector<std::string> calls;  // over 40 frames of 0.05 s
    };
    // Run lasts 1 s with its event at 0.5. At speed 1 that is 0.5 s / 0.05 s = frame 10, then one
    // loop of 20 frames later, frame 30. Speed 2 halves both figures: frame 5, then every 10
    // frames. Speed 0 stops the clip before it reaches the event.
    const Case cases[] = {
        {1.0f, {"10 OnStep", "30 OnStep"}},                           // at 0.5 s, 1.5 s
        {2.0f, {"5 OnStep", "15 OnStep", "25 OnStep", "35 OnStep"}},  // every 0.5 s from 0.25 s
        {0.0f, {}},
    };
    for (const Case& c : cases) {
        Animator* a = Make(fmt::format("Runner{}", c.speed));
        a->Play("Run");
        a->SetFloat("Speed", c.speed);
        // The frame counter keeps running from case to case, so recorded frames are made relative
        // to this one.
        const int64_t start = frame();
        Step(40, 0.05f);
        std::vector<std::string> shifted;
        for (const auto& call : listener->calls) {
            // stoll stops at the space, giving the frame number, and the substr below keeps the
            // rest. With start at 40, "45 OnStep" becomes "5 OnStep".
            const int64_t f = std::stoll(call);
            shifted.push_back(fmt::format("{}{}", f - start, call.substr(call.find(' '))));
        }
        EXPECT_EQ(shifted, c.calls) << "speed " << c.speed;
        // The Listener goes with its object, which is why its calls are compared first.
        world().Destroy(&a->Object());
    }
    ASSERT_FALSE(System().EventsFired().empty());
    // The system's log outlives the destroyed runners, so its front entry is still from the speed
    // 1 case.
    const EventFired& first = System().EventsFired().front();
    EXPECT_EQ(first.state, "Run");
    EXPECT_EQ(first.method, "OnStep");
    EXPECT_NEAR(first.normalizedTime, 0.5f, 1e-5f);
    EXPECT_EQ(first.receivers, 1);
}

TEST_F(AnimAnimatorTest, AnyStateTransitionsLeaveEveryStateButNotReenterTheirOwn) {
    for (const char* from : {"Idle", "Run", "Attack"}) {
        Animator* a = Make(from);
        // Play forces the starting state, whichever transitions exist. One short frame is too
        // little for Attack to reach its exit time.
        a->Play(from);
        Step();
        // Hp starts at 3 and the Any transition asks for less than 1. Hp then stays at 0, so the
        // condition holds on every later frame and would restart Die if a state could re-enter
        // itself this way.
        a->SetInteger("Hp", 0);
        Step();
        EXPECT_TRUE(a->IsInState("Die")) << from;
        Step(120);
        // Die does not loop and is not re-entered, so its event fired once.
        EXPECT_TRUE(a->IsInState("Die")) << from;
        // Exact equality works because a clip that does not loop is clamped at its end rather than
        // running past it.
        EXPECT_EQ(a->NormalizedTime(), 1.0) << from;
        EXPECT_EQ(listener->calls.size(), 1u) << from;
    }
}

TEST_F(AnimAnimatorTest, InactiveAnimatorNeitherAdvancesNorFires) {
    Animator* a = Make();
    a->Play("Run");
    Step(5, 0.05f);
    // Five frames of 0.05 s bring Run to about 0.25, halfway to its event at 0.5.
    const double at = a->NormalizedTime();
    a->Object().SetActive(false);
    Step(20, 0.05f);
    EXPECT_EQ(a->NormalizedTime(), at);
    EXPECT_TRUE(listener->calls.empty());
    // Disabled before the object is made active again, so there is no frame in which the Animator
    // could run between the two checks.
    a->SetEnabled(false);
    a->Object().SetActive(true);
    Step(20, 0.05f);
    EXPECT_EQ(a->NormalizedTime(), at);
    a->SetEnabled(true);
    Step(5, 0.05f);
    // The two pauses of 20 frames add to the frame count but not to clip time: 5 + 20 + 20 + 5 =
    // 50, with the clip itself at 0.5.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"50 OnStep"}));
}

TEST_F(AnimAnimatorTest, BadParameterUseIsReportedAndChangesNothing) {
    Animator* a = Make();
    // One warning is due for each of the four calls below: an unknown parameter, a wrong type, a
    // value that is not a number, and an unknown state.
    log::Capture capture;
    a->SetBool("Flying", true);
    a->SetFloat("Ready", 2.0f);
    a->SetFloat("Speed", NAN);
    a->Play("Swim");
    EXPECT_EQ(capture.Count(log::Level::Warning), 4);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "no parameter 'Flying'"));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "'Ready' is a Bool, not a Float"));
    EXPECT_EQ(a->GetFloat("Speed"), 1.0f);
    // Refused calls leave no entry in the change log either.
    EXPECT_TRUE(System().ParameterChanges().empty());

    // An event nobody receives is reported once.
    auto noReceiver = ParseAnimatorController(
        std::string_view(
            R"({"states": [{"name": "A", "length": 0.1, "events": [{"time": 0.5, "method": "Nope"}]}]})"),
        "Lonely");
    ASSERT_TRUE(noReceiver.Ok());
    a->SetController(noReceiver.Value());
    // The 0.1 s clip loops, so the event comes round several times in these frames, yet one error
    // is expected. The object's Listener has no Nope method.
    Step(30);
    EXPECT_EQ(capture.Count(log::Level::Error), 1);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "'Nope'"));
}

TEST_F(AnimAnimatorTest, BrokenControllersNameTheFieldAtFault) {
    // The field must match exactly, while message is a fragment looked for inside the full text.
    struct Case {
        const char* json;
        const char* field;
        const char* message;
    };
    // Paths count from zero, so scale[1] is the second key, at fault because its time 0.2 comes
    // after 0.5. Misspelt names such as "lenght" are errors, not ignored.
    const Case cases[] = {
        {R"({"states": []})", "states", "at least one state"},
        {R"({"states": [{"name": "A", "length": 0}]})", "states[0].length", "above 0"},
        {R"({"states": [{"name": "A", "speed": -1}]})", "states[0].speed", "negative"},
        {R"({"states": [{"name": "A", "lenght": 1}]})", "states[0].lenght", "unknown field"},
        {R"({"states": [{"name": "A", "speedParameter": "S"}]})", "states[0].speedParameter", "no parameter"},
        {R"({"states": [{"name": "A", "events": [{"time": 1.5, "method": "M"}]}]})",
         "states[0].events[0].time", "0..1"},
        {R"({"parameters": [{"name": "P", "type": "Double"}], "states": [{"name": "A"}]})",
         "parameters[0].type", "unknown type"},
        {R"({"parameters": [{"name": "P", "type": "Float"}], "states": [{"name": "A"}],
            "transitions": [{"from": "Any", "to": "A", "conditions": [{"parameter": "P", "mode": "If"}]}]})",
         "transitions[0].conditions[0].mode", "does not apply"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "B", "to": "A", "exitTime": 1}]})",
         "transitions[0].from", "no state"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "transitions[0]",
         "conditions or an exit time"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState", "no state"},
        {R"({"states": [{"name": "A", "loop": "yes"}]})", "states[0].loop", "true or false"},
        {R"({"parameters": [{"name": "N", "type": "Int", "default": 18446744073709551615}], "states": [{"name": "A"}]})",
         "parameters[0].default", "out of range"},
        {R"({"states": [{"name": "A", "pose": [{"part": "Arm"}]}]})", "states[0].pose[0]", "needs \"position\""},
        {R"({"states": [{"name": "A", "pose": [{"rotation": [[0, 1, 2, 3]]}]}]})", "states[0].pose[0].part",
         "missing"},
        {R"({"states": [{"name": "A", "pose": [{"part": "Arm", "rotation": [[0, 1, 2]]}]}]})",
         "states[0].pose[0].rotation[0]", "[time, x, y, z]"},
        {R"({"states": [{"name": "A", "pose": [{"part": "Arm", "scale": [[0.5, 1, 1, 1], [0.2, 1, 1, 1]]}]}]})",
         "states[0].pose[0].scale[1]", "by time"},
        {R"({"states": [{"name": "A", "pose": [{"part": "Arm", "position": [[2, 0, 0, 0]]}]}]})",
         "states[0].pose[0].position[0]", "0..1"},
        {R"({"states": [{"name": "A", "pose": [{"part": "Arm", "spin": [[0, 0, 0, 0]]}]}]})",
         "states[0].pose[0].spin", "unknown field"},
        {R"({"states": [{"name": "A"}], "poseBlend": -1})", "poseBlend", "negative"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseAnimatorController(std::string_view(c.json), "Broken");
        ASSERT_FALSE(parsed.Ok()) << c.json;
        // The name passed to the parser becomes the file in the error, even though the text came
        // from memory.
        EXPECT_EQ(parsed.Error().file, "animators/Broken.json");
        EXPECT_EQ(parsed.Error().field, c.field) << c.json;
        EXPECT_NE(parsed.Error().message.find(c.message), std::string::npos) << parsed.Error().Text();
    }
    // Text that is not JSON has no field to name, so failure alone is checked.
    EXPECT_FALSE(ParseAnimatorController(std::string_view("{ not json"), "Broken").Ok());
}

TEST_F(AnimAnimatorTest, StatePosesMoveThePartsAndBlendBetweenStates) {
    // Run swings a leg and bobs the whole object; Die tips it over and holds; Idle has no pose.
    auto parsed = ParseAnimatorController(std::string_view(R"({
      "parameters": [{"name": "run", "type": "Bool"}, {"name": "death", "type": "Trigger"}],
      "states": [
        {"name": "Idle", "length": 1},
        {"name": "Run", "length": 1, "pose": [
          {"part": "Hip/Leg", "rotation": [[0, 40, 0, 0], [0.5, -40, 0, 0], [1, 40, 0, 0]]},
          {"part": "", "position": [[0, 0, 0, 0], [0.5, 0, 0.2, 0], [1, 0, 0, 0]]},
          {"part": "Tail", "scale": [[0, 2, 2, 2]]}]},
        {"name": "Die", "length": 1, "loop": false, "pose": [{"part": "", "rotation": [[0, 0, 0, 0], [0.5, -90, 0, 0]]}]}
      ],
      "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "run", "mode": "If"}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "run", "mode": "IfNot"}]},
        {"from": "Any", "to": "Die", "conditions": [{"parameter": "death"}]}
      ],
      "poseBlend": 0.1
    })"), "Posed");
    ASSERT_TRUE(parsed.Ok()) << parsed.Error().Text();
    // Part paths are gathered over all states in order of first use. Run and Die both move "", the
    // Animator's own object, which is listed once.
    EXPECT_EQ(parsed.Value()->poseParts, (std::vector<std::string>{"Hip/Leg", "", "Tail"}));
    SceneObject* body = Create("Body");
    body->GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    SceneObject* hip = Create("Hip", body);
    SceneObject* leg = Create("Leg", hip);
    leg->GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});  // its rest turn stays under the swing
    Animator* a = body->AddComponent<Animator>();
    a->SetController(parsed.Value());
    auto pitch = [](SceneObject* o) { return ToEuler(o->GetTransform().LocalRotation()).x; };

    Step(6);  // Idle, no pose: nothing moves
    EXPECT_EQ(body->GetTransform().LocalPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(pitch(leg), 0.0f, 1e-4f);
    // Version changes when the transform is written, so an equal number before and after a frame
    // means no write took place.
    const uint64_t restVersion = leg->GetTransform().Version();
    Step();
    EXPECT_EQ(leg->GetTransform().Version(), restVersion) << "a part at rest is not written again";

    a->SetBool("run", true);
    // The long frame takes the transition, and together with the next one leaves the blend
    // finished, so Run's pose shows in full.
    Step(1, 0.5f);  // half way into Run, past the 0.1 s blend
    Step(1, 0.3f);
    ASSERT_EQ(a->CurrentState(), "Run");
    const double t = a->NormalizedTime() - std::floor(a->NormalizedTime());
    SCOPED_TRACE(testing::Message() << "normalised time " << t);
    // Repeats the easing between two keys: k is the progress within the current half of the clip,
    // then smoothed. At t = 0.3, k = 0.6 and eased = 0.36 * 1.8 = 0.648, so the pitch is 40 - 80 *
    // 0.648 = -11.84.
    const float k = static_cast<float>(t <= 0.5 ? t / 0.5 : (t - 0.5) / 0.5);
    const float eased = k * k * (3.0f - 2.0f * k);
    EXPECT_NEAR(pitch(leg), t <= 0.5 ? 40.0f - 80.0f * eased : -40.0f + 80.0f * eased, 0.05f);
    EXPECT_NEAR(ToEuler(leg->GetTransform().LocalRotation()).y, 30.0f, 0.05f);
    EXPECT_GT(body->GetTransform().LocalPosition().y, 0.0f);
    EXPECT_EQ(body->GetTransform().LocalPosition().x, 1.0f) << "offsets add to the rest place";

    // Back to Idle: half way through the blend the leg is half way home.
    const float swung = pitch(leg);
    a->SetBool("run", false);
    // A frame of zero length takes the transition without using up blend time, so the next 0.05 s
    // is exactly half of the 0.1 s blend.
    Step(1, 0.0f);
    ASSERT_EQ(a->CurrentState(), "Idle");
    Step(1, 0.05f);
    EXPECT_NEAR(pitch(leg), swung * 0.5f, 0.1f);
    Step(1, 0.1f);
    EXPECT_NEAR(pitch(leg), 0.0f, 1e-3f);
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.0f, 1e-6f);

    // A pose that does not loop holds its end; the missing "Tail" was skipped throughout.
    a->SetTrigger("death");
    // Two seconds run well past the 1 s clip. Its last key is at 0.5, and that value is kept from
    // there on.
    Step(20, 0.1f);
    EXPECT_NEAR(pitch(body), -90.0f, 0.05f);

    // Held, nothing is written; a part that was left alone is taken up again
    // by a state that moves it, blending from where it stood.
    const uint64_t legVersion = leg->GetTransform().Version();
    const uint64_t bodyVersion = body->GetTransform().Version();
    Step(3, 0.1f);
    EXPECT_EQ(leg->GetTransform().Version(), legVersion);
    EXPECT_EQ(body->GetTransform().Version(), bodyVersion);
    // Without this, Run's own transition back to Idle, taken when run is false, would fire at
    // once.
    a->SetBool("run", true);
    a->Play("Run");
    Step(1, 0.05f);  // half way through the blend, at normalised time 0.05
    // Run moves the body's position but not its rotation, so the body turns from -90 back to its
    // rest of 0 and is at -45 halfway.
    EXPECT_NEAR(pitch(body), -45.0f, 0.1f);
    Step(1, 0.1f);  // normalised time 0.15: the swing eases from 40 towards -40
    // At 0.15, k = 0.15 / 0.5 = 0.3 and eased = 0.09 * 2.4 = 0.216, which gives a pitch of 22.72.
    EXPECT_NEAR(pitch(leg), 40.0f - 80.0f * 0.216f, 0.1f);
    EXPECT_NEAR(pitch(body), 0.0f, 1e-3f);
}

TEST_F(AnimAnimatorTest, ControllerLoadsByNameOnceFromTheAssetsFolder) {
    const eng::test::TempDir dir("anim-test");
    const auto& root = dir.Path();
    std::filesystem::create_directories(root / "animators");
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // anything loads it.
    std::ofstream(root / "animators" / "Soldier.json") << kSoldier;
    AppContext::Get().SetAssetsRoot(root.string());

    SceneObject* o = Create("Loaded");
    // The object is inactive while the component is added, so the controller name can be filled in
    // before activation loads it.
    o->SetActive(false);
    auto* a = static_cast<Animator*>(o->AddComponent("Animator"));
    ASSERT_NE(a, nullptr);
    *FindField<std::string>(*a, "controller") = "Soldier";
    o->SetActive(true);
    ASSERT_NE(a->Controller(), nullptr);
    EXPECT_EQ(a->CurrentState(), "Idle");
    // Equal values here mean the same controller object is shared, not two equal copies.
    EXPECT_EQ(LoadAnimatorController("Soldier").Value(), LoadAnimatorController("Soldier").Value());

    log::Capture capture;
    EXPECT_FALSE(LoadAnimatorController("Missing").Ok());
    // A name that climbs out of the animators folder gives an error, as a missing file does.
    EXPECT_FALSE(LoadAnimatorController("../Soldier").Ok());
    SceneObject* broken = Create("Broken");
    broken->SetActive(false);
    auto* b = broken->AddComponent<Animator>();
    *FindField<std::string>(*b, "controller") = "Missing";
    broken->SetActive(true);
    // A failed load leaves the Animator in place without a controller, and the log names the file.
    EXPECT_EQ(b->Controller(), nullptr);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Missing.json"));
    Step(3);  // no controller: nothing happens
}

}  // namespace
