/*
 * Moves values between JSON and C++ members that are described at run time. LoadFields matches the
 * keys of a JSON object to the entries of a FieldVisitor and passes each value to LoadValue, which
 * switches on the field's kind and returns to LoadFields for nested records and objects;
 * SaveFields and SaveValue mirror that pair. A failure travels up as false, while its message and
 * the path of the field sit in the shared LoadContext. Loading writes into the target as it goes,
 * so fields read before a failure keep their new values. ForEachAssetReference walks the same
 * descriptions without any JSON.
 */
#include "engine/assets/field_io.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <set>

namespace eng::assets {

using nlohmann::json;

// The first error wins, since it comes from the innermost step and has the most exact path. The
// path is copied now because it changes as the callers leave their scopes. Returning false lets a
// caller write "return ctx.Fail(...)".
bool LoadContext::Fail(std::string message) {
    if (!error_) error_ = AssetError{file_, path_, std::move(message)};
    return false;
}

// length_ is taken before the text is added, so it marks where the path ended before this scope.
// The dot is left out at the start of a path and for undotted text: "objects", then "[2]", then
// "mass" gives "objects[2].mass".
LoadContext::Scope::Scope(LoadContext& ctx, std::string_view text, bool dotted)
    : ctx_(ctx), length_(ctx.path_.size()) {
    if (dotted && !ctx.path_.empty()) ctx.path_ += '.';
    ctx.path_ += text;
}

LoadContext::Scope LoadContext::Index(std::size_t index) {
    return Scope(*this, fmt::format("[{}]", index), false);
}

// Adds a remark to the path without a dot, as in "components[0] (Rigidbody)", so that a message
// also tells which class the element has.
LoadContext::Scope LoadContext::Note(std::string_view note) {
    return Scope(*this, fmt::format(" ({})", note), false);
}

std::string DescribeJson(const json& value) {
    std::string text = value.dump();
    constexpr std::size_t kMax = 40;
    if (text.size() > kMax) {
        // text[cut] is the first byte to be dropped. If a two-byte character sits at 39 and 40,
        // byte 40 is a continuation byte, so the cut moves back to 39 and the whole character goes
        // instead of half of it.
        std::size_t cut = kMax;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        text += "...";
    }
    return text;
}

namespace {

// Returns false by way of Fail, so a type mismatch can be reported and returned in one statement.
bool Expected(LoadContext& ctx, std::string_view what, const json& got) {
    return ctx.Fail(fmt::format("expected {}, got {}", what, DescribeJson(got)));
}

// Reports nothing itself; the caller words the error. `out` is left alone when the value is not a
// number.
bool ReadDouble(const json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}

bool ReadFloat(const json& j, float& out, LoadContext& ctx) {
    double d = 0;
    if (!ReadDouble(j, d)) return Expected(ctx, "a number", j);
    // Tested before the cast: 1e39 fits a double but lies beyond the largest float, about 3.4e38,
    // and converting such a value is undefined.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        return ctx.Fail(fmt::format("{} is out of range for a float", DescribeJson(j)));
    }
    out = static_cast<float>(d);
    return true;
}

// Whole numbers in [min, max]; 3.0 counts as whole.
bool ReadInteger(const json& j, long long min, long long max, long long& out) {
    // Asked first because is_number_integer is true for unsigned values as well. Read as a long
    // long, 18446744073709551615 would turn into -1 and could pass the range test.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max)) return false;
        out = static_cast<long long>(u);
        return true;
    }
    if (j.is_number_integer()) {
        // `out` is set even when the range test fails, so it means something only when the result
        // is true.
        out = j.get<long long>();
        return out >= min && out <= max;
    }
    if (j.is_number_float()) {
        // 3.5 differs from its floor and is refused. The upper bound is exclusive: with the limits
        // of int, 2147483647.0 passes and 2147483648.0 does not.
        double d = j.get<double>();
        // max + 1 is exact for int and rounds to 2^63 for long long, so no
        // accepted value overflows the conversion.
        if (d != std::floor(d) || !(d >= static_cast<double>(min) && d < static_cast<double>(max) + 1.0)) {
            return false;
        }
        out = static_cast<long long>(d);
        return true;
    }
    return false;
}

// N comes from the caller's array, so the JSON must have exactly as many elements. On failure
// `out` may be partly filled, which is why LoadValue passes a local array and builds the vector
// only on success.
template <int N>
bool ReadFloats(const json& j, float (&out)[N], LoadContext& ctx, std::string_view what) {
    if (!j.is_array() || j.size() != N) return Expected(ctx, what, j);
    for (int i = 0; i < N; ++i) {
        // An element of the wrong type is reported against the whole array, with the expected
        // form, before the index joins the path. A number out of range is reported on its own
        // element.
        if (!j[i].is_number()) return Expected(ctx, what, j);
        auto scope = ctx.Index(static_cast<std::size_t>(i));
        if (!ReadFloat(j[i], out[i], ctx)) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool LoadColor(Color& out, const json& j, LoadContext& ctx) {
    constexpr std::string_view what = "[r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\"";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Seven or nine characters are the "#" plus three or four pairs of digits. This also keeps
        // s[i + 1] inside the string in the loop below.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Expected(ctx, what, j);
        // Alpha starts at 1, so a color written without it is opaque.
        float channels[4] = {0, 0, 0, 1};
        // i steps over digit pairs while c counts channels. "#ff8000" gives 255, 128 and 0, stored
        // as 1, about 0.502 and 0, with alpha left at 1.
        for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            int hi = HexDigit(s[i]);
            int lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return Expected(ctx, what, j);
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color{channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return Expected(ctx, what, j);
    // Numbers in an array are stored as written: they are neither divided by 255 nor limited to
    // the range 0 to 1.
    float channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return Expected(ctx, what, j);
        auto scope = ctx.Index(i);
        if (!ReadFloat(j[i], channels[i], ctx)) return false;
    }
    out = Color{channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool LoadQuat(glm::quat& out, const json& j, LoadContext& ctx) {
    constexpr std::string_view what = "[x, y, z] Euler degrees or a quaternion [x, y, z, w]";
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return Expected(ctx, what, j);
    float c[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return Expected(ctx, what, j);
        auto scope = ctx.Index(i);
        if (!ReadFloat(j[i], c[i], ctx)) return false;
    }
    // The element count alone decides the meaning: three numbers are Euler degrees, four are a
    // quaternion.
    if (j.size() == 3) {
        out = FromEuler(glm::vec3(c[0], c[1], c[2]));
        return true;
    }
    glm::quat q(c[3], c[0], c[1], c[2]);  // glm takes w first
    float length = glm::length(q);
    // A quaternion of zero length cannot be normalised. The negated comparison catches a NaN
    // length as well, and very large components can make the length infinite when they are
    // squared.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        return ctx.Fail(fmt::format("quaternion {} has no direction", DescribeJson(j)));
    }
    // A written unit quaternion comes back bit for bit; only authored ones
    // that are visibly off get normalised.
    out = std::fabs(length - 1.0f) > 1e-6f ? q / length : q;
    return true;
}

bool LoadCurve(AnimationCurve& out, const json& j, LoadContext& ctx) {
    constexpr std::string_view keyForm =
        "a key [time, value], [time, value, inTangent, outTangent] or "
        "{\"time\", \"value\", \"inTangent\", \"outTangent\"}";
    if (!j.is_array()) return Expected(ctx, "an array of curve keys", j);
    // Keys gather in a local list, so `out` keeps its old curve unless each key is valid.
    std::vector<CurveKey> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Index(i);
        const json& k = j[i];
        CurveKey key;
        if (k.is_array()) {
            // The two-number form leaves both tangents at 0, which makes the curve flat at that
            // key.
            if (k.size() != 2 && k.size() != 4) return Expected(ctx, keyForm, k);
            float parts[4] = {0, 0, 0, 0};
            for (std::size_t p = 0; p < k.size(); ++p) {
                if (!k[p].is_number()) return Expected(ctx, keyForm, k);
                if (!ReadFloat(k[p], parts[p], ctx)) return false;
            }
            key = {parts[0], parts[1], parts[2], parts[3]};
        } else if (k.is_object()) {
            // names and slots run in parallel: the index found for a name picks the member to
            // fill. A new key field needs an entry in both, and the count of 4 below has to
            // follow.
            static constexpr std::string_view names[] = {"time", "value", "inTangent", "outTangent"};
            float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
            for (auto it = k.begin(); it != k.end(); ++it) {
                std::size_t n = 0;
                while (n < 4 && names[n] != it.key()) ++n;
                if (n == 4) return ctx.Fail(fmt::format("unknown key field \"{}\"", it.key()));
                auto field = ctx.Name(it.key());
                if (!ReadFloat(it.value(), *slots[n], ctx)) return false;
            }
            // Tested after the loop, so an unknown field is reported before a missing one. The
            // tangents may be left out and then stay 0.
            if (!k.contains("time") || !k.contains("value")) return Expected(ctx, keyForm, k);
        } else {
            return Expected(ctx, keyForm, k);
        }
        // The AnimationCurve constructor would sort the keys silently; refusing them here tells
        // the author about the slip. Equal times are accepted and keep their written order.
        if (!keys.empty() && key.time < keys.back().time) {
            return ctx.Fail(fmt::format("key time {} is before the previous key's {}", key.time,
                                        keys.back().time));
        }
        keys.push_back(key);
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

// Takes an enumerator's name or its number. Where the type lists its items, a number has to match
// one of them; without a list, any whole number from Min to Max will do.
bool LoadEnum(void* m, const EnumFieldType& type, const json& j, LoadContext& ctx) {
    const auto& items = type.Items();
    auto choices = [&] {
        std::string list;
        for (const EnumItem& item : items) {
            if (!list.empty()) list += ", ";
            list += item.name;
        }
        return list;
    };
    if (j.is_string()) {
        const std::string& name = j.get_ref<const std::string&>();
        for (const EnumItem& item : items) {
            if (item.name == name) {
                type.Set(m, item.value);
                return true;
            }
        }
        // With no listed names a string can never match, so the message asks for a number.
        if (items.empty()) return Expected(ctx, "a number", j);
        return Expected(ctx, fmt::format("one of {}", choices()), j);
    }
    long long value = 0;
    if (!ReadInteger(j, type.Min(), type.Max(), value)) {
        if (items.empty()) return Expected(ctx, "a whole number in range", j);
        return Expected(ctx, fmt::format("one of {}", choices()), j);
    }
    if (!items.empty()) {
        bool listed = false;
        for (const EnumItem& item : items) listed = listed || item.value == value;
        if (!listed) return Expected(ctx, fmt::format("one of {}", choices()), j);
    }
    type.Set(m, value);
    return true;
}

// Resolves an id through the maps in ctx.ids, so the target must already be registered there when
// the reference is loaded. Null clears the field.
bool LoadReference(void* m, const ReferenceFieldType& type, const json& j, LoadContext& ctx) {
    if (j.is_null()) {
        type.Clear(m);
        return true;
    }
    if (!j.is_string()) return Expected(ctx, "an object id (a string) or null", j);
    // Without id maps there is nothing to look the id up in. Null was handled above, so an empty
    // reference still loads in that case.
    if (!ctx.ids) return ctx.Fail("references to scene objects are only allowed in scenes and templates");
    const std::string& id = j.get_ref<const std::string&>();
    SceneObject* object = nullptr;
    Component* component = nullptr;
    // Components are searched first, so an id present in both maps means the component. Its owner
    // is passed along too, while an id of an object leaves `component` null.
    if (auto it = ctx.ids->components.find(id); it != ctx.ids->components.end()) {
        component = it->second;
        object = &component->Object();
    } else if (auto ot = ctx.ids->objects.find(id); ot != ctx.ids->objects.end()) {
        object = ot->second;
    } else {
        return ctx.Fail(fmt::format("no object or component with id \"{}\" in this file", id));
    }
    // Set has the last word on whether the object or component suits the field's target type; a
    // refusal becomes an error like "\"door\" has no Rigidbody".
    if (!type.Set(m, object, component)) {
        return ctx.Fail(fmt::format("\"{}\" has no {}", id, type.TargetTypeName()));
    }
    return true;
}

bool LoadBoundCall(BoundCall& out, const json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = BoundCall{};
        return true;
    }
    constexpr std::string_view what = "{\"target\", \"component\", \"method\"}";
    if (!j.is_object()) return Expected(ctx, what, j);
    // Unknown keys are refused before the required ones are looked for, so a misspelt "methd" is
    // reported by that name and not as a missing "method".
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "target" && it.key() != "component" && it.key() != "method") {
            return ctx.Fail(fmt::format("unknown field \"{}\"", it.key()));
        }
    }
    // Filled step by step and moved to `out` only after the last check, so a refused call leaves
    // the field as it was.
    BoundCall call;
    {
        auto scope = ctx.Name("target");
        if (!j.contains("target")) return ctx.Fail("missing");
        if (!LoadValue(&call.target, FieldTypeOf<Handle<SceneObject>>(), j["target"], ctx)) return false;
        // LoadValue accepts null as an empty handle, so a null target has to be turned away here.
        if (!call.target) return ctx.Fail("a bound call needs a target");
    }
    for (auto [key, slot] : {std::pair{"component", &call.className}, std::pair{"method", &call.method}}) {
        auto scope = ctx.Name(key);
        if (!j.contains(key)) return ctx.Fail("missing");
        if (!j[key].is_string()) return Expected(ctx, "a string", j[key]);
        *slot = j[key].get<std::string>();
    }
    // The names are checked while loading, so a misspelt class or method shows up with its place
    // in the file rather than when the call is made.
    if (!AppContext::Get().BoundCalls().Has(call.className, call.method)) {
        return ctx.Fail(fmt::format("unknown bound call {}.{}", call.className, call.method));
    }
    // The call would find nothing to run on.
    const ClassInfo* info = AppContext::Get().Classes().Find(call.className);
    // Looks for a component of the named class on the target, leaving out those already destroyed.
    // The target's components must therefore exist before the bound call is loaded.
    bool present = false;
    for (const auto& c : call.target->AllComponents()) {
        present = present || (!c->IsDestroyed() && info->isInstance(*c));
    }
    if (!present) {
        auto scope = ctx.Name("target");
        // j["target"] is a string by now: null and other types were refused above, so get cannot
        // throw.
        return ctx.Fail(fmt::format("\"{}\" has no {}", j["target"].get<std::string>(), call.className));
    }
    out = std::move(call);
    return true;
}

// Loads an object whose class is chosen in the file. The order matters: Create makes the instance
// from "class", Describe then lists that instance's fields, and LoadFields fills them.
bool LoadObject(void* m, const ObjectFieldType& type, const json& j, LoadContext& ctx) {
    if (j.is_null()) {
        type.Reset(m);
        return true;
    }
    if (!j.is_object()) return Expected(ctx, "an object with a \"class\", or null", j);
    auto cls = j.find("class");
    if (cls == j.end() || !cls->is_string()) {
        // Puts the error on the "class" field, although that field may not be there at all.
        auto scope = ctx.Name("class");
        return ctx.Fail("missing: the element names its class");
    }
    const std::string& className = cls->get_ref<const std::string&>();
    std::string error;
    if (!type.Create(m, className, error)) return ctx.Fail(error);
    auto note = ctx.Note(className);
    FieldVisitor v;
    type.Describe(m, v);
    // "class" is passed as reserved because it is consumed here; otherwise LoadFields would refuse
    // it as an unknown field.
    return LoadFields(v, j, ctx, {"class"});
}

}  // namespace

// `m` must point to a live object of exactly the C++ type that `type` describes: the casts below
// are unchecked, and a mismatch would corrupt memory. For a false result the reason is in ctx.
bool LoadValue(void* m, const FieldType& type, const json& j, LoadContext& ctx) {
    switch (type.Kind()) {
        case FieldKind::Int: {
            long long value = 0;
            if (!ReadInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value)) {
                return Expected(ctx, "a whole number", j);
            }
            *static_cast<int*>(m) = static_cast<int>(value);
            return true;
        }
        case FieldKind::UInt32: {
            long long value = 0;
            if (!ReadInteger(j, 0, std::numeric_limits<std::uint32_t>::max(), value)) {
                return Expected(ctx, "a whole number from 0 to 4294967295", j);
            }
            *static_cast<std::uint32_t*>(m) = static_cast<std::uint32_t>(value);
            return true;
        }
        case FieldKind::Int64: {
            long long value = 0;
            if (!ReadInteger(j, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), value)) {
                return Expected(ctx, "a whole number", j);
            }
            *static_cast<std::int64_t*>(m) = value;
            return true;
        }
        case FieldKind::Float:
            return ReadFloat(j, *static_cast<float*>(m), ctx);
        case FieldKind::Double:
            if (!ReadDouble(j, *static_cast<double*>(m))) return Expected(ctx, "a number", j);
            return true;
        case FieldKind::Bool:
            if (!j.is_boolean()) return Expected(ctx, "true or false", j);
            *static_cast<bool*>(m) = j.get<bool>();
            return true;
        case FieldKind::String:
            if (!j.is_string()) return Expected(ctx, "a string", j);
            *static_cast<std::string*>(m) = j.get<std::string>();
            return true;
        case FieldKind::Enum:
            return LoadEnum(m, static_cast<const EnumFieldType&>(type), j, ctx);
        case FieldKind::Vec2: {
            float c[2];
            if (!ReadFloats(j, c, ctx, "[x, y]")) return false;
            *static_cast<glm::vec2*>(m) = glm::vec2(c[0], c[1]);
            return true;
        }
        case FieldKind::Vec3: {
            float c[3];
            if (!ReadFloats(j, c, ctx, "[x, y, z]")) return false;
            *static_cast<glm::vec3*>(m) = glm::vec3(c[0], c[1], c[2]);
            return true;
        }
        case FieldKind::Vec4: {
            float c[4];
            if (!ReadFloats(j, c, ctx, "[x, y, z, w]")) return false;
            *static_cast<glm::vec4*>(m) = glm::vec4(c[0], c[1], c[2], c[3]);
            return true;
        }
        case FieldKind::Quat:
            return LoadQuat(*static_cast<glm::quat*>(m), j, ctx);
        case FieldKind::Color:
            return LoadColor(*static_cast<Color*>(m), j, ctx);
        case FieldKind::Curve:
            return LoadCurve(*static_cast<AnimationCurve*>(m), j, ctx);
        case FieldKind::Array: {
            const auto& array = static_cast<const ArrayFieldType&>(type);
            if (!j.is_array()) return Expected(ctx, "an array", j);
            // Sized once, before the first At, because resizing may move the elements. The array
            // takes the length of the JSON, so surplus old elements are dropped; if an element
            // fails, the ones before it are already loaded.
            array.Resize(m, j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                auto scope = ctx.Index(i);
                if (!LoadValue(array.At(m, i), array.Element(), j[i], ctx)) return false;
            }
            return true;
        }
        case FieldKind::Record: {
            if (!j.is_object()) return Expected(ctx, "an object", j);
            // Describe fills the visitor with entries that point into the record at `m`, so
            // loading through them writes to the record itself.
            FieldVisitor v;
            static_cast<const RecordFieldType&>(type).Describe(m, v);
            return LoadFields(v, j, ctx);
        }
        case FieldKind::Object:
            return LoadObject(m, static_cast<const ObjectFieldType&>(type), j, ctx);
        case FieldKind::Reference:
            return LoadReference(m, static_cast<const ReferenceFieldType&>(type), j, ctx);
        case FieldKind::DataAssetRef: {
            const auto& ref = static_cast<const DataAssetFieldType&>(type);
            if (j.is_null()) {
                ref.Clear(m);
                return true;
            }
            if (!j.is_string()) return Expected(ctx, "a data asset name or null", j);
            auto loaded = LoadDataAssetShared(j.get<std::string>(), ref.AssetType());
            // The inner error has its own file and field. Its whole text becomes the message here,
            // so the author sees the referring field first and then the place inside the asset
            // that failed.
            if (!loaded) return ctx.Fail(loaded.Error().Text());
            ref.Set(m, loaded.Value());
            return true;
        }
        case FieldKind::TemplateRef: {
            const auto& ref = static_cast<const TemplateFieldType&>(type);
            if (j.is_null()) {
                ref.Set(m, nullptr);
                return true;
            }
            if (!j.is_string()) return Expected(ctx, "a template name or null", j);
            // Works like a data asset reference: loading the field loads the template it names,
            // and an error in that template fails this field.
            auto loaded = LoadTemplateShared(j.get<std::string>());
            if (!loaded) return ctx.Fail(loaded.Error().Text());
            ref.Set(m, loaded.Value());
            return true;
        }
        case FieldKind::BoundCall:
            return LoadBoundCall(*static_cast<BoundCall*>(m), j, ctx);
    }
    // The switch has no default, so a compiler that checks enum switches can point out a new kind
    // that lacks a case.
    return ctx.Fail("unsupported field type");
}

// Fields absent from the JSON are no error and keep the value they have, which is how defaults
// work. The library holds object keys sorted, so with several bad fields the first by name is
// reported, not the first in the file.
bool LoadFields(const FieldVisitor& fields, const json& data, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    if (!data.is_object()) return Expected(ctx, "an object", data);
    std::set<const FieldEntry*> seen;
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& key = it.key();
        bool isReserved = false;
        for (std::string_view r : reserved) isReserved = isReserved || r == key;
        if (isReserved) continue;
        const FieldEntry* entry = fields.Find(key);
        if (!entry) return ctx.Fail(fmt::format("unknown field \"{}\"", key));
        // Compares entries, not key texts. Two different keys can lead to the same entry, one of
        // them an old name, and then the later value would silently replace the earlier one.
        if (!seen.insert(entry).second) {
            return ctx.Fail(fmt::format("field \"{}\" is given twice (also under an old name)",
                                        entry->Name()));
        }
        // Uses the key as written in the file, so a field given under an old name is reported
        // under that name.
        auto scope = ctx.Name(key);
        if (!LoadValue(entry->Member(), entry->Type(), it.value(), ctx)) return false;
    }
    return true;
}

namespace {

// Visits one value and whatever is nested in it. Arrays recurse per element; records and objects
// go back through ForEachAssetReference, so depth does not matter.
void VisitReferences(void* m, const FieldType& type, const AssetReferenceVisit& visit) {
    switch (type.Kind()) {
        case FieldKind::DataAssetRef:
            visit(m, static_cast<const DataAssetFieldType&>(type));
            break;
        case FieldKind::Array: {
            const auto& array = static_cast<const ArrayFieldType&>(type);
            for (std::size_t i = 0; i < array.Size(m); ++i) VisitReferences(array.At(m, i), array.Element(), visit);
            break;
        }
        case FieldKind::Record: {
            FieldVisitor v;
            static_cast<const RecordFieldType&>(type).Describe(m, v);
            ForEachAssetReference(v, visit);
            break;
        }
        case FieldKind::Object: {
            FieldVisitor v;
            static_cast<const ObjectFieldType&>(type).Describe(m, v);
            ForEachAssetReference(v, visit);
            break;
        }
        // The remaining kinds are not entered. A template reference is one of them, so data assets
        // used inside the template are not visited.
        default:
            break;
    }
}

}  // namespace

// `visit` receives the address of the member itself and may change it, as ClearAssetReferences
// does. The objects behind `fields` must still be alive.
void ForEachAssetReference(const FieldVisitor& fields, const AssetReferenceVisit& visit) {
    for (const FieldEntry& entry : fields.Entries()) VisitReferences(entry.Member(), entry.Type(), visit);
}

// Clears references in nested arrays, records and objects as well; template and scene references
// stay.
void ClearAssetReferences(const FieldVisitor& fields) {
    ForEachAssetReference(fields, [](void* m, const DataAssetFieldType& type) { type.Clear(m); });
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Picks the id to write for a reference: the component's own, else the object's, else whatever
// `outside` returns. With none of these the reference is written as null, which loads back as an
// empty one.
json SaveReference(SceneObject* object, Component* component, const SaveIds* ids) {
    if (!ids) return nullptr;
    if (component) {
        if (auto it = ids->components.find(component); it != ids->components.end()) return it->second;
        // The switch from component to object is made only without an `outside` callback; with
        // one, the component itself can still be handed over below.
        if (!ids->outside) {
            // No id of its own: the object's id finds the first matching
            // component, right unless the object holds two of its type.
            object = &component->Object();
        }
    }
    if (object) {
        if (auto it = ids->objects.find(object); it != ids->objects.end()) return it->second;
    }
    // Last resort for a target that has no id in the maps. The callback gets either the component
    // or the object, never both.
    if (ids->outside && (object || component)) return ids->outside(component ? nullptr : object, component);
    return nullptr;
}

}  // namespace

// Writes the forms that LoadValue reads, so a change to one of the two switches usually needs the
// matching change in the other.
json SaveValue(const void* m, const FieldType& type, const SaveIds* ids) {
    switch (type.Kind()) {
        case FieldKind::Int:
            return *static_cast<const int*>(m);
        case FieldKind::UInt32:
            return *static_cast<const std::uint32_t*>(m);
        case FieldKind::Int64:
            return *static_cast<const std::int64_t*>(m);
        case FieldKind::Float:
            // A finite float widens to a double without loss, and the cast in ReadFloat brings
            // back the same value.
            return *static_cast<const float*>(m);
        case FieldKind::Double:
            return *static_cast<const double*>(m);
        case FieldKind::Bool:
            return *static_cast<const bool*>(m);
        case FieldKind::String:
            return *static_cast<const std::string*>(m);
        case FieldKind::Enum: {
            const auto& e = static_cast<const EnumFieldType&>(type);
            long long value = e.Get(m);
            // A listed value is written by name, so files survive a renumbering of the
            // enumerators. If two items share a value, the first name is used; a value without a
            // name goes out as a number.
            for (const EnumItem& item : e.Items()) {
                if (item.value == value) return std::string(item.name);
            }
            return value;
        }
        case FieldKind::Vec2: {
            const auto& v = *static_cast<const glm::vec2*>(m);
            return json::array({v.x, v.y});
        }
        case FieldKind::Vec3: {
            const auto& v = *static_cast<const glm::vec3*>(m);
            return json::array({v.x, v.y, v.z});
        }
        case FieldKind::Vec4: {
            const auto& v = *static_cast<const glm::vec4*>(m);
            return json::array({v.x, v.y, v.z, v.w});
        }
        case FieldKind::Quat: {
            // Written as the quaternion itself: Euler text would not round-trip exactly.
            const auto& q = *static_cast<const glm::quat*>(m);
            return json::array({q.x, q.y, q.z, q.w});
        }
        case FieldKind::Color: {
            const auto& c = *static_cast<const Color*>(m);
            // Four numbers instead of "#rrggbbaa", which would round each channel to a step of
            // 1/255 and cannot hold values above 1.
            return json::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Curve: {
            json keys = json::array();
            for (const CurveKey& k : static_cast<const AnimationCurve*>(m)->Keys()) {
                // Uses the four-number key form throughout, so tangents of 0 are written as well.
                keys.push_back(json::array({k.time, k.value, k.inTangent, k.outTangent}));
            }
            return keys;
        }
        case FieldKind::Array: {
            const auto& array = static_cast<const ArrayFieldType&>(type);
            json out = json::array();
            void* mm = const_cast<void*>(m);  // At() does not modify
            for (std::size_t i = 0; i < array.Size(m); ++i) {
                out.push_back(SaveValue(array.At(mm, i), array.Element(), ids));
            }
            return out;
        }
        case FieldKind::Record: {
            FieldVisitor v;
            static_cast<const RecordFieldType&>(type).Describe(const_cast<void*>(m), v);
            return SaveFields(v, ids);
        }
        case FieldKind::Object: {
            const auto& object = static_cast<const ObjectFieldType&>(type);
            // Null has no class and no fields to describe; LoadObject reads it back by resetting
            // the member.
            if (object.IsNull(m)) return nullptr;
            FieldVisitor v;
            object.Describe(const_cast<void*>(m), v);
            json out = SaveFields(v, ids);
            // LoadObject needs this name to create the instance. It is set after the fields, so it
            // would replace a field that is also called "class".
            out["class"] = object.ClassNameOf(m);
            return out;
        }
        case FieldKind::Reference: {
            SceneObject* object = nullptr;
            Component* component = nullptr;
            static_cast<const ReferenceFieldType&>(type).Get(m, object, component);
            return SaveReference(object, component, ids);
        }
        case FieldKind::DataAssetRef: {
            const DataAsset* asset = static_cast<const DataAssetFieldType&>(type).Get(m);
            // A blank asset has no path to load it by, so a reference to one is written as null.
            if (!asset || asset->Path().empty()) return nullptr;
            return asset->Path();
        }
        case FieldKind::TemplateRef: {
            const Template* tmpl = static_cast<const TemplateFieldType&>(type).Get(m);
            if (!tmpl) return nullptr;
            return tmpl->Path();
        }
        case FieldKind::BoundCall: {
            const auto& call = *static_cast<const BoundCall*>(m);
            // An unset call becomes null, since LoadBoundCall refuses an object without a target
            // but reads null as an empty call.
            if (call.className.empty() && call.method.empty()) return nullptr;
            json target = SaveReference(call.target.Get(), nullptr, ids);
            // The library turns a braced list of pairs that each start with a string into an
            // object, here with the three keys LoadBoundCall accepts.
            return json{{"target", target}, {"component", call.className}, {"method", call.method}};
        }
    }
    return nullptr;
}

// Writes each field, including those still at their default. Keys are the entries' current names,
// so a file that used an old name is saved under the new one.
json SaveFields(const FieldVisitor& fields, const SaveIds* ids) {
    json out = json::object();
    for (const FieldEntry& entry : fields.Entries()) {
        out[entry.Name()] = SaveValue(entry.Member(), entry.Type(), ids);
    }
    return out;
}

}  // namespace eng::assets
