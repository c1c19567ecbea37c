#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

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
