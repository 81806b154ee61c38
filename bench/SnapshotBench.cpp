// What a scene load costs for the problem-report snapshot of the data folder, on a player's
// ordinary folder and on one that also holds large stray files (never read), and the teardown of
// a scene of many roots (linear in its objects).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backend/headless/Session.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchFolder(const std::string& name) {
    auto p = fs::temp_directory_path() / ("trapline-bench-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A player's folder: the store, four checkpoints, a log and some reports; with `stray` also a
// 1 GB file (sparse: it takes no disk) and a 3 MB one named like a data file.
fs::path PlayerFolder(const std::string& name, bool stray) {
    const fs::path p = BenchFolder(name);
    Write(p / "preferences.store", R"({"ints":{"die_num":120,"level_max_num":3},"strings":{"level_lock":"0#0#0#1#1#1"}})");
    for (const char* level : {"LevelOne", "LevelTwo", "LevelThree", "LevelFour"})
        Write(p / (std::string(level) + ".json"),
              std::string(R"({"type":")") + level + R"(","name":"NodeTwo","tag":"1","x":56.0,"y":2.5,"z":0.0})");
    Write(p / "trapline.log", std::string(200000, 'x'));
    for (int i = 1; i <= 20; ++i) Write(p / ("report-" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".json"), "{}");
    if (stray) {
        { std::ofstream(p / "movie.mkv"); }
        fs::resize_file(p / "movie.mkv", 1ull << 30);
        { std::ofstream(p / "notes.json"); }
        fs::resize_file(p / "notes.json", 3u << 20);
    }
    return p;
}

void SnapshotOnLoad(benchmark::State& state, bool stray) {
    engine::Log::SetTerminal(false);
    game::RegisterGameTypes();
    engine::EngineConfig cfg;
    cfg.dataDir = PlayerFolder(stray ? "snapshot-stray" : "snapshot", stray);
    cfg.headless = true;
    {
        engine::Engine e(cfg);
        engine::Session session(e);
        const engine::Json empty = engine::Json::array();
        for (auto _ : state) e.LoadSceneFromJson(empty, "Empty", "Empty.json");
    }
    fs::remove_all(cfg.dataDir);
}
void BM_SnapshotOnSceneLoad(benchmark::State& state) { SnapshotOnLoad(state, false); }
void BM_SnapshotOnSceneLoadWithStrayFiles(benchmark::State& state) { SnapshotOnLoad(state, true); }
BENCHMARK(BM_SnapshotOnSceneLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotOnSceneLoadWithStrayFiles)->Unit(benchmark::kMicrosecond);

// Loads a scene of N static boxes, each its own root, and measures taking it down.
void BM_TeardownManyRoots(benchmark::State& state) {
    engine::Log::SetTerminal(false);
    game::RegisterGameTypes();
    engine::EngineConfig cfg;
    cfg.dataDir = BenchFolder("teardown");
    cfg.headless = true;
    engine::Json scene = engine::Json::array();
    for (int64_t i = 0; i < state.range(0); ++i)
        scene.push_back({{"name", "box" + std::to_string(i)},
                         {"position", {static_cast<double>(i), 0, 0}},
                         {"components", {{{"type", "BoxCollider2D"}, {"size", {1, 1}}}}}});
    {
        engine::Engine e(cfg);
        const engine::Json empty = engine::Json::array();
        for (auto _ : state) {
            state.PauseTiming();
            e.LoadSceneFromJson(scene, "Boxes", "Boxes.json");
            state.ResumeTiming();
            e.LoadSceneFromJson(empty, "Empty", "Empty.json");  // the teardown of the boxes
        }
        state.SetComplexityN(state.range(0));
    }
    fs::remove_all(cfg.dataDir);
}
BENCHMARK(BM_TeardownManyRoots)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
