/*
 * Turns controller JSON into an immutable AnimatorController whose states, parameters and pose
 * parts refer to each other by index. Parse goes through the document in dependency order with
 * small typed accessors, and the first problem throws a ParseFailure that carries the field's
 * path. ParseAnimatorController is the border where that becomes an AssetError, so callers see a
 * Result. LoadAnimatorController adds file access and a cache per application context that keeps
 * successes and failures alike.
 */
#include "engine/anim/animator_controller.h"

#include "engine/assets/asset_files.h"
#include "engine/core/app_context.h"
#include "engine/text/number_text.h"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>

namespace eng::anim {

using nlohmann::json;

// ParseType compares against these strings too, so they are part of the file format as well as of
// log messages.
std::string_view ParameterTypeName(ParameterType type) {
    switch (type) {
        case ParameterType::Bool:
            return "Bool";
        case ParameterType::Int:
            return "Int";
        case ParameterType::Float:
            return "Float";
        case ParameterType::Trigger:
            return "Trigger";
    }
    return "?";
}

// A trigger uses the same bool as a Bool but reads "set" or "clear", which tells the two apart in
// a record.
std::string ParameterValue::Text() const {
    switch (type) {
        case ParameterType::Bool:
            return b ? "true" : "false";
        case ParameterType::Int:
            return fmt::format("{}", i);
        case ParameterType::Float:
            return text::FloatText(f);
        case ParameterType::Trigger:
            return b ? "set" : "clear";
    }
    return "?";
}

// A linear search; the index it gives is how transitions and the default state refer to a state,
// so the order of `states` must not change after parsing.
int AnimatorController::FindState(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameter) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter) return static_cast<int>(i);
    return -1;
}

// Holds the first and last key's value outside their range and eases between keys with a
// smoothstep. With keys at 0 and 0.5, time 0.125 gives k = 0.25 and a weight of 0.0625 * 2.5 =
// 0.15625, so the motion starts and ends each span at rest.
glm::vec3 PoseTrack::Sample(float time) const {
    if (keys.empty()) return glm::vec3(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    // Finds the first key at or after `time`. Two keys at the same time make a jump: with B and C
    // both at 0.5, time 0.5 still gives B, and anything later blends on from C.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const PoseKey& b = keys[i];
        if (time > b.time) continue;
        const PoseKey& a = keys[i - 1];
        const float span = b.time - a.time;
        if (!(span > 0.0f)) return b.value;
        const float k = (time - a.time) / span;
        return glm::mix(a.value, b.value, k * k * (3.0f - 2.0f * k));
    }
    return keys.back().value;
}

namespace {

// Thrown inside the parser only; turned into an AssetError at the top.
struct ParseFailure {
    // A path such as states[1].events[0].time; empty when the root itself is at fault.
    std::string field;
    std::string message;
};

// Being noreturn lets callers read on as if the check had passed, and lets ParseType end in it
// without a return value.
[[noreturn]] void Fail(const std::string& field, std::string message) {
    throw ParseFailure{field, std::move(message)};
}

// Keeps messages short: a dump of 41 characters becomes its first 37 plus three dots, 40 in all.
std::string Describe(const json& j) {
    std::string s = j.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Called first on each object of the document. It proves that the value is an object before
// members are read, and makes a misspelt key an error where it would otherwise fall back to a
// default unnoticed.
void OnlyKeys(const json& object, const std::string& field, std::initializer_list<std::string_view> keys) {
    if (!object.is_object()) Fail(field, fmt::format("expected an object, got {}", Describe(object)));
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            Fail(field.empty() ? it.key() : field + "." + it.key(), "unknown field");
}

// At the root there is no prefix: "" and "states" give "states", while "states[0]" and "name" give
// "states[0].name".
std::string Join(const std::string& field, std::string_view key) {
    return field.empty() ? std::string(key) : field + "." + std::string(key);
}

// Null means the key is absent. A key written as JSON null gives a real pointer, so the accessors
// report a wrong type for it and do not use their default.
const json* Member(const json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An absent optional string and one written as "" both come back empty; a caller that must tell
// them apart has to ask Member first. A required string may still be empty.
std::string String(const json& object, const std::string& field, std::string_view key, bool required) {
    const json* m = Member(object, key);
    if (!m) {
        if (required) Fail(Join(field, key), "missing");
        return {};
    }
    if (!m->is_string()) Fail(Join(field, key), fmt::format("expected a string, got {}", Describe(*m)));
    return m->get<std::string>();
}

std::optional<float> Number(const json& object, const std::string& field, std::string_view key) {
    const json* m = Member(object, key);
    if (!m) return std::nullopt;
    if (!m->is_number()) Fail(Join(field, key), fmt::format("expected a number, got {}", Describe(*m)));
    const double d = m->get<double>();
    // The test is made on the double and just under the largest float (about 3.4e38), so the
    // conversion below cannot overflow.
    if (!std::isfinite(d) || std::abs(d) > 3.0e38) Fail(Join(field, key), "number out of range");
    return static_cast<float>(d);
}

bool Bool(const json& object, const std::string& field, std::string_view key, bool fallback) {
    const json* m = Member(object, key);
    if (!m) return fallback;
    if (!m->is_boolean()) Fail(Join(field, key), fmt::format("expected true or false, got {}", Describe(*m)));
    return m->get<bool>();
}

const json& Array(const json& object, const std::string& field, std::string_view key) {
    // Static because a reference is returned: an absent array must refer to something that
    // outlives the call. Callers can then loop without a special case.
    static const json empty = json::array();
    const json* m = Member(object, key);
    if (!m) return empty;
    if (!m->is_array()) Fail(Join(field, key), fmt::format("expected an array, got {}", Describe(*m)));
    return *m;
}

std::string At(const std::string& field, std::size_t i) {
    return fmt::format("{}[{}]", field, i);
}

// Case matters, here and for modes: "bool" is refused.
ParameterType ParseType(const std::string& field, const std::string& s) {
    for (ParameterType t :
         {ParameterType::Bool, ParameterType::Int, ParameterType::Float, ParameterType::Trigger})
        if (ParameterTypeName(t) == s) return t;
    Fail(field, fmt::format("unknown type \"{}\" (Bool, Int, Float, Trigger)", s));
}

ConditionMode ParseMode(const std::string& field, const std::string& s) {
    static const std::map<std::string, ConditionMode, std::less<>> modes = {
        {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},
        {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
        {"Equals", ConditionMode::Equals},   {"NotEqual", ConditionMode::NotEqual},
    };
    auto it = modes.find(s);
    if (it == modes.end())
        Fail(field, fmt::format("unknown mode \"{}\" (If, IfNot, Greater, Less, Equals, NotEqual)", s));
    return it->second;
}

// Equality is left to Int parameters, Float ones only compare as greater or less, and the If modes
// need a parameter that holds a bool.
bool ModeFits(ConditionMode mode, ParameterType type) {
    switch (mode) {
        case ConditionMode::If:
        case ConditionMode::IfNot:
            return type == ParameterType::Bool || type == ParameterType::Trigger;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            return type == ParameterType::Int || type == ParameterType::Float;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual:
            return type == ParameterType::Int;
    }
    return false;
}

// Adds this state's tracks to `s`, and any part name not seen before to c.poseParts. That list is
// shared by all states, so the same name has the same index in each of them.
void ParsePose(const json& state, const std::string& field, AnimatorController& c, StateDef& s) {
    const std::string pf = Join(field, "pose");
    const json& tracks = Array(state, field, "pose");
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const std::string f = At(pf, t);
        OnlyKeys(tracks[t], f, {"part", "position", "rotation", "scale"});
        // Presence is checked apart from the value, because an empty part name is allowed: it
        // stands for the animator's own object.
        if (!Member(tracks[t], "part")) Fail(Join(f, "part"), "missing");
        const std::string part = String(tracks[t], f, "part", false);
        auto known = std::find(c.poseParts.begin(), c.poseParts.end(), part);
        // Taken before the push, so for a new name it equals the old size, which is the place the
        // name then gets: with two parts known, a third gets index 2.
        const int index = static_cast<int>(known - c.poseParts.begin());
        if (known == c.poseParts.end()) c.poseParts.push_back(part);
        int channels = 0;
        // One entry may hold up to three channels; each becomes a PoseTrack of its own for the
        // same part.
        for (auto [key, channel] : {std::pair{"position", PoseChannel::Position},
                                    std::pair{"rotation", PoseChannel::Rotation},
                                    std::pair{"scale", PoseChannel::Scale}}) {
            if (!Member(tracks[t], key)) continue;
            ++channels;
            const std::string kf = Join(f, key);
            const json& keys = Array(tracks[t], f, key);
            // An empty list would otherwise sample as zero, which for scale would shrink the part
            // to nothing.
            if (keys.empty()) Fail(kf, "a track needs at least one key");
            PoseTrack track;
            track.part = index;
            track.channel = channel;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string at = At(kf, k);
                const json& key4 = keys[k];
                if (!key4.is_array() || key4.size() != 4)
                    Fail(at, fmt::format("expected [time, x, y, z], got {}", Describe(key4)));
                float v[4];
                for (std::size_t n = 0; n < 4; ++n) {
                    if (!key4[n].is_number()) Fail(at, fmt::format("expected a number, got {}", Describe(key4[n])));
                    const double d = key4[n].get<double>();
                    if (!std::isfinite(d) || std::abs(d) > 1.0e6) Fail(at, "number out of range");
                    v[n] = static_cast<float>(d);
                }
                if (v[0] < 0.0f || v[0] > 1.0f) Fail(at, "a normalised time lies in 0..1");
                // Sample relies on this order. Equal times are let through, since they make a
                // jump.
                if (!track.keys.empty() && v[0] < track.keys.back().time) Fail(at, "keys go by time");
                track.keys.push_back({v[0], glm::vec3(v[1], v[2], v[3])});
            }
            s.pose.push_back(std::move(track));
        }
        if (channels == 0) Fail(f, "a track needs \"position\", \"rotation\" or \"scale\"");
    }
}

// The order of the sections matters, because names are resolved to indices on the spot: parameters
// come before the states whose speedParameter names them, and both come before the transitions.
// Within the file the sections may stand in any order.
AnimatorController Parse(const json& root, std::string name) {
    AnimatorController c;
    c.name = std::move(name);
    OnlyKeys(root, "", {"parameters", "defaultState", "states", "transitions", "poseBlend"});
    c.poseBlend = Number(root, "", "poseBlend").value_or(0.12f);
    if (c.poseBlend < 0.0f) Fail("poseBlend", "must not be negative");

    const json& params = Array(root, "", "parameters");
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string field = At("parameters", i);
        OnlyKeys(params[i], field, {"name", "type", "default"});
        ParameterDef p;
        p.name = String(params[i], field, "name", true);
        // Looked up before the new one is added, so a hit is always an earlier declaration.
        // Lookups by name would only ever find the first of two.
        if (c.FindParameter(p.name) >= 0)
            Fail(Join(field, "name"), fmt::format("parameter \"{}\" is declared twice", p.name));
        p.initial.type = ParseType(Join(field, "type"), String(params[i], field, "type", true));
        if (const json* d = Member(params[i], "default")) {
            const std::string df = Join(field, "default");
            switch (p.initial.type) {
                case ParameterType::Bool:
                case ParameterType::Trigger:
                    if (!d->is_boolean())
                        Fail(df, fmt::format("expected true or false, got {}", Describe(*d)));
                    p.initial.b = d->get<bool>();
                    break;
                case ParameterType::Int:
                    if (!d->is_number_integer())
                        Fail(df, fmt::format("expected a whole number, got {}", Describe(*d)));
                    // The unsigned test has to come first: 18446744073709551615 read as long long
                    // would turn into -1 and pass both signed limits.
                    if ((d->is_number_unsigned() && d->get<unsigned long long>() > 2147483647ULL) ||
                        d->get<long long>() < -2147483648LL || d->get<long long>() > 2147483647LL)
                        Fail(df, "number out of range");
                    p.initial.i = d->get<int>();
                    break;
                case ParameterType::Float:
                    // Number returns nothing only for an absent key, and the key was just found,
                    // so the optional holds a value here.
                    p.initial.f = *Number(params[i], field, "default");
                    break;
            }
        }
        c.parameters.push_back(std::move(p));
    }

    const json& states = Array(root, "", "states");
    if (states.empty()) Fail("states", "a controller needs at least one state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string field = At("states", i);
        OnlyKeys(states[i], field, {"name", "length", "speed", "speedParameter", "loop", "events", "pose"});
        StateDef s;
        s.name = String(states[i], field, "name", true);
        if (c.FindState(s.name) >= 0)
            Fail(Join(field, "name"), fmt::format("state \"{}\" is declared twice", s.name));
        s.length = Number(states[i], field, "length").value_or(1.0f);
        // Tested after the conversion to float, so a tiny value such as 1e-60, which rounds to 0,
        // is refused too.
        if (!(s.length > 0.0f)) Fail(Join(field, "length"), "the clip length must be above 0");
        s.speed = Number(states[i], field, "speed").value_or(1.0f);
        if (s.speed < 0.0f) Fail(Join(field, "speed"), "must not be negative");
        const std::string sp = String(states[i], field, "speedParameter", false);
        // An empty name counts as absent and leaves speedParameter at its initial value.
        if (!sp.empty()) {
            s.speedParameter = c.FindParameter(sp);
            if (s.speedParameter < 0)
                Fail(Join(field, "speedParameter"), fmt::format("no parameter \"{}\"", sp));
            if (c.parameters[static_cast<std::size_t>(s.speedParameter)].initial.type != ParameterType::Float)
                Fail(Join(field, "speedParameter"), fmt::format("parameter \"{}\" is not a Float", sp));
        }
        s.loop = Bool(states[i], field, "loop", true);
        const std::string ef = Join(field, "events");
        const json& events = Array(states[i], field, "events");
        for (std::size_t e = 0; e < events.size(); ++e) {
            const std::string f = At(ef, e);
            OnlyKeys(events[e], f, {"time", "method"});
            ClipEvent ev;
            ev.time = Number(events[e], f, "time").value_or(0.0f);
            if (ev.time < 0.0f || ev.time > 1.0f) Fail(Join(f, "time"), "a normalised time lies in 0..1");
            ev.method = String(events[e], f, "method", true);
            if (ev.method.empty()) Fail(Join(f, "method"), "empty method name");
            s.events.push_back(std::move(ev));
        }
        // Events are put in time order whatever the file's order; the sort is stable so that
        // events at the same time keep the order they were written in.
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        ParsePose(states[i], field, c, s);
        c.states.push_back(std::move(s));
    }

    // Without this key the controller keeps its initial defaultState. It is read after the states,
    // since the name must resolve to one of them.
    if (const json* d = Member(root, "defaultState")) {
        if (!d->is_string()) Fail("defaultState", fmt::format("expected a string, got {}", Describe(*d)));
        c.defaultState = c.FindState(d->get<std::string>());
        if (c.defaultState < 0) Fail("defaultState", fmt::format("no state \"{}\"", d->get<std::string>()));
    }

    // Transitions from any state are gathered apart and placed ahead of those of single states,
    // each group in file order: own A, any B, own C ends up as B, A, C.
    std::vector<Transition> any, own;
    const json& transitions = Array(root, "", "transitions");
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const std::string field = At("transitions", i);
        OnlyKeys(transitions[i], field, {"from", "to", "conditions", "exitTime", "canTransitionToSelf"});
        Transition t;
        const std::string from = String(transitions[i], field, "from", true);
        // "Any" is taken as the wildcard before states are searched, so a state of that name could
        // be a target but not a source.
        if (from != "Any") {
            t.from = c.FindState(from);
            if (t.from < 0) Fail(Join(field, "from"), fmt::format("no state \"{}\" (or \"Any\")", from));
        }
        const std::string to = String(transitions[i], field, "to", true);
        t.to = c.FindState(to);
        if (t.to < 0) Fail(Join(field, "to"), fmt::format("no state \"{}\"", to));
        t.exitTime = Number(transitions[i], field, "exitTime");
        if (t.exitTime && *t.exitTime < 0.0f) Fail(Join(field, "exitTime"), "must not be negative");
        t.canTransitionToSelf = Bool(transitions[i], field, "canTransitionToSelf", false);
        const std::string cf = Join(field, "conditions");
        const json& conditions = Array(transitions[i], field, "conditions");
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            const std::string f = At(cf, k);
            OnlyKeys(conditions[k], f, {"parameter", "mode", "threshold"});
            Condition cond;
            const std::string p = String(conditions[k], f, "parameter", true);
            cond.parameter = c.FindParameter(p);
            if (cond.parameter < 0) Fail(Join(f, "parameter"), fmt::format("no parameter \"{}\"", p));
            const ParameterType type = c.parameters[static_cast<std::size_t>(cond.parameter)].initial.type;
            const std::string mode = String(conditions[k], f, "mode", false);
            // The mode may be left out only where "is set" is the natural reading, for Bool and
            // Trigger; a number has no such default and must name one.
            if (mode.empty()) {
                if (type != ParameterType::Bool && type != ParameterType::Trigger)
                    Fail(Join(f, "mode"),
                         fmt::format("missing (parameter \"{}\" is a {})", p, ParameterTypeName(type)));
                cond.mode = ConditionMode::If;
            } else {
                cond.mode = ParseMode(Join(f, "mode"), mode);
            }
            if (!ModeFits(cond.mode, type))
                Fail(Join(f, "mode"), fmt::format("mode \"{}\" does not apply to the {} parameter \"{}\"",
                                                  mode, ParameterTypeName(type), p));
            // Read for every mode, so a condition that ignores it may still carry one.
            cond.threshold = Number(conditions[k], f, "threshold").value_or(0.0f);
            t.conditions.push_back(cond);
        }
        // Would fire every frame.
        if (t.conditions.empty() && !t.exitTime) Fail(field, "a transition needs conditions or an exit time");
        (t.from == Transition::kAnyState ? any : own).push_back(std::move(t));
    }
    c.transitions = std::move(any);
    c.transitions.insert(c.transitions.end(), own.begin(), own.end());
    return c;
}

// The transparent comparison allows a lookup by string_view without building a string.
struct ControllerCache {
    std::map<std::string, assets::Result<ControllerPtr>, std::less<>> entries;
};

}  // namespace

assets::Result<ControllerPtr> ParseAnimatorController(const json& root, std::string name,
                                                      const std::string& displayFile) {
    // Only ParseFailure is turned into an error result; any other exception passes through to the
    // caller.
    try {
        return ControllerPtr(std::make_shared<const AnimatorController>(Parse(root, std::move(name))));
    } catch (const ParseFailure& f) {
        return assets::AssetError{displayFile, f.field, f.message};
    }
}

assets::Result<ControllerPtr> ParseAnimatorController(std::string_view text, std::string name) {
    // Built while `name` is still whole, as the last call moves it away.
    const std::string display = fmt::format("animators/{}.json", name);
    auto parsed = assets::ParseJson(text, display);
    if (!parsed) return parsed.Error();
    return ParseAnimatorController(parsed.Value(), std::move(name), display);
}

// Returns the same controller object for the same name, which also lets animators share one pose
// layout, as those are kept by the object's address. Failures are cached too: a missing or broken
// file is not read again, and a corrected one is not picked up while the cache lives.
assets::Result<ControllerPtr> LoadAnimatorController(std::string_view name) {
    auto& cache = AppContext::Get().Singleton<ControllerCache>().entries;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto result = [&]() -> assets::Result<ControllerPtr> {
        // The name becomes part of a path, so it is checked before any path is made from it.
        if (name.empty() || !assets::IsSafeAssetName(name))
            return assets::AssetError{"animators", "controller",
                                      fmt::format("\"{}\" is not a valid controller name", name)};
        const auto path = assets::AssetPath(fmt::format("animators/{}.json", name));
        auto parsed = assets::ReadJsonFile(path);
        if (!parsed) return parsed.Error();
        return ParseAnimatorController(parsed.Value(), std::string(name), assets::DisplayPath(path));
    }();
    cache.emplace(std::string(name), result);
    return result;
}

}  // namespace eng::anim
