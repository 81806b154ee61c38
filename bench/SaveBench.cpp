// The game thread's cost of a save: a preference change handed to the data folder's writer
// (the disk work happens on the writer thread), against writing it at once on this thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/data/Files.h"
#include "engine/data/Log.h"
#include "engine/data/Preferences.h"

namespace {

std::filesystem::path BenchFolder(const char* name) {
    auto p = std::filesystem::temp_directory_path() / (std::string("trapline-bench-") + name + "-" +
                                                       std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

void BM_SaveOffTheFrame(benchmark::State& state) {
    engine::Log::SetTerminal(false);
    engine::DataFolder data;
    data.SetRoot(BenchFolder("writer"));
    engine::Preferences prefs;
    prefs.Open(data.Root() / "preferences.store", &data);
    int n = 0;
    for (auto _ : state) {
        prefs.SetInt("die_num", ++n);
        prefs.Flush();
        data.Poll();
        state.PauseTiming();
        data.Flush();  // one save per frame, as a death makes: the next frame finds the writer idle
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data.Root());
}
BENCHMARK(BM_SaveOffTheFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SaveOnTheFrame(benchmark::State& state) {
    engine::Log::SetTerminal(false);
    const auto folder = BenchFolder("direct");
    engine::Preferences prefs;
    prefs.Open(folder / "preferences.store");
    int n = 0;
    for (auto _ : state) {
        prefs.SetInt("die_num", ++n);
        prefs.Flush();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveOnTheFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
