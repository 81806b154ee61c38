// Layout look-ups: a section reset (20 hazards asking for their record) and one warm look-up, in
// chapter one, which chooses the layout again before every look-up (checkpoint file and layout
// asset behind their caches). The files are made old first so their time stamps are trusted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/JsonManager.h"
#include "game/progress/SceneTwoJsonManager.h"

namespace {

namespace fs = std::filesystem;

// A throwaway project on disk with one layout section, one checkpoint and a running engine whose
// scene holds just the layout manager. Chapter 1 picks the first chapter's names and manager; any
// other number picks the second's.
struct LayoutWorld {
    fs::path root;
    std::unique_ptr<engine::Engine> engine;
    game::LayoutManager* manager = nullptr;

    explicit LayoutWorld(int chapter) {
        engine::Log::SetTerminal(false);
        game::RegisterGameTypes();
        // The process id keeps the folders of two runs at the same time apart.
        root = fs::temp_directory_path() / ("trapline-layout-bench-" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        fs::create_directories(root / "content");
        fs::copy_file(engine::Resources::FindDefaultRoot({}) / "project.json", root / "content" / "project.json",
                      fs::copy_options::overwrite_existing);
        // The layout's name is the checkpoint's type and name joined by an underscore: LevelOne
        // and NodeTwo give LevelOne_NodeTwo. The two must stay in step with the record written
        // below.
        const char* layout = chapter == 1 ? "LevelOne_NodeTwo" : "LevelTwo_NodeTwo";
        const char* file = chapter == 1 ? "LevelOne.json" : "LevelTwo.json";
        // A section of 30 records, like a real one.
        std::string text = "[";
        // Names run from hazard0 to hazard29, so every name the benchmarks ask for exists. The
        // comma goes before each record but the first, which keeps the array valid JSON.
        for (int i = 0; i < 30; ++i) {
            game::GuanKaBean r;  // the same ten members as a layout record
            r.name = "hazard" + std::to_string(i);
            r.x = 3.5f * i;
            r.y = 1;
            r.direction = "0";
            text += (i ? "," : "") + engine::ToJson(r);
        }
        text += "]";
        engine::WriteFileAtomic(root / "content" / (std::string(layout) + ".json"), text);
        game::GuanKaBean cp;
        cp.type = chapter == 1 ? "LevelOne" : "LevelTwo";
        cp.name = "NodeTwo";
        cp.tag = std::to_string(chapter);
        engine::WriteFileAtomic(root / "data" / file, engine::ToJson(cp));
        // Taken back 60 seconds and applied only after both files are written, since a later write
        // would make the time stamp new again.
        const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(60);
        fs::last_write_time(root / "content" / (std::string(layout) + ".json"), old);
        fs::last_write_time(root / "data" / file, old);

        engine::EngineConfig cfg;
        cfg.dataDir = root / "data";
        cfg.contentDir = root / "content";
        engine = std::make_unique<engine::Engine>(cfg);
        const std::string type = chapter == 1 ? "JsonManager" : "SceneTwoJsonManager";
        // The component's type name is spliced between two raw string pieces, giving a scene of
        // one object with one component.
        engine->LoadSceneFromJson(
            engine::Json::parse(R"({"objects": [{"name": "m", "components": [{"type": ")" + type + R"("}]}]})"),
            "Bench", "Bench.json");
        engine->Frame(1.f / 60.f);
        // The two managers are different types, so one arm is cast to the shared base to give the
        // conditional a single pointer type. Read only after the scene is loaded, because the
        // manager is that scene's component.
        manager = chapter == 1 ? static_cast<game::LayoutManager*>(game::JsonManager::Instance.get())
                               : game::SceneTwoJsonManager::Instance.get();
    }
    // The engine is destroyed before the folders it was given. The error code form of remove_all
    // reports a failed removal without throwing out of the destructor.
    ~LayoutWorld() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The argument is the chapter. The world and the twenty names are built before the loop, so
// neither is timed. One iteration is all twenty look-ups, so divide by 20 to compare with the
// single look-up below.
void BM_SectionResetTwentyLookUps(benchmark::State& state) {
    LayoutWorld w(static_cast<int>(state.range(0)));
    std::string names[20];
    for (int i = 0; i < 20; ++i) names[i] = "hazard" + std::to_string(i);
    for (auto _ : state) {
        for (const std::string& n : names) benchmark::DoNotOptimize(w.manager->getObjectByName(n));
    }
}
BENCHMARK(BM_SectionResetTwentyLookUps)->Arg(1)->Arg(2);

// One name asked for again and again in an unchanged world. DoNotOptimize keeps the compiler from
// dropping the unused result.
void BM_WarmLookUp(benchmark::State& state) {
    LayoutWorld w(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(w.manager->getObjectByName("hazard17"));
}
BENCHMARK(BM_WarmLookUp)->Arg(1)->Arg(2);

}  // namespace


