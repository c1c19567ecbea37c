/*
 * Checks the index sequences of the circular, clamped and random providers. The first test walks a
 * table of providers, comparing each start and each step, and checks that reading Next leaves the
 * position alone. The random kind is tested apart, because each read of its Next is a new draw; a
 * reference generator with the same seed predicts the values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/random/random.h"
#include "toolbox/levels/index_provider.h"

namespace toolbox {
namespace {

using Ints = std::vector<int>;

// One provider with its expected path. The provider is shared by pointer to the base, so one loop
// can drive both kinds.
struct Case {
    std::string name;
    std::shared_ptr<IndexProvider> provider;
    int start;
    Ints moves;  // Current after each MoveNext
};

// Without a current index the provider starts at min.
std::shared_ptr<IndexProvider> Circular(int min, int max) {
    return std::make_shared<CircularIndexProvider>(min, max);
}
std::shared_ptr<IndexProvider> Circular(int min, int max, int current) {
    return std::make_shared<CircularIndexProvider>(min, max, current);
}
std::shared_ptr<IndexProvider> Clamped(int min, int max) {
    return std::make_shared<ClampedIndexProvider>(min, max);
}

TEST(ToolboxIndexProvider, SequencesOfTheCircularAndClampedKinds) {
    // The circular upper bound is exclusive, the clamped one inclusive. A circular start becomes
    // (current - min) % (max - min) + min with C++ remainder signs: for 1, 4 and start 7 it is 6 %
    // 3 + 1 = 1, but for start -4 it is -5 % 3 + 1 = -1, below the range. Stepping then climbs
    // back into it. An empty range skips the remainder, so its index just counts up.
    const std::vector<Case> cases = {
        {"circular", Circular(1, 4), 1, {2, 3, 1, 2}},
        {"circular start above the range", Circular(1, 4, 7), 1, {2}},
        {"circular start inside", Circular(1, 4, 5), 2, {3, 1}},
        {"circular start at min", Circular(1, 4, 1), 1, {2}},
        {"circular start just below", Circular(1, 4, 0), 0, {1, 2, 3, 1}},
        {"circular start a cycle below", Circular(1, 4, -3), 0, {1, 2}},
        {"circular start below on the cycle", Circular(1, 4, -2), 1, {2}},
        {"circular far below", Circular(1, 4, -4), -1, {0, 1, 2}},
        {"circular range of one", Circular(1, 2, 9), 1, {1, 1}},
        {"circular empty range", Circular(3, 3, 7), 7, {8, 9}},
        {"circular empty range from min", Circular(3, 3), 3, {4}},
        {"circular range of -1", Circular(0, -1, 5), 0, {0, 0}},
        {"circular reversed range", Circular(4, 1, 9), 6, {4, 5, 6, 4}},
        // Extremes: the differences and sums wrap around.
        {"circular whole int range", Circular(INT_MIN, INT_MAX, 12), INT_MIN, {INT_MIN}},
        {"circular wrapped range of one", Circular(INT_MAX, INT_MIN, 0), INT_MAX, {INT_MAX}},
        {"circular range of INT_MIN", Circular(0, INT_MIN, INT_MAX), INT_MAX, {0, 1}},
        {"circular empty range at the top", Circular(3, 3, INT_MAX), INT_MAX, {INT_MIN, INT_MIN + 1}},
        {"circular from INT_MIN", Circular(INT_MIN, 0, INT_MAX), INT_MAX, {INT_MIN}},
        {"circular top of the range",
         Circular(INT_MAX - 2, INT_MAX),
         INT_MAX - 2,
         {INT_MAX - 1, INT_MAX - 2}},
        {"clamped", Clamped(0, 2), 0, {1, 2, 2, 2}},
        {"clamped single", Clamped(5, 5), 5, {5}},
        // Below min is tested first, so a reversed range alternates.
        {"clamped reversed", Clamped(5, 2), 5, {2, 5, 2}},
        {"clamped at INT_MAX", Clamped(INT_MAX - 1, INT_MAX), INT_MAX - 1, {INT_MAX, INT_MAX - 1}},
        {"clamped at INT_MIN", Clamped(INT_MIN, INT_MIN + 1), INT_MIN, {INT_MIN + 1, INT_MIN + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexProvider& p = *c.provider;
        EXPECT_EQ(p.Current(), c.start);
        Ints got;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            const int before = p.Current();
            // Read ahead of the move, so that MoveNext can be held to exactly the value Next
            // announced.
            const int next = p.Next();
            EXPECT_EQ(p.Next(), next);
            EXPECT_EQ(p.Current(), before) << "reading Next moved the provider";
            p.MoveNext();
            EXPECT_EQ(p.Current(), next);
            got.push_back(p.Current());
        }
        EXPECT_EQ(got, c.moves);
    }
}

TEST(ToolboxIndexProvider, RandomDrawsFromTheSharedGeneratorAtEveryRead) {
    eng::SharedRandom().SetSeed(42);
    // Every draw below is made on both generators in the same order, which keeps them comparable.
    eng::Random reference(42);

    RandomIndexProvider random(10, 5);  // upper bound first
    // Before the first move the index is 0, even though that lies outside 5 to 9.
    EXPECT_EQ(random.Current(), 0);
    // Two reads are two draws.
    EXPECT_EQ(random.Next(), reference.Range(5, 10));
    EXPECT_EQ(random.Next(), reference.Range(5, 10));
    EXPECT_EQ(random.Current(), 0);
    // Indexed by the drawn value itself, so slots 0 to 4 stay 0. The range assertions in the loop
    // come before the increment and keep the index inside the vector.
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 200; ++i) {
        random.MoveNext();
        ASSERT_EQ(random.Current(), reference.Range(5, 10));
        ASSERT_GE(random.Current(), 5);
        ASSERT_LT(random.Current(), 10);
        ++seen[random.Current()];
    }
    // With 200 draws over five values, each of 5 to 9 should have turned up; the fixed seed makes
    // the result repeatable.
    for (int i = 5; i < 10; ++i) EXPECT_GT(seen[i], 0) << i;

    // An empty range gives min and draws nothing.
    RandomIndexProvider single(5, 5);
    single.MoveNext();
    EXPECT_EQ(single.Current(), 5);
    // Equal next numbers show that both generators have made the same number of draws, so the move
    // on the empty range took none.
    EXPECT_EQ(eng::SharedRandom().NextU32(), reference.NextU32());
}

}  // namespace
}  // namespace toolbox
