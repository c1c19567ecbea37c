#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"

namespace eng {
namespace {

TEST(CoreSignal, EmitsOverASnapshotInConnectionOrder) {
    Signal<int> signal;
    std::vector<std::string> seen;
    DisposablePtr b;
    auto a = signal.Connect([&](int v) {
        seen.push_back(fmt::format("a{}", v));
        b->Dispose();  // disconnected during the emit: not called
        signal.Connect([&](int w) { seen.push_back(fmt::format("late{}", w)); });
    });
    b = signal.Connect([&](int v) { seen.push_back(fmt::format("b{}", v)); });
    signal.Emit(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1"}));
    a->Dispose();
    seen.clear();
    signal.Emit(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"late2"}));
    EXPECT_EQ(signal.HandlerCount(), 1u);
}

// The list may move while an emit walks it (handlers connecting), the slots
// being walked may not: the ones after still run, the newcomers wait.
TEST(CoreSignal, ConnectingManyDuringAnEmitMovesTheListNotTheRunningSlots) {
    Signal<int> signal;
    std::vector<DisposablePtr> keep;
    std::string heard;
    keep.push_back(signal.Connect([&](int) {
        heard += 'a';
        for (int i = 0; i < 200; ++i) keep.push_back(signal.Connect([&](int) { heard += 'n'; }));
        heard += 'A';
    }));
    keep.push_back(signal.Connect([&](int) { heard += 'b'; }));
    signal.Emit(1);
    EXPECT_EQ(heard, "aAb");
    heard.clear();
    keep.front()->Dispose();
    signal.Emit(2);
    EXPECT_EQ(heard, "b" + std::string(200, 'n'));
}

TEST(CoreSignal, NestedEmitAndHandlerDisposingItself) {
    Signal<> signal;
    int calls = 0;
    DisposablePtr self;
    self = signal.Connect([&] {
        ++calls;
        self->Dispose();
        signal.Emit();  // nested: nothing left to call
    });
    signal.Emit();
    signal.Emit();
    EXPECT_EQ(calls, 1);
}

// Disconnections outside an emit sweep the list lazily: each handler still goes
// at once with what it holds, and the rest are heard in their order.
TEST(CoreSignal, ManyDisconnectionsReleaseTheirHandlersAndKeepTheOrder) {
    Signal<int> signal;
    std::vector<DisposablePtr> connections;
    std::vector<std::weak_ptr<int>> held;
    std::string heard;
    for (int i = 0; i < 10; ++i) {
        auto token = std::make_shared<int>(i);
        held.push_back(token);
        connections.push_back(signal.Connect([token, &heard](int) { heard += std::to_string(*token); }));
    }
    for (int i : {0, 2, 3, 5, 7, 8}) {
        connections[static_cast<std::size_t>(i)]->Dispose();
        EXPECT_TRUE(held[static_cast<std::size_t>(i)].expired()) << i;
    }
    connections[2]->Dispose();  // twice does nothing more
    EXPECT_EQ(signal.HandlerCount(), 4u);
    signal.Emit(0);
    EXPECT_EQ(heard, "1469");
    connections.push_back(signal.Connect([&heard](int) { heard += "n"; }));
    signal.Emit(0);
    EXPECT_EQ(heard, "14691469n");
}

TEST(CoreSignal, DisconnectAfterTheSignalIsGone) {
    DisposablePtr connection;
    {
        auto signal = std::make_unique<Signal<>>();
        connection = signal->Connect([] {});
    }
    connection->Dispose();
    EXPECT_TRUE(connection->IsDisposed());
}

TEST(CoreSignal, AnEscapingExceptionLeavesTheSignalUsable) {
    Signal<> signal;
    int calls = 0;
    signal.Connect([] { throw 1; });
    DisposablePtr later = signal.Connect([&] { ++calls; });
    EXPECT_THROW(signal.Emit(), int);
    later->Dispose();  // compaction works after the failed emit
    EXPECT_EQ(signal.HandlerCount(), 1u);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace eng
