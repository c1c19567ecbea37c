// Delivery must not allocate: streams run every frame for every subscriber.
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// The counting allocator pairs malloc with free; g++ cannot see that once
// both are inlined and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
long g_allocations = 0;
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(RxAllocation, DeliveryAllocatesNothing) {
    eng::rx::Subject<int> subject;
    eng::rx::ReactiveProperty<int> property(0);
    long sum = 0;
    std::vector<eng::DisposablePtr> subs;
    for (int i = 0; i < 10; ++i) {
        subs.push_back(subject.Subscribe([&](const int& v) { sum += v; }));
        subs.push_back(subject.AsObservable()
                           .Where([](int v) { return v > 0; })
                           .Select([](int v) { return v * 2; })
                           .Subscribe([&](const int& v) { sum += v; }));
        subs.push_back(property.Subscribe([&](const int& v) { sum += v; }));
    }
    const long before = g_allocations;
    for (int v = 1; v <= 100; ++v) {
        subject.OnNext(v);
        property.SetValue(v);
    }
    EXPECT_EQ(g_allocations - before, 0);
    EXPECT_GT(sum, 0);
}

}  // namespace
