/*
 * Steps one state machine per component each frame and turns the result into transforms, method
 * calls and records. AnimationSystem::Update walks the registered animators and calls Advance,
 * which moves the machine on, poses the parts and then fires the clip events that the step passed.
 * Setters and getters by name share Find, which checks name and type. The machine is made on first
 * need, from the controller's name or by SetController. Pose layouts belong to the system and are
 * shared by animators with the same controller object, so an animator only points at them.
 */
#include "engine/anim/animator.h"

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/math.h"
#include "engine/core/prefetch.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

#include <algorithm>
#include <cmath>

namespace eng::anim {

// Counts as a load attempt even for null: without that, Machine() would load the named controller
// again right after it was taken away. The name itself stays as it was when null is passed.
void Animator::SetController(ControllerPtr c) {
    loadTried_ = true;
    if (c) {
        // The name has to be copied before the pointer is moved into the machine.
        controller = c->name;
        machine_.emplace(std::move(c));
    } else {
        machine_.reset();
    }
}

// Loads the named controller at most once. The flag is set before the attempt, so a failing load
// logs one error instead of one per call, and later calls just return null.
StateMachine* Animator::Machine() {
    if (!machine_ && !loadTried_) {
        loadTried_ = true;
        if (!controller.empty()) {
            auto loaded = LoadAnimatorController(controller);
            if (loaded)
                machine_.emplace(loaded.Value());
            else
                log::Error("Animator on '{}': controller: {}", Object().Name(), loaded.Error().Text());
        }
    }
    return machine_ ? &*machine_ : nullptr;
}

const AnimatorController* Animator::Controller() {
    StateMachine* m = Machine();
    return m ? &m->Controller() : nullptr;
}

// The single gate for access by name: no controller, an unknown name and a wrong type each log a
// warning and give null, so callers only test the pointer. `action` is the caller's name, used in
// the log text. The result points into the machine's own values, so writing through it changes
// what the machine holds; it must not be kept across SetController, which replaces the machine.
ParameterValue* Animator::Find(std::string_view name, ParameterType type, std::string_view action) {
    StateMachine* m = Machine();
    if (!m) {
        log::Warning("Animator on '{}': {} '{}' ignored: no controller", Object().Name(), action, name);
        return nullptr;
    }
    const int index = m->Controller().FindParameter(name);
    if (index < 0) {
        log::Warning("Animator on '{}': {}: controller '{}' has no parameter '{}'", Object().Name(), action,
                     m->Controller().name, name);
        return nullptr;
    }
    ParameterValue& v = m->Value(index);
    if (v.type != type) {
        log::Warning("Animator on '{}': {}: parameter '{}' is a {}, not a {}", Object().Name(), action, name,
                     ParameterTypeName(v.type), ParameterTypeName(type));
        return nullptr;
    }
    return &v;
}

// Setters call this after the write, because the text is taken from the value as it now stands.
void Animator::Record(std::string_view name, const ParameterValue& value) {
    GetWorld().GetModule<AnimationSystem>().RecordParameter(
        {GetWorld().GetTime().FrameCount(), Object().Name(), std::string(name), value.Text()});
}

// Setting the value already held is silent: it is neither written nor recorded, so calling this
// every frame does not fill the bounded recorder.
void Animator::SetBool(std::string_view name, bool value) {
    if (ParameterValue* v = Find(name, ParameterType::Bool, "SetBool"); v && v->b != value) {
        v->b = value;
        Record(name, *v);
    }
}

void Animator::SetInteger(std::string_view name, int value) {
    if (ParameterValue* v = Find(name, ParameterType::Int, "SetInteger"); v && v->i != value) {
        v->i = value;
        Record(name, *v);
    }
}

void Animator::SetFloat(std::string_view name, float value) {
    ParameterValue* v = Find(name, ParameterType::Float, "SetFloat");
    if (!v) return;
    // A NaN differs from itself, so once stored it would pass the change test below and be
    // recorded on every call.
    if (!std::isfinite(value)) {
        log::Warning("Animator on '{}': SetFloat: '{}' refused the value {}", Object().Name(), name, value);
        return;
    }
    if (v->f != value) {
        v->f = value;
        Record(name, *v);
    }
}

// A trigger shares the bool field `b`; setting one that is still pending does nothing, so two
// calls before it is consumed count as one.
void Animator::SetTrigger(std::string_view name) {
    if (ParameterValue* v = Find(name, ParameterType::Trigger, "SetTrigger"); v && !v->b) {
        v->b = true;
        Record(name, *v);
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (ParameterValue* v = Find(name, ParameterType::Trigger, "ResetTrigger"); v && v->b) {
        v->b = false;
        Record(name, *v);
    }
}

bool Animator::GetBool(std::string_view name) {
    ParameterValue* v = Find(name, ParameterType::Bool, "GetBool");
    return v && v->b;
}

int Animator::GetInteger(std::string_view name) {
    ParameterValue* v = Find(name, ParameterType::Int, "GetInteger");
    return v ? v->i : 0;
}

float Animator::GetFloat(std::string_view name) {
    ParameterValue* v = Find(name, ParameterType::Float, "GetFloat");
    return v ? v->f : 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) {
    ParameterValue* v = Find(name, ParameterType::Trigger, "IsTriggerSet");
    return v && v->b;
}

// The view points at the name inside the controller, so it does not outlive that controller.
std::string_view Animator::CurrentState() {
    StateMachine* m = Machine();
    return m ? std::string_view(m->Controller().states[static_cast<std::size_t>(m->State())].name)
             : std::string_view();
}

double Animator::NormalizedTime() {
    StateMachine* m = Machine();
    return m ? m->NormalizedTime() : 0.0;
}

void Animator::Play(std::string_view state) {
    StateMachine* m = Machine();
    if (!m) return;
    const int index = m->Controller().FindState(state);
    if (index < 0) {
        log::Warning("Animator on '{}': Play: controller '{}' has no state '{}'", Object().Name(),
                     m->Controller().name, state);
        return;
    }
    // Only the machine jumps here; the parts take up the new state at the next Advance, where
    // ApplyPose notices that the state differs from posedState_.
    m->Play(index);
}

// The order is step, pose, then events, so a method called by an event already finds the parts in
// this frame's pose.
void Animator::Advance(float dt) {
    StateMachine* m = Machine();
    if (!m || !IsActiveAndEnabled()) return;
    StepReport report;
    m->Advance(dt, report);
    ApplyPose(dt);
    // Most frames take no transition and pass no event: nothing to record.
    if (report.toState < 0 && report.events.empty()) return;
    World& world = GetWorld();
    AnimationSystem& system = System();
    const int64_t frame = world.GetTime().FrameCount();
    const auto& states = m->Controller().states;
    if (report.toState >= 0)
        system.RecordState({frame, Object().Name(), states[static_cast<std::size_t>(report.fromState)].name,
                            states[static_cast<std::size_t>(report.toState)].name});
    // Events are recorded under the state the machine is in after the step, even when the step
    // also took a transition.
    const std::string& state = states[static_cast<std::size_t>(m->State())].name;
    const auto& calls = AppContext::Get().BoundCalls();
    for (const FiredEvent& e : report.events) {
        // An earlier event may have switched this animator off or destroyed it.
        if (IsDestroyed() || !IsActiveAndEnabled()) break;
        // Stays 0 if the guarded call ends before InvokeOnObject returns a count.
        int receivers = 0;
        world.Guarded("animation event",
                      [&] { receivers = calls.InvokeOnObject(Object(), e.event->method); });
        system.RecordEvent({frame, Object().Name(), state, e.event->method, e.normalizedTime, receivers});
        // insert().second is true only the first time a method name is added, which limits the
        // error to one per method and animator; the event itself is still recorded each time with
        // 0 receivers.
        if (receivers == 0 && missingReceivers_.insert(e.event->method).second)
            log::Error(
                "Animator on '{}': event '{}' in state '{}' of controller '{}' has no receiver on the object",
                Object().Name(), e.event->method, state, m->Controller().name);
    }
}

// Before OnCreated has stored the pointer, the module is looked up through the world.
AnimationSystem& Animator::System() { return system_ ? *system_ : GetWorld().GetModule<AnimationSystem>(); }

// Reads only what earlier frames left behind and does not go through Machine(), so a hint can
// never trigger a load. posedState_ is checked against the layout because it dates from the last
// pose.
void Animator::PrefetchForAdvance() const {
    if (!machine_) return;
    if (machine_->Controller().parameters.size() > 0) __builtin_prefetch(&machine_->Value(0));
    if (!layout_ || posedState_ < 0 || static_cast<std::size_t>(posedState_) >= layout_->states.size()) return;
    for (int i : layout_->states[static_cast<std::size_t>(posedState_)].posed)
        if (static_cast<std::size_t>(i) < parts_.size()) {
            const auto& part = parts_[static_cast<std::size_t>(i)];
            PrefetchLines(&part, sizeof(part));
        }
}

namespace {
// The eased offsets of one part at `time`, blended from where the state
// change found it (`from`, read only while the blend runs); writes its
// transform only when they moved.
template <class Part, class Offsets>
void PosePart(Part& part, const Offsets& from, const std::array<const PoseTrack*, 3>& tracks, float time,
              float blend) {
    // A channel without a track aims at rest: no shift, no rotation, scale 1. That is how a part
    // returns to rest after a state that moved it.
    glm::vec3 target[3] = {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(1.0f)};
    for (int ch = 0; ch < 3; ++ch)
        if (const PoseTrack* track = tracks[static_cast<std::size_t>(ch)]) target[ch] = track->Sample(time);
    bool moved = false;
    for (int ch = 0; ch < 3; ++ch) {
        // At full blend the target is taken as it is, without reading `from`, so a held pose
        // compares exactly equal next frame and writes nothing.
        const glm::vec3 value =
            blend >= 1.0f ? target[ch] : glm::mix(from[static_cast<std::size_t>(ch)], target[ch], blend);
        moved = moved || value != part.offset[ch];
        part.offset[ch] = value;
    }
    // Untouched parts keep their transform's version, so nothing downstream
    // sees a move; and their handles are not looked at.
    if (!moved) return;
    SceneObject* object = part.object.Get();
    if (!object) return;
    Transform& t = object->GetTransform();
    // Offsets are relative to rest: position adds, rotation is applied after the rest rotation on
    // the right, scale multiplies. With a rest x of 2 and an offset of 0.5 the part stands at 2.5.
    t.SetLocalPose(part.restPosition + part.offset[0], part.restRotation * FromEuler(part.offset[1]),
                   part.restScale * part.offset[2]);
}
}  // namespace

void Animator::ApplyPose(float dt) {
    StateMachine* m = Machine();
    if (!m || m->Controller().poseParts.empty()) return;
    const AnimatorController& c = m->Controller();
    // A different number of parts starts over: offsets at rest, no posed state, and the parts to
    // be looked up again.
    if (parts_.size() != c.poseParts.size()) {
        parts_.assign(c.poseParts.size(), PosedPart{});
        blendFrom_.assign(c.poseParts.size(), Offsets{glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(1.0f)});
        posedState_ = -1;
        partsResolved_ = false;
    }
    // The layout is fetched only when the controller object changes, which spares a map lookup per
    // frame.
    if (layoutOf_ != &c) {
        layout_ = &System().LayoutOf(m->ControllerShared());
        layoutOf_ = &c;
        poseSettled_ = false;
    }
    // A state change blends from the offsets shown now, not from the old state's target, so a
    // change in the middle of a blend does not jump.
    if (m->State() != posedState_) {
        for (std::size_t i = 0; i < parts_.size(); ++i)
            std::copy(std::begin(parts_[i].offset), std::end(parts_[i].offset), blendFrom_[i].begin());
        blendTime_ = posedState_ < 0 ? c.poseBlend : 0.0f;  // the first pose shows at once
        posedState_ = m->State();
        poseSettled_ = false;
    }
    blendTime_ += dt;
    // With a poseBlend of 0.12 and 0.03 gathered so far the weight is 0.25. A poseBlend of 0 shows
    // the target at once and avoids dividing by zero.
    const float blend = c.poseBlend > 0.0f ? std::min(1.0f, blendTime_ / c.poseBlend) : 1.0f;

    const StateDef& state = c.states[static_cast<std::size_t>(m->State())];
    const PoseLayout::State& posing = layout_->states[static_cast<std::size_t>(m->State())];
    // A looping state uses the fraction of its running time, a one-shot holds its end: at 2.25 the
    // first samples 0.25, the second 1.
    const double total = m->NormalizedTime();
    const float time = state.loop ? static_cast<float>(total - std::floor(total))
                                  : static_cast<float>(std::clamp(total, 0.0, 1.0));
    // Every part's liveness and transform lie in memory of their own: asked
    // for all at once, they arrive together rather than one after another.
    auto ask = [](const PosedPart& part) {
        if (SceneObject* raw = part.object.Raw()) {
            __builtin_prefetch(part.object.Token().get());
            __builtin_prefetch(&raw->GetTransform());
        }
    };
    if (poseSettled_ && blend >= 1.0f) {
        // Parts the state does not move showed their rest at the end of the
        // blend and would show it again: only the state's own parts are visited.
        for (int i : posing.posed) ask(parts_[static_cast<std::size_t>(i)]);
        for (int i : posing.posed) {
            PosedPart& part = parts_[static_cast<std::size_t>(i)];
            if (part.object.Raw())
                PosePart(part, blendFrom_[static_cast<std::size_t>(i)], posing.tracks[static_cast<std::size_t>(i)],
                         time, blend);
        }
        return;
    }
    for (const PosedPart& part : parts_) ask(part);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        PosedPart& part = parts_[i];
        if (!partsResolved_) {
            // An empty part name means the animator's own object; other names are searched from
            // its transform. Rest is read here, before this part is first written, since
            // afterwards the transform would already contain an offset.
            Transform* found = c.poseParts[i].empty() ? &GetTransform() : GetTransform().Find(c.poseParts[i]);
            if (found) {
                part.object = &found->Object();
                part.restPosition = found->LocalPosition();
                part.restRotation = found->LocalRotation();
                part.restScale = found->LocalScale();
            }
        }
        // A part never found has nothing to pose.
        if (!part.object.Raw()) continue;
        PosePart(part, blendFrom_[i], posing.tracks[i], time, blend);
    }
    // Set even if some parts were not found, so a missing one is not searched for every frame.
    partsResolved_ = true;
    // Settled only after a full pass at full blend, in which the parts this state does not move
    // were brought back to rest.
    poseSettled_ = blend >= 1.0f;
}

void Animator::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("controller", controller);
}

// Loading here puts the cost, and any load error, at creation instead of the first frame.
void Animator::OnCreated() {
    Machine();
    system_ = &GetWorld().GetModule<AnimationSystem>();
    system_->Register(*this);
}

// ---------------------------------------------------------------------------

AnimationSystem::AnimationSystem(World& world) : world_(&world) {
    // The callback captures `this`, so the system must stay at its address; the handle returned is
    // kept as a member.
    system_ = world.AddSystem(FrameStage::Animation, 0, [this](float dt) { Update(dt); });
}

// A second entry for the same animator would advance it twice per frame.
void AnimationSystem::Register(Animator& animator) {
    for (const auto& a : animators_)
        if (a.Get() == &animator) return;
    animators_.emplace_back(&animator);
}

void AnimationSystem::Update(float dt) {
    std::erase_if(animators_, [](const Handle<Animator>& a) { return !a; });
    // Animators created by an event start next frame; the list only grows
    // during the pass, so it is indexed rather than copied each frame.
    const std::size_t count = animators_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Two ahead on its way while this one works, and the one after this
        // (arrived by now) asks for what its own pose reads.
        if (i + 2 < count) {
            __builtin_prefetch(animators_[i + 2].Token().get());
            __builtin_prefetch(animators_[i + 2].Raw());
        }
        if (i + 1 < count)
            if (const Animator* next = animators_[i + 1].Get()) next->PrefetchForAdvance();
        // Looked up again at its turn, because an event of an earlier animator in this pass may
        // have destroyed it.
        if (Animator* a = animators_[i].Get()) a->Advance(dt);
    }
}

// The tracks in a layout point into the controller's states, and the map is keyed by the
// controller's address. Storing the ControllerPtr beside the layout keeps both valid: the tracks
// stay alive and the address cannot be reused by another controller. The layout is held by its own
// pointer, so the returned reference survives later insertions.
const PoseLayout& AnimationSystem::LayoutOf(const ControllerPtr& controller) {
    auto& entry = layouts_[controller.get()];
    if (!entry.second) {
        auto layout = std::make_unique<PoseLayout>();
        const std::size_t parts = controller->poseParts.size();
        for (const StateDef& state : controller->states) {
            PoseLayout::State& s = layout->states.emplace_back();
            s.tracks.assign(parts, {nullptr, nullptr, nullptr});
            // In authored order: the last track of a part's channel is the one that shows.
            for (const PoseTrack& track : state.pose)
                if (track.part >= 0 && static_cast<std::size_t>(track.part) < parts)
                    s.tracks[static_cast<std::size_t>(track.part)][static_cast<std::size_t>(track.channel)] = &track;
            // Filled in rising part order; a part with a track in any one channel counts as posed.
            for (std::size_t i = 0; i < parts; ++i)
                if (s.tracks[i][0] || s.tracks[i][1] || s.tracks[i][2]) s.posed.push_back(static_cast<int>(i));
        }
        entry = {controller, std::move(layout)};
    }
    return *entry.second;
}

void RegisterAnimClasses(AppContext& context) {
    context.Classes().RegisterComponent<Animator>("Animator");
}

}  // namespace eng::anim
