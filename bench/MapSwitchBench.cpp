// Chapter three's map switch, which runs every frame: the checkpoint file read and six objects
// set. Measured in the chapter's own scene (its play panel and map, plus a map manager), as the
// switch alone, as a whole frame, and against the bare physics step of the chapter's world. The
// reference "read afresh" case reads and parses the file and finds the six paths on every call.
// The checkpoint file is made old first so that its time stamp is trusted by the read cache.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/progress/ChapterThreeMaps.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SceneThreeMapManager.h"

namespace {

namespace fs = std::filesystem;
constexpr float kStep = 1.f / 60.f;

struct ChapterThree {
    fs::path data;
    std::unique_ptr<engine::Engine> engine;
    game::SceneThreeMapManager* manager = nullptr;

    ChapterThree() {
        engine::Log::SetTerminal(false);
        game::RegisterGameTypes();
        data = fs::temp_directory_path() / ("trapline-mapswitch-bench-" + std::to_string(::getpid()));
        fs::create_directories(data);
        game::GuanKaBean cp;
        cp.type = "LevelThree";
        cp.name = "NodeTwo";
        cp.tag = "3";
        cp.x = 7;
        cp.y = 1;
        engine::WriteFileAtomic(data / "LevelThree.json", engine::ToJson(cp));
        fs::last_write_time(data / "LevelThree.json", fs::file_time_type::clock::now() - std::chrono::seconds(60));
        engine::EngineConfig cfg;
        cfg.dataDir = data;
        engine = std::make_unique<engine::Engine>(cfg);
        engine->prefs().SetInt(game::keys::kLevelNum, 3);
        engine->LoadSceneNow("SceneThree");
        manager = engine->CreateObject("MapManagerThree")->AddComponent<game::SceneThreeMapManager>();
        for (int i = 0; i < 30; ++i) engine->Frame(kStep);
    }
    ~ChapterThree() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
};

// The switch as first written: the file read and parsed, the six paths looked up, every call.
void ReadAfreshSwitch() {
    if (game::ReadLevelNum() != 3) return;
    auto record = game::SaveJsonFile::ReadJsonObject<game::GuanKaBean>("LevelThree.json");
    if (!record || record->tag != "3" || !record->name) return;
    if (*record->name == "NodeTwo") game::ShowChapterThreeSection(game::ChapterThreeSection::NodeTwo);
    if (*record->name == "NodeThree") game::ShowChapterThreeSection(game::ChapterThreeSection::NodeThree);
}

void BM_MapSwitchReadAfresh(benchmark::State& state) {
    ChapterThree c;
    for (auto _ : state) ReadAfreshSwitch();
}
BENCHMARK(BM_MapSwitchReadAfresh)->Unit(benchmark::kMicrosecond);

void BM_MapSwitch(benchmark::State& state) {
    ChapterThree c;
    for (auto _ : state) c.manager->ShowMapObjects();
}
BENCHMARK(BM_MapSwitch)->Unit(benchmark::kMicrosecond);

void BM_ChapterThreeFrame(benchmark::State& state) {
    ChapterThree c;
    for (auto _ : state) c.engine->Frame(kStep);
    state.counters["bodies"] = c.engine->physics().world().GetBodyCount();
}
BENCHMARK(BM_ChapterThreeFrame)->Unit(benchmark::kMicrosecond);

// A plain Box2D world holding copies of chapter three's bodies and fixtures, stepped alone.
void BM_ChapterThreeBareStep(benchmark::State& state) {
    ChapterThree c;
    b2World& src = c.engine->physics().world();
    b2World world(src.GetGravity());
    for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef d;
        d.type = b->GetType();
        d.position = b->GetPosition();
        d.angle = b->GetAngle();
        d.linearVelocity = b->GetLinearVelocity();
        d.gravityScale = b->GetGravityScale();
        d.fixedRotation = b->IsFixedRotation();
        d.awake = b->IsAwake();
        d.enabled = b->IsEnabled();
        b2Body* copy = world.CreateBody(&d);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
    }
    c.engine.reset();
    for (auto _ : state) world.Step(kStep, 8, 3);
    state.counters["bodies"] = world.GetBodyCount();
}
BENCHMARK(BM_ChapterThreeBareStep)->Unit(benchmark::kMicrosecond);

}  // namespace
