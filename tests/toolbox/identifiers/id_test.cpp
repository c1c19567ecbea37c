/*
 * Checks that an Id is compared by its value rather than by its address, and that the asset name
 * stands in when the value is empty. Equals accepts ids, resources and strings, GetHashCode agrees
 * with it, and IdMap builds on both so that different assets with one value share an entry.
 * ValueComparer is stricter than Equals, because it also wants the same run-time class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/app_context.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/identifiers/resource.h"

namespace toolbox {
namespace {

// Adds nothing to Id; it exists to have a different run-time class with the same value.
class DerivedId : public Id {};

class Resource : public IResource {
  public:
    // Keeps a bare pointer without owning it, so the id must outlive the resource. Null stands for
    // a resource without an id.
    explicit Resource(toolbox::Id* id) : id_(id) {}
    toolbox::Id* Id() const override { return id_; }

  private:
    toolbox::Id* id_;
};

// Has a virtual destructor, and so run-time type information, but no relation to Id or IResource.
struct Unrelated {
    virtual ~Unrelated() = default;
};

// The default name is the same for all, so ids that differ only in value cannot be told apart by
// name.
std::shared_ptr<Id> Named(const std::string& value, const std::string& name = "Asset") {
    auto id = Id::From(value);
    id->SetName(name);
    return id;
}

TEST(ToolboxId, EqualsTriesEachKindOfOtherInTurn) {
    auto sword = Named("Sword");
    auto same = Named("Sword", "Other");
    auto lower = Named("sword");
    DerivedId derived;
    // No value is set, so its value falls back to this name and matches "Sword".
    derived.SetName("Sword");
    Resource ofSword(same.get());
    auto shield = Named("Shield");
    Resource ofShield(shield.get());
    Resource without(nullptr);
    Unrelated unrelated;
    const Id* absent = nullptr;

    struct Case {
        const char* name;
        bool got;
        bool expected;
    };
    // The comparisons run while this table is built; the loop below only reports them under their
    // names.
    const std::vector<Case> cases = {
        {"absent", sword->Equals(absent), false},
        {"nullptr", sword->Equals(nullptr), false},
        {"itself", sword->Equals(sword.get()), true},
        {"same value", sword->Equals(same.get()), true},
        {"other case", sword->Equals(lower.get()), false},
        {"derived class by its name", sword->Equals(&derived), true},
        {"derived class seen as Id", sword->Equals(static_cast<const Id*>(&derived)), true},
        {"resource of the value", sword->Equals(&ofSword), true},
        {"resource seen as interface", sword->Equals(static_cast<const IResource*>(&ofSword)), true},
        {"resource of another value", sword->Equals(&ofShield), false},
        {"resource without an id", sword->Equals(&without), false},
        {"string", sword->Equals(std::string("Sword")), true},
        {"literal", sword->Equals("Sword"), true},
        {"string of another case", sword->Equals("SWORD"), false},
        {"absent C string", sword->Equals(static_cast<const char*>(nullptr)), false},
        {"number", sword->Equals(5), false},
        {"unrelated object", sword->Equals(&unrelated), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(ToolboxId, EmptyValueFallsBackToTheAssetName) {
    auto nameless = Named("", "Knight");
    EXPECT_EQ(nameless->Value(), "Knight");
    EXPECT_TRUE(nameless->Equals("Knight"));
    EXPECT_TRUE(nameless->Equals(Named("Knight").get()));
    // The hash must follow the fallback as well, or two equal ids could land in different buckets
    // of a map.
    EXPECT_EQ(nameless->GetHashCode(), Named("Knight", "Elsewhere")->GetHashCode());
    EXPECT_EQ(Named("Knight")->GetHashCode(), std::hash<std::string_view>()("Knight"));
}

TEST(ToolboxId, AssetsOfOneValueAreOneKey) {
    eng::AppContext::ResetForTests();
    eng::AppContext::Get().SetAssetsRoot("tests/toolbox/identifiers/data");
    RegisterIdentifiersClasses(eng::AppContext::Get());
    Id* archer = eng::assets::Load<Id>("Kinds/Archer");
    Id* bowman = eng::assets::Load<Id>("Kinds/Bowman");
    Id* nameless = eng::assets::Load<Id>("Kinds/Nameless");
    ASSERT_TRUE(archer && bowman && nameless);
    // Two separate assets, so the shared map entry below can only come from their values.
    EXPECT_NE(archer, bowman);
    EXPECT_EQ(nameless->Value(), "Nameless");

    IdMap<int> counts;
    ++counts[archer];
    ++counts[bowman];
    ++counts[nameless];
    auto sameByName = Named("Nameless");
    ++counts[sameByName.get()];
    // Four increments make two entries: archer and bowman share one, while nameless and the id
    // whose value is "Nameless" share the other, each reaching 2.
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.at(bowman), 2);
    EXPECT_EQ(counts.at(archer), 2);
    EXPECT_EQ(counts.count(Named("archer").get()), 0u);
    EXPECT_EQ(counts.at(nameless), 2);

    // Absent keys are one key of their own.
    ++counts[nullptr];
    EXPECT_EQ(counts.size(), 3u);
    // Clears the assets root and registered classes, so that later tests do not inherit them.
    eng::AppContext::ResetForTests();
}

TEST(ToolboxId, ValueComparerAlsoComparesTheRunTimeClass) {
    const Id::ValueEqualityComparer& comparer = Id::ValueComparer();
    EXPECT_EQ(&comparer, &Id::ValueComparer());
    auto a = Named("Sword");
    auto b = Named("Sword", "B");
    DerivedId derived;
    derived.SetName("Sword");
    EXPECT_TRUE(comparer.Equals(a.get(), b.get()));
    // The temporary id lives until the end of the full expression, long enough for the comparison.
    EXPECT_FALSE(comparer.Equals(a.get(), Named("sword").get()));
    EXPECT_FALSE(comparer.Equals(a.get(), &derived));
    EXPECT_TRUE(a->Equals(&derived)) << "Equals itself does not compare classes";
    EXPECT_TRUE(comparer.Equals(nullptr, nullptr));
    EXPECT_FALSE(comparer.Equals(a.get(), nullptr));
    EXPECT_FALSE(comparer.Equals(nullptr, a.get()));
    EXPECT_EQ(comparer.GetHashCode(a.get()), comparer.GetHashCode(b.get()));
    EXPECT_EQ(comparer.GetHashCode(Named("", "").get()), 0u);
    // Null may be compared but not hashed here, whereas IdMap above does accept a null key.
    EXPECT_THROW(comparer.GetHashCode(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace toolbox
