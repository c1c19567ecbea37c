/*
 * Fills typed objects by name: Describe hands key strings and member references to a FieldVisitor,
 * and Shake, Flash and GameSettings call their base's Describe first so that inherited fields are
 * visited too. RegisterTestTypes has to run before a test looks these classes up by name; it
 * enters them with their base types and ties a string to Mover::Arrive. The journal and the live
 * count in Linked are static, so the tests of one process share them, and registration clears the
 * journal but not the count.
 */
#pragma once
// Classes the asset tests load: a data-asset family, embedded records and
// polymorphic effects, and a few components with references and bound calls.

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace assets_test {

using namespace eng;

enum class Shape { Box, Sphere, Capsule };
// The unnamed parameter just selects the overload by enum type. A new enumerator needs a new row
// and a larger array size: too many rows do not compile, too large a size leaves a blank row at
// the end.
constexpr std::array<text::EnumEntry<Shape>, 3> EnumEntries(Shape) {
    return {{{Shape::Box, "Box"}, {Shape::Sphere, "Sphere"}, {Shape::Capsule, "Capsule"}}};
}
enum class Slot : unsigned char { A = 0, B = 7 };  // no names: numbers only

struct Range {
    float min = 0.0f;
    float max = 0.0f;
    void Describe(FieldVisitor& v) {
        v.Field("min", min);
        v.Field("max", max);
    }
};

// AllKinds owns effects through pointers to this base, so deleting a Shake or Flash through
// unique_ptr<Effect> depends on the virtual destructor.
struct Effect {
    virtual ~Effect() = default;
    float duration = 0.0f;
    virtual void Describe(FieldVisitor& v) { v.Field("duration", duration); }
};
struct Shake : Effect {
    float strength = 0.0f;
    void Describe(FieldVisitor& v) override {
        Effect::Describe(v);
        v.Field("strength", strength);
    }
};
struct Flash : Effect {
    Color color;
    void Describe(FieldVisitor& v) override {
        Effect::Describe(v);
        v.Field("color", color);
    }
};

class Settings : public DataAsset {
public:
    float speed = 1.0f;
    int count = 0;
    Settings* next = nullptr;  // lets assets refer to each other
    void Describe(FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("count", count);
        v.Field("next", next);
    }
};
class GameSettings : public Settings {
public:
    float holeSpeed = 0.0f;
    void Describe(FieldVisitor& v) override {
        Settings::Describe(v);
        // The key differs in case from the member, and the alias is a second key for the same
        // float. Renaming the member leaves both keys as they are.
        v.Field("HoleSpeed", holeSpeed).Alias("holeVelocity");
    }
};
class Upgrade : public DataAsset {
public:
    int cost = 0;
    void Describe(FieldVisitor& v) override { v.Field("cost", cost); }
};

// shape and shapeByNumber, euler and quat, color and hex are pairs of one type described by the
// same call; the key alone tells the two apart.
class AllKinds : public DataAsset {
public:
    int i = 0;
    std::uint32_t mask = 0;
    std::int64_t big = 0;
    float f = 0.0f;
    double d = 0.0;
    bool b = false;
    std::string s;
    Shape shape = Shape::Box;
    Shape shapeByNumber = Shape::Box;
    Slot slot = Slot::A;
    // glm leaves default-constructed vectors and quaternions unset unless configured otherwise,
    // hence the explicit start values here and below.
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    glm::quat euler = kIdentityRotation;
    glm::quat quat = kIdentityRotation;
    Color color;
    Color hex;
    AnimationCurve curve;
    std::vector<int> ints;
    std::vector<std::vector<float>> grid;
    std::vector<Range> ranges;
    Range range;
    std::unique_ptr<Effect> effect;
    std::vector<std::shared_ptr<Effect>> effects;
    // Not owned: this class does not delete what settings or soldier point to, while the smart
    // pointers around them hold a share or the whole object.
    Settings* settings = nullptr;
    std::shared_ptr<Settings> sharedSettings;
    const Template* soldier = nullptr;
    float renamed = 0.0f;

    void Describe(FieldVisitor& v) override {
        v.Field("i", i);
        v.Field("mask", mask);
        v.Field("big", big);
        v.Field("f", f);
        v.Field("d", d);
        v.Field("b", b);
        v.Field("s", s);
        v.Field("shape", shape);
        v.Field("shapeByNumber", shapeByNumber);
        v.Field("slot", slot);
        v.Field("v2", v2);
        v.Field("v3", v3);
        v.Field("v4", v4);
        v.Field("euler", euler);
        v.Field("quat", quat);
        v.Field("color", color);
        v.Field("hex", hex);
        v.Field("curve", curve);
        v.Field("ints", ints);
        v.Field("grid", grid);
        v.Field("ranges", ranges);
        v.Field("range", range);
        v.Field("effect", effect);
        v.Field("effects", effects);
        v.Field("settings", settings);
        v.Field("sharedSettings", sharedSettings);
        v.Field("soldier", soldier);
        v.Field("renamed", renamed).Alias("oldName").Alias("olderName");
    }
};

// Assets that hold each other through shared pointers; they count
// themselves, so that a test sees none outlive a failed load. A value below
// 0 fails validation, -13 throws from it.
class Linked : public DataAsset {
public:
    // Two objects that point at each other keep both reference counts above zero, so one next has
    // to be reset before either is destroyed.
    std::shared_ptr<Linked> next;
    int value = 0;
    Linked() { ++Alive(); }
    ~Linked() override { --Alive(); }
    static int& Alive() {
        static int alive = 0;
        return alive;
    }
    void Describe(FieldVisitor& v) override {
        v.Field("next", next);
        v.Field("value", value);
    }
    std::optional<Problem> Validate() const override {
        // Must come before the test for negative values, which -13 also meets: -13 throws, -1
        // returns a Problem for "value", 0 passes.
        if (value == -13) throw std::runtime_error("minus thirteen is unlucky");
        if (value < 0) return Problem{"value", "must not be negative"};
        return std::nullopt;
    }
};

// What created hooks saw, in order.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual int Hits() const = 0;
};

class Body : public Component {
public:
    float mass = 1.0f;
    void Describe(FieldVisitor& v) override { v.Field("mass", mass); }
    void OnCreated() override { Journal().push_back("Body " + Object().Name()); }
};

// The two bases lie at different addresses within the object, so getting from a Component pointer
// to IDamageable takes a real cast that adjusts the pointer.
class Health : public Component, public IDamageable {
public:
    int hits = 3;
    int Hits() const override { return hits; }
    void Describe(FieldVisitor& v) override { v.Field("hits", hits); }
};

// Requires a Body.
class Mover : public Component {
public:
    float speed = 0.0f;
    Handle<SceneObject> target;
    Handle<Body> body;
    Handle<IDamageable> victim;
    std::vector<Handle<SceneObject>> waypoints;
    BoundCall onArrive;
    std::vector<BoundCall> onStop;
    const Template* spawn = nullptr;
    // Left out of Describe, so it is no loadable field; it counts how often Arrive ran.
    int arrived = 0;

    void Describe(FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("target", target);
        v.Field("body", body);
        v.Field("victim", victim);
        v.Field("waypoints", waypoints);
        v.Field("onArrive", onArrive);
        v.Field("onStop", onStop);
        v.Field("spawn", spawn);
    }
    // For an object "M" without references this writes "Mover M target=none body=none". The
    // handles are tested before use because an absent one has nothing to dereference.
    void OnCreated() override {
        // References must already point at the right objects here.
        Journal().push_back("Mover " + Object().Name() + " target=" + (target ? target->Name() : "none") +
                            " body=" + (body ? body->Object().Name() : "none"));
    }
    void Arrive() { ++arrived; }
};

inline void RegisterTestTypes() {
    ClassRegistry& classes = AppContext::Get().Classes();
    // Effect has no base class, so it is entered with itself as the base of its family.
    classes.Register<Effect, Effect>("Effect");
    classes.Register<Shake, Effect>("Shake");
    classes.Register<Flash, Effect>("Flash");
    classes.Register<Settings, DataAsset>("Settings");
    classes.Register<GameSettings, Settings>("GameSettings");
    classes.Register<Upgrade, DataAsset>("Upgrade");
    classes.Register<AllKinds, DataAsset>("AllKinds");
    classes.Register<Linked, DataAsset>("Linked");
    classes.RegisterComponent<Body>("Body");
    classes.RegisterComponent<Health>("Health");
    // The string in the list must match the name under which Body is registered above.
    classes.RegisterComponent<Mover>("Mover", {"Body"});
    AppContext::Get().BoundCalls().Register<Mover>("Arrive", &Mover::Arrive);
    Journal().clear();
}

}  // namespace assets_test
