/*
 * Checks the two motors that move an object by a direction and a speed read from provider
 * components. The transform motor moves the object itself, while the other asks a
 * CharacterController for a velocity. Motor builds an inactive object, writes the motor's authored
 * fields by name and activates it last, so the motor starts with its references in place. Tests
 * then step frames and compare position, rotation, velocity or logged warnings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_classes.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/motors/character_controller_based_motor.h"
#include "toolbox/motors/transform_based_motor.h"

namespace toolbox {
namespace {

// Returns whatever the test stored, so a direction can be zero, tiny or NaN without any input
// device.
class FixedDirection : public DirectionProvider {
  public:
    glm::vec3 value{0.0f};
    glm::vec3 Direction() const override { return value; }
};

class FixedSpeed : public SpeedProvider {
  public:
    float value = 0.0f;
    float Speed() const override { return value; }
};

bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class MotorTest : public eng::test::FrameFixture {
  protected:
    // Both sets of classes must be registered before Motor adds components of these types.
    MotorTest() {
        eng::physics::RegisterPhysicsClasses(eng::AppContext::Get());
        RegisterMotorsClasses(eng::AppContext::Get());
    }

    // A motor of type M on a new object, created with the given authored fields.
    template <class M>
    M* Motor(glm::vec3 direction, float speed, bool lookForward = false, bool withProviders = true) {
        eng::SceneObject* object = Create("Mover");
        // Inactive until the fields are written; an active motor could start with empty references
        // and the wrong lookForward.
        object->SetActive(false);
        M* motor = object->AddComponent<M>();
        *eng::FindBoolField(*motor, "lookForward") = lookForward;
        // Without providers both references stay empty, which is how the missing provider case is
        // set up.
        if (withProviders) {
            // The parameter hides the member of the same name, hence `this->` for the member.
            this->direction = object->AddComponent<FixedDirection>();
            this->direction->value = direction;
            auto* s = object->AddComponent<FixedSpeed>();
            s->value = speed;
            *eng::FindField<eng::Handle<DirectionProvider>>(*motor, "directionProvider") = this->direction;
            *eng::FindField<eng::Handle<SpeedProvider>>(*motor, "speedProvider") = s;
        }
        // The controller is not added here: adding the motor already brought one onto the object.
        // The reference to it still has to be written by hand.
        if constexpr (std::is_same_v<M, CharacterControllerBasedMotor>) {
            controller = object->GetComponent<eng::physics::CharacterController>();
            *eng::FindField<eng::Handle<eng::physics::CharacterController>>(*motor, "characterController") =
                controller;
        }
        object->SetActive(true);
        return motor;
    }

    FixedDirection* direction = nullptr;
    // Belongs to the latest controller motor made by Motor; making a transform motor leaves it
    // unchanged.
    eng::physics::CharacterController* controller = nullptr;
};

TEST_F(MotorTest, DisplacementAndVelocity) {
    struct Case {
        glm::vec3 direction;
        float speed;
        glm::vec3 displacement;  // transform motor, one 0.1 s frame
        glm::vec3 velocity;      // asked of the controller
    };
    // The transform motor uses the direction as it is: (3, 0, 4) * 2 * 0.1 = (0.6, 0, 0.8). The
    // controller motor normalises first: length 5 gives (0.6, 0, 0.8), times 2 is (1.2, 0, 1.6). A
    // NaN direction passes through the transform motor but gives the controller zero velocity.
    const Case cases[] = {
        {{0, 0, 2}, 3, {0, 0, 0.6f}, {0, 0, 3}},
        {{0, 0, 0}, 3, {0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, 2, {0.6f, 0, 0.8f}, {1.2f, 0, 1.6f}},
        {{0, 0, 0.000001f}, 5, {0, 0, 0.0000005f}, {0, 0, 0}},  // too short to normalise
        {{NAN, 0, 1}, 2, {NAN, 0, 0.2f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
        auto* byTransform = Motor<TransformBasedMotor>(c.direction, c.speed);
        auto* byController = Motor<CharacterControllerBasedMotor>(c.direction, c.speed);
        // Taken before the step, because gravity lowers the controller during it.
        const glm::vec3 start = byController->GetTransform().Position();
        Step(1, 0.1f);
        const glm::vec3 moved = byTransform->GetTransform().Position();
        for (int i = 0; i < 3; ++i) {
            // NaN is unequal to everything, itself included, so it needs its own check.
            if (std::isnan(c.displacement[i]))
                EXPECT_TRUE(std::isnan(moved[i]));
            else
                EXPECT_FLOAT_EQ(moved[i], c.displacement[i]);
        }
        const glm::vec3 velocity = controller->Velocity();
        EXPECT_FLOAT_EQ(velocity.x, c.velocity.x);
        EXPECT_FLOAT_EQ(velocity.y, c.velocity.y);
        EXPECT_FLOAT_EQ(velocity.z, c.velocity.z);
        const glm::vec3 end = byController->GetTransform().Position();
        EXPECT_LT(end.y, start.y) << "gravity still applies";
        // Neither turns without lookForward.
        EXPECT_EQ(byTransform->GetTransform().Rotation(), eng::kIdentityRotation);
        // Removes both objects so that the next case steps only its own pair.
        byTransform->GetWorld().Destroy(&byTransform->Object());
        byController->GetWorld().Destroy(&byController->Object());
    }
}

TEST_F(MotorTest, LookForwardFacesTheDirection) {
    struct Case {
        glm::vec3 direction;
        glm::vec3 forward;  // expected facing; zero keeps the identity
    };
    // Only the direction counts, not its length. For 1e-20 the square is 1e-40, below the normal
    // float range, yet it must still turn the object to +x. The vertical cases are parallel to
    // world up, where a cross product with up is zero and gives no side axis.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}},      {{0, 0, -5}, {0, 0, -1}},
        {{1e-20f, 0, 0}, {1, 0, 0}},                          // its square barely leaves 0
        {{0, 0, 0}, {0, 0, 1}},      {{0, 1, 0}, {0, 1, 0}},  // along world up
        {{0, -3, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
        // Speed 0 keeps the object in place, which shows that turning does not depend on moving.
        auto* motor = Motor<TransformBasedMotor>(c.direction, 0.0f, true);
        Step();
        const glm::quat q = motor->GetTransform().Rotation();
        // Checked first, as a NaN rotation would make the comparisons below fail without showing
        // why.
        ASSERT_TRUE(IsFinite(q));
        const glm::vec3 forward = motor->GetTransform().Forward();
        EXPECT_NEAR(forward.x, c.forward.x, 1e-5f);
        EXPECT_NEAR(forward.y, c.forward.y, 1e-5f);
        EXPECT_NEAR(forward.z, c.forward.z, 1e-5f);
        motor->GetWorld().Destroy(&motor->Object());
    }
}

TEST_F(MotorTest, DisabledMotorNeitherMovesNorTurns) {
    auto* motor = Motor<TransformBasedMotor>({1, 0, 0}, 1.0f, true);
    motor->SetEnabled(false);
    Step(3, 0.1f);
    EXPECT_EQ(motor->GetTransform().Position(), glm::vec3(0.0f));
    EXPECT_EQ(motor->GetTransform().Rotation(), eng::kIdentityRotation);

    motor->SetEnabled(true);
    Step(1, 0.1f);
    // One frame of 0.1 s at speed 1. The three frames spent disabled are not made up, or this
    // would be 0.4.
    EXPECT_FLOAT_EQ(motor->GetTransform().Position().x, 0.1f);
    EXPECT_NEAR(motor->GetTransform().Forward().x, 1.0f, 1e-6f);
}

TEST_F(MotorTest, LookForwardIsReadWhenTheMotorStarts) {
    auto* motor = Motor<TransformBasedMotor>({1, 0, 0}, 1.0f, false);
    // The motor starts in this frame with lookForward off, so setting the field afterwards must
    // have no effect.
    Step();
    *eng::FindBoolField(*motor, "lookForward") = true;
    Step(2);
    EXPECT_EQ(motor->GetTransform().Rotation(), eng::kIdentityRotation);
}

TEST_F(MotorTest, MissingPiecesSkipTheMoveWithOneWarning) {
    eng::log::Capture capture;
    auto* bare = Motor<TransformBasedMotor>({}, 0.0f, true, false);
    Step(3);
    EXPECT_EQ(bare->GetTransform().Position(), glm::vec3(0.0f));
    // Three frames without a provider give one warning, not one per frame.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning,
                                 "TransformBasedMotor on 'Mover' has no direction provider"));

    // Outside the editor an empty controller reference stays empty.
    capture.Clear();
    eng::SceneObject* object = Create("Walker");
    object->SetActive(false);
    // Set up by hand rather than through Motor, which would fill in the controller reference that
    // must stay empty here.
    auto* motor = object->AddComponent<CharacterControllerBasedMotor>();
    auto* d = object->AddComponent<FixedDirection>();
    d->value = {0, 0, 1};
    auto* s = object->AddComponent<FixedSpeed>();
    s->value = 2.0f;
    *eng::FindField<eng::Handle<DirectionProvider>>(*motor, "directionProvider") = d;
    *eng::FindField<eng::Handle<SpeedProvider>>(*motor, "speedProvider") = s;
    object->SetActive(true);
    Step(3);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1);
    // The object does have a controller, yet the motor must not find it on its own, so no velocity
    // is asked of it.
    EXPECT_EQ(object->GetComponent<eng::physics::CharacterController>()->Velocity(), glm::vec3(0.0f));

    // Inside the editor, loading fills it from the object.
    eng::AppContext::Get().SetInsideEditor(true);
    eng::SceneObject* edited = Create("Edited");
    edited->SetActive(false);
    auto* editedMotor = edited->AddComponent<CharacterControllerBasedMotor>();
    *eng::FindField<eng::Handle<DirectionProvider>>(*editedMotor, "directionProvider") = d;
    *eng::FindField<eng::Handle<SpeedProvider>>(*editedMotor, "speedProvider") = s;
    edited->SetActive(true);
    Step();
    // The providers are the ones on "Walker", since a reference may point to another object.
    // Direction (0, 0, 1) at speed 2 gives z = 2, which proves that the controller reference was
    // filled in.
    EXPECT_FLOAT_EQ(edited->GetComponent<eng::physics::CharacterController>()->Velocity().z, 2.0f);
}

}  // namespace
}  // namespace toolbox
