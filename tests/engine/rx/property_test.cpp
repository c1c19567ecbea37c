/*
 * Checks when a property or collection speaks to its observers, what they hear and in which order.
 * Subscribing to a property hands over the current value inside the call, and later assignments
 * are told when the value differs. Several subscriptions here discard their handle and go on
 * hearing; the handle serves to end one early.
 */
#include "engine/rx/reactive_collection.h"
#include "engine/rx/reactive_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Text then number; also keeps g++ 12's -Wrestrict false alarm on
// `"literal" + std::string` out of release builds.
template <class V>
std::string Tagged(std::string text, V value) {
    text += std::to_string(value);
    return text;
}


using eng::rx::IReadOnlyReactiveProperty;
using eng::rx::ReactiveCollection;
using eng::rx::ReactiveProperty;

TEST(RxProperty, NewcomerGetsCurrentValueThenChanges) {
    ReactiveProperty<int> coins(5);
    // A view of the same object, not a copy: it reads 8 at the end although nobody was subscribed
    // for that change.
    const IReadOnlyReactiveProperty<int>& view = coins.ReadOnly();
    std::vector<int> got;
    auto sub = view.Subscribe([&](const int& v) { got.push_back(v); });
    coins.SetValue(6);
    coins = 7;
    sub->Dispose();
    coins.SetValue(8);
    EXPECT_EQ(got, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(view.Value(), 8);
}

TEST(RxProperty, EqualValuesSayNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float initial, set;
        bool told;
    };
    // NaN does not equal itself under ==, yet NaN to NaN counts as no change here; 0 and -0
    // compare equal and are silent too. The handler runs once or twice, not zero times or once,
    // because subscribing already makes one call.
    const Case cases[] = {
        {1.f, 1.f, false}, {nan, nan, false}, {0.f, -0.f, false}, {1.f, 2.f, true}, {1.f, nan, true}, {nan, 1.f, true},
    };
    for (const auto& c : cases) {
        ReactiveProperty<float> p(c.initial);
        int calls = 0;
        p.Subscribe([&](const float&) { ++calls; });
        p.SetValue(c.set);
        EXPECT_EQ(calls, c.told ? 2 : 1) << c.initial << " -> " << c.set;
    }
    ReactiveProperty<std::string> name("a");
    int calls = 0;
    name.Subscribe([&](const std::string&) { ++calls; });
    name.SetValue("a");
    EXPECT_EQ(calls, 1);
}

// Three observers; one of them assigns 2 when told 1. Every observer's last
// value is the current one and nobody hears 1 after 2.
TEST(RxProperty, NestedAssignmentOvertakesTheOlderValue) {
    struct Case {
        int assigner;
        std::vector<std::string> expected;
    };
    // For assigner 1: A and B hear 1, B assigns 2, then all three hear 2 and the rest of the round
    // for 1 is dropped, so C does not see it.
    const Case cases[] = {
        {0, {"A1", "A2", "B2", "C2"}},
        {1, {"A1", "B1", "A2", "B2", "C2"}},
        {2, {"A1", "B1", "C1", "A2", "B2", "C2"}},
    };
    for (const auto& c : cases) {
        ReactiveProperty<int> p(0);
        std::vector<std::string> log;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            p.Subscribe([&, i](const int& v) {
                // Skips the starting value handed over by Subscribe, so the log holds the
                // assignments alone.
                if (v == 0) return;
                log.push_back(Tagged(names[i], v));
                if (i == c.assigner && v == 1) p.SetValue(2);
            });
        }
        p.SetValue(1);
        EXPECT_EQ(log, c.expected) << "assigner " << c.assigner;
        EXPECT_EQ(p.Value(), 2);
    }
}

// B assigns 2 while still being handed the 1 in its own Subscribe call; A, subscribed earlier, and
// B itself both hear it.
TEST(RxProperty, AssignmentWhileHandingTheCurrentValueReachesEveryone) {
    ReactiveProperty<int> p(1);
    std::vector<std::string> log;
    p.Subscribe([&](const int& v) { log.push_back(Tagged("A", v)); });
    p.Subscribe([&](const int& v) {
        log.push_back(Tagged("B", v));
        if (v == 1) p.SetValue(2);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "A2", "B2"}));
}

TEST(RxProperty, HandlerExceptionKeepsValueAndSubscriptions) {
    ReactiveProperty<int> p(0);
    std::vector<int> got;
    p.Subscribe([&](const int& v) {
        if (v == 1) throw std::runtime_error("x");
    });
    p.Subscribe([&](const int& v) { got.push_back(v); });
    // The value is stored before observers are told, so it stays 1 after the throw. The second
    // observer comes after the throwing one and misses the 1, hence {0, 2}.
    EXPECT_THROW(p.SetValue(1), std::runtime_error);
    EXPECT_EQ(p.Value(), 1);
    p.SetValue(2);
    EXPECT_EQ(got, (std::vector<int>{0, 2}));
    // Throwing on the current value: the subscribe call fails and leaves nothing.
    int calls = 0;
    EXPECT_THROW(p.Subscribe([&](const int&) {
        ++calls;
        throw std::runtime_error("y");
    }),
                 std::runtime_error);
    p.SetValue(3);
    EXPECT_EQ(calls, 1);
}

// One subscription moves from a to b by construction and on to c by assignment. The moves
// themselves tell nothing: got has one entry per value, and c's old 0 is not heard.
TEST(RxProperty, SubscribersFollowAMovedProperty) {
    ReactiveProperty<int> a(1);
    std::vector<int> got;
    auto sub = a.Subscribe([&](const int& v) { got.push_back(v); });
    ReactiveProperty<int> b(std::move(a));
    b.SetValue(2);
    ReactiveProperty<int> c(0);
    c = std::move(b);
    c.SetValue(3);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

TEST(RxProperty, StreamAndSubscriptionOutliveTheProperty) {
    auto p = std::make_unique<ReactiveProperty<int>>(1);
    auto stream = p->AsObservable();
    auto sub = stream.Subscribe([](const int&) {});
    p.reset();
    sub->Dispose();
    auto late = stream.Subscribe([](const int&) { FAIL(); });
    late->Dispose();
}

TEST(RxCollection, TellsAddsRemovesAndCounts) {
    ReactiveCollection<std::string> items;
    std::vector<std::string> log;
    // The count is read inside the handler, so "+a1" shows that the item is already in when the
    // addition is told; the "#1" after it puts the count message second.
    items.ObserveAdd().Subscribe([&](const std::string& s) { log.push_back("+" + s + std::to_string(items.Count())); });
    items.ObserveRemove().Subscribe([&](const std::string& s) { log.push_back("-" + s); });
    items.ObserveCountChanged().Subscribe([&](const int& n) { log.push_back(Tagged("#", n)); });
    items.Add("a");
    items.Add("b");
    items.Add("a");
    // Takes out the first match: a, b, a becomes b, a. The failed removal below logs nothing, not
    // even a count.
    EXPECT_TRUE(items.Remove("a"));
    EXPECT_FALSE(items.Remove("zz"));
    EXPECT_EQ(log, (std::vector<std::string>{"+a1", "#1", "+b2", "#2", "+a3", "#3", "-a", "#2"}));
    EXPECT_EQ(items.Items(), (std::vector<std::string>{"b", "a"}));

    std::vector<int> counts;
    items.ObserveCountChanged(true).Subscribe([&](const int& n) { counts.push_back(n); });
    items.Add("c");
    EXPECT_EQ(counts, (std::vector<int>{2, 3}));
}

}  // namespace
