// deps: engine_save
// Cost of making progress durable with the save file's settings (write-ahead
// log, a sync per commit). HA_BENCH_DIR picks the folder (default: the temp
// folder; on tmpfs the sync is free and the figure means little).
#include "engine/save/save_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path MakeFolder() {
    const char* chosen = std::getenv("HA_BENCH_DIR");
    std::string pattern =
        ((chosen ? fs::path(chosen) : fs::temp_directory_path()) / "holearmy-bench-XXXXXX").string();
    return mkdtemp(pattern.data());
}

void FiveKeyBatchCommit(benchmark::State& state) {
    const fs::path folder = MakeFolder();
    {
        eng::save::SaveFile file(folder / "save.db");
        eng::save::ISaveStore& store = file.Store();
        const std::string keys[] = {"Level", "Money", "Soldiers", "Upgrade", "Tutorial"};
        int batch = 0;
        for (auto _ : state) {
            ++batch;
            eng::save::SaveBatch commit(store);
            for (const std::string& key : keys) store.SaveInt(key, batch);
            if (!commit.Commit()) state.SkipWithError("commit failed");
        }
    }
    fs::remove_all(folder);
}
BENCHMARK(FiveKeyBatchCommit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void SingleKeyCommit(benchmark::State& state) {
    const fs::path folder = MakeFolder();
    {
        eng::save::SaveFile file(folder / "save.db");
        int value = 0;
        for (auto _ : state) file.Store().SaveInt("Money", ++value);
    }
    fs::remove_all(folder);
}
BENCHMARK(SingleKeyCommit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void LoadInt(benchmark::State& state) {
    const fs::path folder = MakeFolder();
    {
        eng::save::SaveFile file(folder / "save.db");
        file.Store().SaveInt("Level", 3);
        for (auto _ : state) benchmark::DoNotOptimize(file.Store().LoadInt("Level", 0));
    }
    fs::remove_all(folder);
}
BENCHMARK(LoadInt);

}  // namespace

BENCHMARK_MAIN();
