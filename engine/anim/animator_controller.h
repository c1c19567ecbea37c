#pragma once
// Animator controllers: authored state machines, one file per controller
// under assets/animators/<Name>.json, shared for the run.
//
//   {
//     "parameters": [{"name": "Speed", "type": "Float", "default": 1},
//                    {"name": "Attack", "type": "Trigger"}],
//     "defaultState": "Idle",                       // else the first state
//     "states": [{"name": "Idle", "length": 1.0, "speed": 1.0, "speedParameter": "Speed",
//                 "loop": true, "events": [{"time": 0.5, "method": "OnStep"}]}],
//     "transitions": [{"from": "Idle", "to": "Hit", "exitTime": 0.9,
//                      "conditions": [{"parameter": "Attack", "mode": "If"}]},
//                     {"from": "Any", "to": "Die", "canTransitionToSelf": false,
//                      "conditions": [{"parameter": "Hp", "mode": "Less", "threshold": 1}]}],
//     "poseBlend": 0.12
//   }
//
// A state may carry a pose: tracks that move parts of the animated object,
// each part a child path from the animator's object ("" for the object
// itself), each track keyed over the state's normalised time:
//
//     "pose": [{"part": "Arm", "rotation": [[0, 0, 0, 0], [0.3, -120, 0, 0], [1, 0, 0, 0]]},
//              {"part": "", "position": [[0, 0, 0, 0], [0.5, 0, 0.1, 0], [1, 0, 0, 0]]}]
//
// A key is [time, x, y, z]: a position offset from the part's rest place, a
// rotation in Euler degrees after its rest rotation, or a factor on its rest
// scale. Between keys the value eases (smoothstep); before the first and
// after the last it holds. A looping state repeats its pose, one that does
// not holds its end. Parts a state does not move go back to rest; a change
// of state blends from the pose shown over `poseBlend` seconds (default
// 0.12). A part the object lacks is skipped, so one controller can move
// bodies of several builds.
// Types: Bool, Int, Float, Trigger. Modes: If, IfNot (bool, trigger; the
// default for them), Greater, Less (int, float), Equals, NotEqual (int).

#include "engine/assets/asset_error.h"

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::anim {

enum class ParameterType { Bool, Int, Float, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

std::string_view ParameterTypeName(ParameterType type);

struct ParameterValue {
    ParameterType type = ParameterType::Float;
    bool b = false;  // bool, and a trigger's pending flag
    int i = 0;
    float f = 0.0f;
    std::string Text() const;  // "true", "3", "0.5", "set"/"clear"
};

struct ParameterDef {
    std::string name;
    ParameterValue initial;
};

struct ClipEvent {
    float time = 0.0f;  // normalised, 0..1
    std::string method;
};

enum class PoseChannel { Position, Rotation, Scale };

struct PoseKey {
    float time = 0.0f;  // normalised, 0..1
    glm::vec3 value{0.0f};
};

struct PoseTrack {
    int part = 0;  // index into AnimatorController::poseParts
    PoseChannel channel = PoseChannel::Position;
    std::vector<PoseKey> keys;  // by time, at least one

    // The eased value at a normalised time.
    glm::vec3 Sample(float time) const;
};

struct StateDef {
    std::string name;
    float length = 1.0f;  // seconds at speed 1
    float speed = 1.0f;
    int speedParameter = -1;  // a Float parameter scaling the speed, or -1
    bool loop = true;
    std::vector<ClipEvent> events;  // by time
    std::vector<PoseTrack> pose;
};

struct Condition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct Transition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<Condition> conditions;
    std::optional<float> exitTime;     // normalised time the source must reach
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorController {
    std::string name;
    std::vector<ParameterDef> parameters;
    std::vector<StateDef> states;
    int defaultState = 0;
    std::vector<Transition> transitions;  // any-state ones first, then in file order
    std::vector<std::string> poseParts;   // every part a pose moves, in first-use order
    float poseBlend = 0.12f;              // seconds

    int FindState(std::string_view state) const;
    int FindParameter(std::string_view parameter) const;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

// Parses a controller; errors name the file and the field.
assets::Result<ControllerPtr> ParseAnimatorController(const nlohmann::json& root, std::string name,
                                                      const std::string& displayFile);
assets::Result<ControllerPtr> ParseAnimatorController(std::string_view text, std::string name);

// assets/animators/<name>.json, loaded once per run (a failure is reported
// once and remembered).
assets::Result<ControllerPtr> LoadAnimatorController(std::string_view name);

}  // namespace eng::anim
