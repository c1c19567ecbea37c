/*
 * Checks the random generator's integer and float ranges, its seeding, its unit-disc points and
 * the shared instance. Seeds are fixed, so the loops draw the same values on every run and a
 * failure repeats. Each draw moves the generator on, so adding or moving a call changes what later
 * calls return.
 */
#include "engine/random/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

TEST(Random, IntegerRangeStaysInsideAndReturnsMinWhenEmpty) {
    struct Case {
        int min, max;
    };
    for (const Case c :
         std::vector<Case>{{0, 1}, {-3, 3}, {7, 9}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}}) {
        // A fresh generator per case keeps its draws independent of the cases before it.
        eng::Random random(11);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.max);
            ASSERT_GE(v, c.min) << c.min << ".." << c.max;
            ASSERT_LT(v, c.max) << c.min << ".." << c.max;
            seen.insert(v);
        }
        // Widened before subtracting, because INT_MAX - INT_MIN is 4294967295 and overflows int.
        // The small spans are 1, 6, 2 and 1, where 2000 draws make a missing value very unlikely.
        const long long span = static_cast<long long>(c.max) - c.min;
        if (span <= 6) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << "every value appears";
        }
    }
    eng::Random random(11);
    for (const Case c : std::vector<Case>{{5, 5}, {5, 3}, {INT_MAX, INT_MIN}})
        EXPECT_EQ(random.Range(c.min, c.max), c.min);
}

TEST(Random, FloatRangeIncludesBothEndsInEitherOrder) {
    eng::Random random(3);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 5000; ++i) {
        const float a = random.Range(-0.1f, 0.3f);
        ASSERT_GE(a, -0.1f);
        ASSERT_LE(a, 0.3f);
        const float b = random.Range(3.0f, 1.0f);
        ASSERT_GE(b, 1.0f);
        ASSERT_LE(b, 3.0f);
        const float c = random.Range(-3.0e38f, 3.0e38f);  // span overflows float
        ASSERT_GE(c, -3.0e38f);
        ASSERT_LE(c, 3.0e38f);
    }
}

TEST(Random, SameSeedGivesThePinnedSequence) {
    eng::Random a(42);
    eng::Random b(7);
    b.SetSeed(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 4; ++i) {
        first.push_back(a.NextU32());
        EXPECT_EQ(first.back(), b.NextU32());
    }
    // Pinned: a change here breaks every recorded run.
    EXPECT_EQ(first, (std::vector<uint32_t>{1776835114u, 4165204688u, 17111135u, 2317295270u}));
    // Carries on after the four raw draws, so these two values hold only in this order.
    EXPECT_EQ(a.Range(0, 100), 65);
    EXPECT_EQ(a.Range(0.0f, 1.0f), 0.59479624f);
    EXPECT_EQ(a.Seed(), 42u);
}

TEST(Random, DiscPointsAreInsideAndSpread) {
    eng::Random random(5);
    int quadrant[4] = {};
    int outer = 0;
    for (int i = 0; i < 4000; ++i) {
        const glm::vec2 p = random.InsideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
        // Negative x adds 1 and negative y adds 2, so (-0.5, -0.5) lands in slot 3.
        ++quadrant[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
        if (p.x * p.x + p.y * p.y > 0.81f) ++outer;
    }
    // An even spread gives about 1000 points per quadrant, and about 760 beyond radius 0.9.
    for (int q : quadrant) EXPECT_GT(q, 800);
    EXPECT_GT(outer, 600) << "uniform over the area: about 19% beyond radius 0.9";
}

TEST(Random, SharedGeneratorIsOneInstance) {
    eng::SharedRandom().SetSeed(9);
    const uint32_t first = eng::SharedRandom().NextU32();
    eng::SharedRandom().SetSeed(9);
    EXPECT_EQ(eng::SharedRandom().NextU32(), first);
    EXPECT_EQ(&eng::SharedRandom(), &eng::SharedRandom());
}

}  // namespace
