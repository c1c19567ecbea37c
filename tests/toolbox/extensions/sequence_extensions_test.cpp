/*
 * Checks the sequence, vector and tag filter helpers. The random ones are tested by replay: the
 * shared generator and a reference start from the same seed, the test repeats on the reference the
 * draws a helper should have made, and InStep then compares the next number of both. Each draw by
 * a helper therefore needs its match on the reference, or the later checks in that test fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <list>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/field_io.h"
#include "engine/random/random.h"
#include "toolbox/extensions/constants.h"
#include "toolbox/extensions/sequence_extensions.h"
#include "toolbox/extensions/tag_filter.h"
#include "toolbox/extensions/vector_extensions.h"

namespace toolbox {
namespace {

// The shared generator, and a copy that says what it should have drawn.
class ToolboxSequenceExtensions : public ::testing::Test {
  protected:
    // Must use the same seed as `reference`. Reseeding before each test keeps draws made by
    // earlier tests from mattering.
    void SetUp() override { eng::SharedRandom().SetSeed(7); }
    // True when the shared generator has drawn exactly what `reference` has.
    bool InStep() { return eng::SharedRandom().NextU32() == reference.NextU32(); }
    eng::Random reference{7};
};

TEST_F(ToolboxSequenceExtensions, GetRandomDrawsOnceInTheCount) {
    const std::list<std::string> one = {"only"};
    EXPECT_EQ(SequenceExtensions::GetRandom(one), "only");
    // One element still costs a draw, even though the only possible index is 0.
    EXPECT_EQ(reference.Range(0, 1), 0);
    EXPECT_TRUE(InStep());

    // A sequence without a size is counted, then walked.
    const std::list<int> items = {10, 20, 30, 40, 50};
    for (int i = 0; i < 20; ++i) {
        // Turns the drawn index into the stored value: index 3 gives 10 * (3 + 1) = 40.
        const int expected = 10 * (reference.Range(0, 5) + 1);
        EXPECT_EQ(SequenceExtensions::GetRandom(items), expected);
    }
    EXPECT_TRUE(InStep());

    // The element itself, not a copy.
    std::vector<int> values = {1};
    SequenceExtensions::GetRandom(values) = 5;
    EXPECT_EQ(values[0], 5);
    // Matches the draw made by the assignment above, so that the InStep below compares equal
    // positions.
    reference.Range(0, 1);

    const std::vector<int> empty;
    EXPECT_THROW(SequenceExtensions::GetRandom(empty), std::out_of_range);
    EXPECT_TRUE(InStep()) << "an empty sequence draws nothing";
}

TEST_F(ToolboxSequenceExtensions, ShuffleDrawsOncePerElementAndPermutes) {
    std::vector<int> empty;
    // Comparing addresses shows that the list is shuffled in place and the same object is
    // returned.
    EXPECT_EQ(&SequenceExtensions::Shuffle(empty), &empty);
    EXPECT_TRUE(InStep());

    std::vector<int> one = {9};
    SequenceExtensions::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{9});
    reference.Range(0, 1);
    EXPECT_TRUE(InStep());

    for (int n : {2, 3, 8, 50}) {
        std::vector<int> list(n);
        std::iota(list.begin(), list.end(), 0);
        std::vector<int> expected = list;
        // Position i swaps with a partner from i to n - 1, itself included. For n = 3 the draws
        // are Range(0, 3), Range(1, 3) and Range(2, 3); the last can only give 2 but is still
        // drawn.
        for (int i = 0; i < n; ++i) std::swap(expected[i], expected[reference.Range(i, n)]);
        SequenceExtensions::Shuffle(list);
        EXPECT_EQ(list, expected) << n;
        std::sort(list.begin(), list.end());
        // After sorting, 0 to n - 1 must all be back, so no element was lost or doubled.
        for (int i = 0; i < n; ++i) ASSERT_EQ(list[i], i);
    }
    std::array<char, 4> array = {'a', 'b', 'c', 'd'};
    std::array<char, 4> expected = array;
    for (int i = 0; i < 4; ++i) std::swap(expected[i], expected[reference.Range(i, 4)]);
    EXPECT_EQ(&SequenceExtensions::Shuffle(array), &array);
    EXPECT_EQ(array, expected);
    EXPECT_TRUE(InStep());
}

TEST(ToolboxVectorExtensions, EachHelperChangesOneComponent) {
    using namespace VectorExtensions;
    const glm::vec3 v{1, 2, 3};
    const glm::vec2 p{4, 5};
    EXPECT_EQ(xy(v), glm::vec2(1, 2));
    EXPECT_EQ(WithX(v, 9), glm::vec3(9, 2, 3));
    EXPECT_EQ(WithY(v, 9), glm::vec3(1, 9, 3));
    EXPECT_EQ(WithZ(v, 9), glm::vec3(1, 2, 9));
    EXPECT_EQ(WithX(p, 9), glm::vec2(9, 5));
    EXPECT_EQ(WithY(p, 9), glm::vec2(4, 9));
    EXPECT_EQ(WithZ(p, 9), glm::vec3(4, 5, 9));
    // The second component lands in z, and y becomes 0.
    EXPECT_EQ(ToV3_XZ(p), glm::vec3(4, 0, 5));
    EXPECT_EQ(Constants::CreateMenuCategory, "Toolbox");
}

TEST(ToolboxTagFilter, DisabledPassesEveryTagEnabledOnlyTheListed) {
    TagFilter filter;
    eng::assets::LoadContext ctx("test");
    ASSERT_TRUE(eng::assets::LoadObjectFields(filter, nlohmann::json{{"targetTags", {"Enemy"}}}, ctx));
    EXPECT_TRUE(filter.Contains("Enemy"));
    // The filter is still off after loading, so a tag outside the list passes as well.
    EXPECT_TRUE(filter.Contains("Anything"));

    filter.EnableFilter = true;
    EXPECT_TRUE(filter.Contains("Enemy"));
    EXPECT_FALSE(filter.Contains("enemy"));
    EXPECT_FALSE(filter.Contains("Anything"));

    filter.Add("Player");
    filter.Add("Player");
    // Tags are kept as a list with duplicates, and Remove takes out one entry: of two "Player"
    // entries one stays, so the tag still passes until the second Remove.
    filter.Remove("Player");
    EXPECT_EQ(filter.TargetTags(), (std::vector<std::string>{"Enemy", "Player"}));
    EXPECT_TRUE(filter.Contains("Player"));
    filter.Remove("Player");
    filter.Remove("Missing");
    EXPECT_FALSE(filter.Contains("Player"));
    EXPECT_EQ(filter.TargetTags(), (std::vector<std::string>{"Enemy"}));
}

}  // namespace
}  // namespace toolbox
