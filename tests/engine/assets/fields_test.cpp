/*
 * Checks how the described fields of an object are read from JSON, written back and found by name.
 * One asset with many kinds of field is loaded and compared value by value, then saved and loaded
 * into a blank copy, which must save to the same JSON. Lookups by name return a pointer to the
 * member itself, or null when the name or the type does not match.
 */
#include "engine/assets/asset_database.h"
#include "engine/assets/field_io.h"
#include "engine/assets/fields.h"
#include "tests/engine/assets/assets_fixture.h"

#include <glm/gtc/quaternion.hpp>

namespace assets_test {
namespace {

using namespace eng;

class AssetFields : public AssetsTest {};

TEST_F(AssetFields, EveryFieldKindLoads) {
    AllKinds* a = assets::Load<AllKinds>("AllKinds");
    ASSERT_NE(a, nullptr) << (logs.Lines().empty() ? "" : logs.Lines()[0].text);
    EXPECT_EQ(a->i, -42);
    // This is 2^32 - 1, which a signed 32-bit int could not hold.
    EXPECT_EQ(a->mask, 4294967295u);
    // The number is -(2^53 + 1); a double would round it to -9007199254740992.
    EXPECT_EQ(a->big, -9007199254740993LL);  // not a double on the way
    EXPECT_EQ(a->f, 0.1f);
    EXPECT_EQ(a->d, 0.1);
    EXPECT_TRUE(a->b);
    EXPECT_EQ(a->s, "héllo");
    EXPECT_EQ(a->shape, Shape::Capsule);
    EXPECT_EQ(a->shapeByNumber, Shape::Sphere);
    EXPECT_EQ(a->slot, Slot::B);
    EXPECT_EQ(a->v2, glm::vec2(1, 2));
    EXPECT_EQ(a->v3, glm::vec3(1.5f, -2, 3));
    EXPECT_EQ(a->v4, glm::vec4(1, 2, 3, 4));
    glm::quat yaw = FromEuler({0, 90, 0});
    EXPECT_EQ(a->euler, yaw);
    EXPECT_EQ(a->quat, glm::quat(0, 0, 0, 1));  // [0, 0, 2, 0] normalised; glm takes w first
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(a->color, (Color{0.25f, 0.5f, 1.0f, 1.0f}));
    // Colour bytes are divided by 255, so 128 gives about 0.502 and an alpha of 64 about 0.251.
    EXPECT_EQ(a->hex, (Color{1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}));
    ASSERT_EQ(a->curve.Keys().size(), 3u);
    EXPECT_EQ(a->curve.Keys()[1], (CurveKey{1, 2, 1, -1}));
    EXPECT_EQ(a->curve.Keys()[2], (CurveKey{2, 1, 0, 0}));
    EXPECT_EQ(a->ints, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(a->grid, (std::vector<std::vector<float>>{{1, 2}, {}, {3}}));
    ASSERT_EQ(a->ranges.size(), 2u);
    EXPECT_EQ(a->ranges[0].max, 2.0f);
    EXPECT_EQ(a->ranges[1].min, 0.0f);  // left out: keeps its initial value
    EXPECT_EQ(a->range.min, -1.0f);

    auto* shake = dynamic_cast<Shake*>(a->effect.get());
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->duration, 0.5f);
    EXPECT_EQ(shake->strength, 2.0f);
    ASSERT_EQ(a->effects.size(), 3u);
    auto* flash = dynamic_cast<Flash*>(a->effects[0].get());
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->color, (Color{0, 1, 0, 1}));
    // A null entry keeps its place in the list, so the third effect stays at index 2.
    EXPECT_EQ(a->effects[1], nullptr);
    ASSERT_NE(a->effects[2], nullptr);
    const auto& third = *a->effects[2];
    // typeid on a reference gives the object's actual class, so this passes only for a plain
    // Effect, not for a derived one.
    EXPECT_EQ(typeid(third), typeid(Effect));

    // Both references name the same asset: one shared instance, of the derived class.
    ASSERT_NE(a->settings, nullptr);
    EXPECT_EQ(a->settings, a->sharedSettings.get());
    EXPECT_NE(dynamic_cast<GameSettings*>(a->settings), nullptr);
    ASSERT_NE(a->soldier, nullptr);
    EXPECT_EQ(a->soldier->Name(), "Soldier");
    EXPECT_EQ(a->soldier, assets::LoadTemplate("Soldier"));
    EXPECT_EQ(a->renamed, 7.5f);  // authored under its old name
}

TEST_F(AssetFields, WrittenFieldsLoadBackTheSame) {
    AllKinds* a = assets::Load<AllKinds>("AllKinds");
    ASSERT_NE(a, nullptr);
    nlohmann::json written = assets::SaveObjectFields(*a);

    auto copy = assets::CreateBlank<AllKinds>("copy");
    assets::LoadContext ctx("written");
    ASSERT_TRUE(assets::LoadObjectFields(*copy, written, ctx)) << ctx.Error().Text();
    // Comparing the two JSON trees covers all the fields that are saved, including those not
    // compared one by one below.
    EXPECT_EQ(assets::SaveObjectFields(*copy), written);
    EXPECT_EQ(copy->quat, a->quat);
    EXPECT_EQ(copy->euler, a->euler);  // written as a quaternion: exact
    EXPECT_EQ(copy->curve, a->curve);
    // Saving and loading a reference ends at the same cached instance, not at a second copy of the
    // asset.
    EXPECT_EQ(copy->settings, a->settings);
    EXPECT_EQ(copy->soldier, a->soldier);
    EXPECT_EQ(written["shape"], "Capsule");
    // This enum is saved as a number, while shape above is saved by its name.
    EXPECT_EQ(written["slot"], 7);
    EXPECT_EQ(written["renamed"], 7.5);  // under the current name
    EXPECT_EQ(written["effect"]["class"], "Shake");
}

TEST_F(AssetFields, FieldsAreFoundByNameOrAliasAndType) {
    GameSettings settings;
    FieldVisitor v;
    settings.Describe(v);
    EXPECT_EQ(FindFloatField(settings, "HoleSpeed"), &settings.holeSpeed);
    EXPECT_EQ(FindFloatField(settings, "holeVelocity"), &settings.holeSpeed);
    EXPECT_EQ(FindFloatField(settings, "speed"), &settings.speed);  // a base class field
    EXPECT_EQ(FindIntField(settings, "count"), &settings.count);
    EXPECT_EQ(FindFloatField(settings, "count"), nullptr);  // an int, not a float
    // Letter case counts: HoleSpeed is found, holespeed is not.
    EXPECT_EQ(FindFloatField(settings, "holespeed"), nullptr);
    EXPECT_EQ(FindField<Settings*>(settings, "next"), &settings.next);

    AllKinds all;
    EXPECT_EQ(FindCurveField(all, "curve"), &all.curve);
    EXPECT_EQ(FindCurveField(all, "f"), nullptr);
    EXPECT_EQ(FindFloatField(all, "olderName"), &all.renamed);

    Body body;
    // The lookup gives the address of the member, so writing through it changes the object
    // directly.
    float* mass = FindFloatField(body, "mass");
    ASSERT_EQ(mass, &body.mass);
    *mass = 8.0f;
    EXPECT_EQ(body.mass, 8.0f);
}

}  // namespace
}  // namespace assets_test
