/*
 * Runs motors from per-frame streams. On start, BaseMotor subscribes the derived class's MoveTicks
 * stream and, if asked to look forward, a second per-frame stream for turning. Enabled() is tested
 * on each tick, so disabling a motor pauses it without ending its subscriptions. The providers are
 * also tested on each tick, so one that is assigned after the start is picked up. Derived motors
 * decide only how a direction becomes a displacement, and they read the speed at that moment.
 */
#include <algorithm>
#include <cmath>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/character_controller.h"
#include "engine/rx/frame_sources.h"
#include "toolbox/motors/base_motor.h"
#include "toolbox/motors/character_controller_based_motor.h"
#include "toolbox/motors/transform_based_motor.h"

namespace toolbox {
namespace {

// The frame time in the stream is dropped: a motor that needs it reads the world's clock inside
// Move.
eng::rx::Observable<eng::rx::Unit> FrameTicksOf(eng::SceneObject& object) {
    return eng::rx::EveryFrameOf(object).Select([](float) { return eng::rx::Unit{}; });
}

}  // namespace

void BaseMotor::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("lookForward", lookForward);
    v.Field("directionProvider", directionProvider);
    v.Field("speedProvider", speedProvider);
}

// lookForward is read once, here, so changing it later neither starts nor stops the turning. The
// move is subscribed before the turn; keep that order, because the turn is meant to follow the
// move.
void BaseMotor::OnStarted() {
    AddTo(MoveTicks()
              .Where([this](const eng::rx::Unit&) { return Enabled(); })
              .Subscribe([this](const eng::rx::Unit&) {
                  // Both Move overrides dereference speedProvider without a test of their own and
                  // rely on this check.
                  if (HasProviders()) Move(directionProvider->Direction());
              }),
          this);
    if (lookForward) {
        AddTo(FrameTicksOf(Object())
                  .Where([this](const eng::rx::Unit&) { return Enabled(); })
                  .Subscribe([this](const eng::rx::Unit&) { Turn(); }),
              this);
    }
}

// One flag serves both providers and is never reset, so a second gap later on stays silent. With
// both absent, the message names the direction provider.
bool BaseMotor::HasProviders() {
    if (directionProvider && speedProvider) return true;
    if (!warnedMissingProvider) {
        warnedMissingProvider = true;
        eng::log::Warning("{} on '{}' has no {}; it does not move", ClassName(), Object().Name(),
                          directionProvider ? "speed provider" : "direction provider");
    }
    return false;
}

void BaseMotor::Turn() {
    if (!directionProvider) return;  // warned by the move
    const glm::vec3 direction = directionProvider->Direction();
    // A zero direction has no heading, so the current rotation stays. Components near 1e-30 also
    // count as zero, because their squares underflow.
    if (glm::dot(direction, direction) == 0.0f || !eng::AllFinite(direction)) return;
    // Scaled so that even a direction whose square barely leaves 0 keeps its
    // heading through the look rotation's own tiny-length cut-off.
    const float largest = std::max({std::abs(direction.x), std::abs(direction.y), std::abs(direction.z)});
    // The largest component becomes 1 or -1, e.g. (0, 0, 1e-20) becomes (0, 0, 1). It cannot be 0
    // here, since the zero direction has already returned.
    GetTransform().SetRotation(eng::LookRotation(direction / largest, eng::kUp));
}

void CharacterControllerBasedMotor::Describe(eng::FieldVisitor& v) {
    BaseMotor::Describe(v);
    v.Field("characterController", characterController);
}

void CharacterControllerBasedMotor::OnValidate() {
    if (!characterController)
        characterController = Object().GetComponent<eng::physics::CharacterController>();
}

void CharacterControllerBasedMotor::OnCreated() {
    // Loading in the editor validates the fields; a built game keeps what was saved.
    if (eng::AppContext::Get().InsideEditor()) OnValidate();
}

eng::rx::Observable<eng::rx::Unit> CharacterControllerBasedMotor::MoveTicks() {
    return FrameTicksOf(Object());
}

void CharacterControllerBasedMotor::Move(glm::vec3 direction) {
    auto* controller = characterController.Get();
    if (!controller) {
        if (warnedMissingController) return;
        warnedMissingController = true;
        eng::log::Warning("CharacterControllerBasedMotor on '{}' has no character controller to move",
                          Object().Name());
        return;
    }
    // With direction (3, 0, 4) the length is 5 and n is (0.6, 0, 0.8); at speed 2 the controller
    // gets (1.2, 0, 1.6). A NaN length fails the comparison and gives zero, and an infinite
    // component gives NaN, which the next check zeroes. SimpleMove is called even with a zero
    // vector, so gravity still acts on a standing object.
    const float length = glm::length(direction);
    glm::vec3 n = length > 0.00001f ? direction / length : glm::vec3(0.0f);
    if (!eng::AllFinite(n)) n = glm::vec3(0.0f);
    controller->SimpleMove(n * speedProvider->Speed());
}

eng::rx::Observable<eng::rx::Unit> TransformBasedMotor::MoveTicks() {
    return FrameTicksOf(Object());
}

void TransformBasedMotor::Move(glm::vec3 direction) {
    eng::Transform& transform = GetTransform();
    // For example, direction (0, 0, 2) at speed 3 with a frame time of 0.5 moves the object 3
    // units along z.
    transform.SetPosition(transform.Position() +
                          direction * speedProvider->Speed() * GetWorld().GetTime().Dt());
}

void RegisterMotorsClasses(eng::AppContext& app) {
    auto& classes = app.Classes();
    classes.RegisterComponent<DirectionProvider>("DirectionProvider");
    classes.RegisterComponent<SpeedProvider>("SpeedProvider");
    classes.RegisterComponent<BaseMotor>("BaseMotor");
    classes.RegisterComponent<CharacterControllerBasedMotor, BaseMotor>("CharacterControllerBasedMotor",
                                                                        {"CharacterController"});
    classes.RegisterComponent<TransformBasedMotor, BaseMotor>("TransformBasedMotor");
}

}  // namespace toolbox
