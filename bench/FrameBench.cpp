// FrameBench: what one frame of a level-sized scene costs, next to the bare Box2D step of the same
// world, and how both grow with the level. The scene is generated: at size 1, forty merged ground
// strips, thirty dynamic bodies (patrolling monsters and crates riding platforms), fifteen moving
// kinematic platforms, forty triggers on the monsters' paths and five hundred components with an
// Update; size N holds N times as much, laid end to end. Each frame lasts exactly one physics step,
// so the ratio of the two is the host's whole overhead on top of Box2D. The empty frame is the
// host's fixed cost. The real chapters are measured by ChapterBench.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/physics/Physics.h"

namespace {

using engine::Json;

constexpr float kStep = engine::Time::kFixedStep;
constexpr int kSegments = 40;     // ground strips, one merged fixture each
constexpr int kMonsters = 15;     // dynamic, walking to and fro
constexpr int kPlatforms = 15;    // kinematic, each carrying a dynamic crate
constexpr int kTriggers = 40;     // one per strip, on the monsters' way
constexpr int kScenery = 94;      // objects with five small behaviours each
constexpr int kTickersEach = 5;   // 94 * 5 + 15 + 15 = 500 components with an Update
constexpr int kWarmupFrames = 60;

// Walk and platform speeds flip on a fixed schedule of physics steps, so the bare world can follow it.
constexpr float kMonsterSpeed = 2.f;  // units per second
constexpr int kMonsterTurnSteps = 100;
constexpr float kPlatformSpeed = 1.f;
constexpr int kPlatformTurnSteps = 80;

float Direction(long step, int turnEvery) { return (step / turnEvery) % 2 == 0 ? 1.f : -1.f; }

// The kind of small thing most game behaviours do every frame.
class BenchTicker : public engine::Behaviour {
public:
    float elapsed = 0;
    int laps = 0;
    void Update() override {
        elapsed += engine().time().deltaTime;
        if (elapsed > 1.f) {
            elapsed = 0;
            ++laps;
        }
    }
};

class BenchPatrol : public engine::Behaviour {
public:
    void Update() override {
        auto* rb = GetComponent<engine::Rigidbody2D>();
        float dir = Direction(engine().time().frameCount, kMonsterTurnSteps);
        rb->SetVelocity({dir * kMonsterSpeed, rb->velocity().y});
    }
};

class BenchPlatform : public engine::Behaviour {
public:
    void Update() override {
        float dir = Direction(engine().time().frameCount, kPlatformTurnSteps);
        GetComponent<engine::Rigidbody2D>()->SetVelocity({dir * kPlatformSpeed, 0});
    }
};

void RegisterBenchTypes() {
    static bool done = [] {
        auto& r = engine::TypeRegistry::Get();
        r.Add<BenchTicker>("BenchTicker");
        r.Add<BenchPatrol>("BenchPatrol");
        r.Add<BenchPlatform>("BenchPlatform");
        engine::Log::SetTerminal(false);
        return true;
    }();
    (void)done;
}

Json Vec(float x, float y) { return Json::array({x, y, 0}); }

// The generated level: bodies sit under offset parents, as they do in the chapters' maps.
Json LevelScene(int size) {
    const int kSegments = ::kSegments * size, kMonsters = ::kMonsters * size, kPlatforms = ::kPlatforms * size,
              kScenery = ::kScenery * size;
    Json ground = Json::array(), monsters = Json::array(), items = Json::array(), platforms = Json::array(),
         scenery = Json::array();
    const std::string strip(10, '#');
    for (int i = 0; i < kSegments; ++i) {
        float x = i * 12.f;
        ground.push_back({{"name", "Strip" + std::to_string(i)},
                          {"layer", "Ground"},
                          {"position", Vec(x, 0)},
                          {"components", Json::array({{{"type", "Tilemap"}, {"rows", Json::array({strip, strip})}},
                                                      {{"type", "TilemapCollider2D"}}})}});
        items.push_back({{"name", "Coin" + std::to_string(i)},
                         {"layer", "Item"},
                         {"position", Vec(x + 3.f, 2.5f)},
                         {"components", Json::array({{{"type", "BoxCollider2D"}, {"isTrigger", true}}})}});
    }
    for (int i = 0; i < kMonsters; ++i) {
        float x = (2 * i + 1) * 12.f + 5.f;
        monsters.push_back(
            {{"name", "Monster" + std::to_string(i)},
             {"layer", "Monster"},
             {"position", Vec(x, 2.5f)},
             {"components", Json::array({{{"type", "Rigidbody2D"}, {"freezeRotation", true}},
                                         {{"type", "BoxCollider2D"}, {"size", Json::array({0.9f, 0.9f})}},
                                         {{"type", "BenchPatrol"}}})}});
    }
    for (int i = 0; i < kPlatforms; ++i) {
        float x = 2 * i * 12.f + 5.f;
        platforms.push_back(
            {{"name", "Platform" + std::to_string(i)},
             {"layer", "Ground"},
             {"position", Vec(x, 6.f)},
             {"components",
              Json::array({{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}},
                           {{"type", "BoxCollider2D"}, {"size", Json::array({3.f, 0.5f})}, {"friction", 0.8f}},
                           {{"type", "BenchPlatform"}}})}});
        platforms.push_back(
            {{"name", "Crate" + std::to_string(i)},
             {"layer", "Brick"},
             {"position", Vec(x, 6.75f)},
             {"components", Json::array({{{"type", "Rigidbody2D"}},
                                         {{"type", "BoxCollider2D"}, {"size", Json::array({0.9f, 0.9f})},
                                          {"friction", 0.8f}}})}});
    }
    for (int i = 0; i < kScenery; ++i) {
        Json comps = Json::array();
        for (int k = 0; k < kTickersEach; ++k) comps.push_back({{"type", "BenchTicker"}});
        scenery.push_back({{"name", "Prop" + std::to_string(i)}, {"position", Vec(i * 5.f, 9)}, {"components", comps}});
    }
    Json level = {{"name", "Level"},
                  {"children", Json::array({{{"name", "Ground"}, {"children", ground}},
                                            {{"name", "Monsters"}, {"position", Vec(0.5f, 0.25f)}, {"children", monsters}},
                                            {{"name", "Items"}, {"position", Vec(0.3f, 0)}, {"children", items}},
                                            {{"name", "Platforms"}, {"position", Vec(0.2f, 0.1f)}, {"children", platforms}},
                                            {{"name", "Scenery"}, {"children", scenery}}})}};
    Json controls = {{"name", "Controls"}, {"components", Json::array({{{"type", "TouchControls"}}})}};
    Json camera = {{"name", "Main Camera"}, {"position", Vec(0, 1)}, {"components", Json::array({{{"type", "Camera"}}})}};
    return {{"objects", Json::array({camera, level, controls})}};
}

std::unique_ptr<engine::Engine> MakeLevel(int size) {
    RegisterBenchTypes();
    engine::EngineConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path() / "trapline-bench-data";
    auto e = std::make_unique<engine::Engine>(cfg);
    e->LoadSceneFromJson(LevelScene(size), "BenchLevel", "generated level");
    for (int i = 0; i < kWarmupFrames; ++i) e->Frame(kStep);
    return e;
}

// A plain Box2D world holding copies of the engine world's bodies and fixtures as they are now.
struct BareWorld {
    std::unique_ptr<b2World> world;
    std::vector<b2Body*> monsters, platforms;
    long step = 0;

    explicit BareWorld(engine::Engine& e) {
        b2World& src = e.physics().world();
        world = std::make_unique<b2World>(src.GetGravity());
        std::map<const b2Body*, b2Body*> copyOf;
        for (b2Body* b = src.GetBodyList(); b; b = b->GetNext()) {
            b2BodyDef d;
            d.type = b->GetType();
            d.position = b->GetPosition();
            d.angle = b->GetAngle();
            d.linearVelocity = b->GetLinearVelocity();
            d.angularVelocity = b->GetAngularVelocity();
            d.linearDamping = b->GetLinearDamping();
            d.angularDamping = b->GetAngularDamping();
            d.gravityScale = b->GetGravityScale();
            d.fixedRotation = b->IsFixedRotation();
            d.awake = b->IsAwake();
            d.enabled = b->IsEnabled();
            b2Body* c = world->CreateBody(&d);
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                fd.isSensor = f->IsSensor();
                fd.filter = f->GetFilterData();
                c->CreateFixture(&fd);
            }
            copyOf[b] = c;
        }
        step = e.time().frameCount;
        for (auto* p : e.FindObjectsOfType<BenchPatrol>())
            monsters.push_back(copyOf.at(p->GetComponent<engine::Rigidbody2D>()->body()));
        for (auto* p : e.FindObjectsOfType<BenchPlatform>())
            platforms.push_back(copyOf.at(p->GetComponent<engine::Rigidbody2D>()->body()));
    }

    // The same walking and carrying as the level's behaviours, then the step.
    void Step() {
        float walk = Direction(step, kMonsterTurnSteps) * kMonsterSpeed;
        for (b2Body* m : monsters) {
            m->SetLinearVelocity({walk, m->GetLinearVelocity().y});
            m->SetAwake(true);
        }
        float carry = Direction(step, kPlatformTurnSteps) * kPlatformSpeed;
        for (b2Body* p : platforms) {
            p->SetLinearVelocity({carry, 0});
            p->SetAwake(true);
        }
        world->Step(kStep, 8, 3);
        ++step;
    }
};

void BM_LevelFrame(benchmark::State& state) {
    auto e = MakeLevel(static_cast<int>(state.range(0)));
    for (auto _ : state) e->Frame(kStep);
    state.counters["bodies"] = e->physics().world().GetBodyCount();
    state.counters["contacts"] = e->physics().world().GetContactCount();
}
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_LevelBareStep(benchmark::State& state) {
    auto e = MakeLevel(static_cast<int>(state.range(0)));
    BareWorld bare(*e);
    e.reset();
    for (auto _ : state) bare.Step();
    state.counters["bodies"] = bare.world->GetBodyCount();
    state.counters["contacts"] = bare.world->GetContactCount();
}
BENCHMARK(BM_LevelBareStep)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// The host's fixed cost: a frame of a scene with a camera and nothing else.
void BM_EmptyFrame(benchmark::State& state) {
    RegisterBenchTypes();
    engine::EngineConfig cfg;
    cfg.dataDir = std::filesystem::temp_directory_path() / "trapline-bench-data";
    engine::Engine e(cfg);
    Json camera = {{"name", "Main Camera"}, {"components", Json::array({{{"type", "Camera"}}})}};
    e.LoadSceneFromJson({{"objects", Json::array({camera})}}, "BenchEmpty", "empty scene");
    for (int i = 0; i < kWarmupFrames; ++i) e.Frame(kStep);
    for (auto _ : state) e.Frame(kStep);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

// Remembers each benchmark's time per iteration (the median of repetitions, when repeated)
// while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name + "/" + r.run_name.args;
            if (r.run_type == Run::RT_Iteration && !medians_.count(name)) seconds[name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                seconds[name] = r.GetAdjustedRealTime();
                medians_.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int size : {1, 2, 4, 8}) {
        auto frame = reporter.seconds.find("BM_LevelFrame/" + std::to_string(size));
        auto bare = reporter.seconds.find("BM_LevelBareStep/" + std::to_string(size));
        if (frame != reporter.seconds.end() && bare != reporter.seconds.end() && bare->second > 0)
            std::printf("size x%d: frame / bare step ratio %.2f\n", size, frame->second / bare->second);
    }
    benchmark::Shutdown();
    return 0;
}
