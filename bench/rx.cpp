// deps: engine_rx
// Delivery cost: one OnNext to n subscribers, and a property set told to 10
// observers. Items processed are subscriber calls, so the per-item time is
// the cost of one call.
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void OnNextToSubscribers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::rx::Subject<int> subject;
    long sum = 0;
    std::vector<eng::DisposablePtr> subs;
    for (int i = 0; i < n; ++i) subs.push_back(subject.Subscribe([&sum](const int& v) { sum += v; }));
    int v = 0;
    for (auto _ : state) {
        subject.OnNext(++v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(OnNextToSubscribers)->Arg(1)->Arg(10)->Arg(100);

void PropertySetTenObservers(benchmark::State& state) {
    eng::rx::ReactiveProperty<int> property(0);
    long sum = 0;
    std::vector<eng::DisposablePtr> subs;
    for (int i = 0; i < 10; ++i) subs.push_back(property.Subscribe([&sum](const int& v) { sum += v; }));
    int v = 0;
    for (auto _ : state) {
        property.SetValue(++v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(PropertySetTenObservers);

// The same through an operator chain, as game code tends to subscribe.
void OnNextThroughWhereSelect(benchmark::State& state) {
    eng::rx::Subject<int> subject;
    long sum = 0;
    std::vector<eng::DisposablePtr> subs;
    for (int i = 0; i < 10; ++i)
        subs.push_back(subject.AsObservable()
                           .Where([](int x) { return x >= 0; })
                           .Select([](int x) { return x * 2; })
                           .Subscribe([&sum](const int& x) { sum += x; }));
    int v = 0;
    for (auto _ : state) {
        subject.OnNext(++v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(OnNextThroughWhereSelect);

}  // namespace

BENCHMARK_MAIN();
