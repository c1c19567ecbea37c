#pragma once
// The Animator component: parameters by name over a controller, advanced in
// the animation stage of each frame. Clip events call a method by name on
// the components of the animator's object (the bound-call registry). An
// inactive or disabled animator neither advances nor fires.

#include "engine/anim/state_machine.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/recorder.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class World;
class AppContext;
}  // namespace eng

namespace eng::anim {

class AnimationSystem;
struct PoseLayout;

class Animator : public Component {
  public:
    // The controller's name under assets/animators/.
    const std::string& ControllerName() const { return controller; }
    // Uses a controller from code (drops the current state and values).
    void SetController(ControllerPtr controller);
    // Null when none is set or it failed to load.
    const AnimatorController* Controller();

    // Setting an unknown parameter, or one of another type, logs a warning
    // naming it and changes nothing.
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    // Stays pending until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    bool GetBool(std::string_view name);
    int GetInteger(std::string_view name);
    float GetFloat(std::string_view name);
    bool IsTriggerSet(std::string_view name);

    // "" when there is no controller.
    std::string_view CurrentState();
    bool IsInState(std::string_view state) { return CurrentState() == state; }
    double NormalizedTime();
    // Jumps to a state at its start; an unknown one logs a warning.
    void Play(std::string_view state);

    // Advances by dt (the animation system calls this), then puts the
    // current state's pose on the parts.
    void Advance(float dt);

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;

    // For the animation system: asks for the memory the next Advance reads,
    // so that it arrives while the animator before this one works.
    void PrefetchForAdvance() const;

  private:
    friend class AnimationSystem;

    StateMachine* Machine();
    AnimationSystem& System();  // the one it registered with
    ParameterValue* Find(std::string_view name, ParameterType type, std::string_view action);
    void Record(std::string_view name, const ParameterValue& value);
    void ApplyPose(float dt);

    // One moved part: where it rests and the offsets shown now, in two cache
    // lines, all of which a write reads. The offsets at the start of a blend
    // lie apart (blendFrom_): most frames blend nothing.
    struct alignas(64) PosedPart {
        Handle<SceneObject> object;
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 restPosition{0.0f};
        glm::vec3 restScale{1.0f};
        glm::vec3 offset[3]{glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(1.0f)};  // by PoseChannel
    };
    using Offsets = std::array<glm::vec3, 3>;

    std::string controller;
    std::optional<StateMachine> machine_;
    bool loadTried_ = false;
    // Every part was looked for (at the first pose of the current parts).
    bool partsResolved_ = false;
    // The blend of the current state is over and every part shows its pose:
    // parts the state does not move stay as they are and are not visited.
    bool poseSettled_ = false;
    std::set<std::string, std::less<>> missingReceivers_;  // reported once each
    std::vector<PosedPart> parts_;  // by the controller's poseParts
    std::vector<Offsets> blendFrom_;  // by part: the offsets the running blend started from
    const PoseLayout* layout_ = nullptr;  // of layoutOf_, kept by the animation system
    const AnimatorController* layoutOf_ = nullptr;
    AnimationSystem* system_ = nullptr;
    int posedState_ = -1;
    float blendTime_ = 0.0f;
};

// What a controller's states pose, by part, worked out once per controller
// for all its animators: the last track of each channel (the one that shows),
// and the parts a state moves at all.
struct PoseLayout {
    struct State {
        std::vector<std::array<const PoseTrack*, 3>> tracks;  // by part, by PoseChannel; null: rest
        std::vector<int> posed;                               // parts with a track, in part order
    };
    std::vector<State> states;
};

struct ParameterChange {
    int64_t frame = 0;
    std::string object;
    std::string parameter;
    std::string value;  // ParameterValue::Text()
};

struct EventFired {
    int64_t frame = 0;
    std::string object;
    std::string state;
    std::string method;
    float normalizedTime = 0.0f;
    int receivers = 0;  // components whose method ran
};

struct StateChange {
    int64_t frame = 0;
    std::string object;
    std::string from;
    std::string to;
};

// Per world: advances the animators (in creation order) as the animation
// system, and records what they did.
class AnimationSystem {
  public:
    explicit AnimationSystem(World& world);
    AnimationSystem(AnimationSystem&&) = delete;

    void Register(Animator& animator);
    void Update(float dt);

    // Bounded recorders (the most recent entries).
    const render::Recorder<ParameterChange>& ParameterChanges() const { return parameterChanges_; }
    const render::Recorder<EventFired>& EventsFired() const { return eventsFired_; }
    const render::Recorder<StateChange>& StateChanges() const { return stateChanges_; }

    void RecordParameter(ParameterChange c) { parameterChanges_.Add(std::move(c)); }
    void RecordEvent(EventFired e) { eventsFired_.Add(std::move(e)); }
    void RecordState(StateChange s) { stateChanges_.Add(std::move(s)); }

    // Built at the first ask for a controller, kept (with the controller) for the world's life.
    const PoseLayout& LayoutOf(const ControllerPtr& controller);

  private:
    World* world_;
    DisposablePtr system_;
    std::vector<Handle<Animator>> animators_;
    render::Recorder<ParameterChange> parameterChanges_;
    render::Recorder<EventFired> eventsFired_;
    render::Recorder<StateChange> stateChanges_;
    std::map<const AnimatorController*, std::pair<ControllerPtr, std::unique_ptr<PoseLayout>>> layouts_;
};

void RegisterAnimClasses(AppContext& context);

}  // namespace eng::anim
