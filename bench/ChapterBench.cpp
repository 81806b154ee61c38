// ChapterBench: what a frame of each real chapter costs next to the Box2D step inside it. Each
// chapter is entered the way a player enters it (the chapter select writes its first checkpoint
// and loads the scene from content/) and is driven by its replay in bench/replays/: walking,
// jumps, a death and the respawn after it. Every frame lasts one physics step, so each frame's
// time can be set against the time Box2D spent stepping in it. The chapters take turns within
// each repetition (in a rotating order), so a noisy spell on the machine spreads over all of them.
//
//   trapline_chapter_bench [--reps N] [--only SCENE] [--once] [--golden] [--frames N]
//     --once: one pass of one chapter without timing output, for instruction counting
//     --golden: each chapter's golden run from its first checkpoint to the goal instead (the
//               replays of the end-to-end tests), at 1/60 s frames, a second past its last input
//     --frames N: at most N frames of each replay
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/backend/headless/Replay.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

float kDt = engine::Time::kFixedStep;  // one physics step per frame (1/60 s with --golden)
constexpr int kMaxSelectFrames = 10;             // the chapter select loads the scene at once

struct Chapter {
    const char* scene;
    const char* selectOp;  // the chapter select's operation for it
    const char* golden;    // its golden run from the checkpoint the chapter select writes
};
constexpr Chapter kChapters[] = {
    {"SceneOne", "StartLevelOne", "chapter1_golden_one"},
    {"SceneTwo", "StartLevelTwo", "chapter2_golden_one"},
    {"SceneThree", "StartLevelThree", "chapter3_golden_one"},
    {"SceneFour", "StartLevelFour", "chapter4_golden_seven"},
};

struct Samples {
    std::vector<double> frame, step;  // seconds, frames that stepped the world
    std::vector<double> paused;       // frames without a step (the failure panel stops time)
    int deaths = 0, respawns = 0;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Counts deaths and respawns from the game's own log lines.
struct LogCounter {
    int deaths = 0, respawns = 0;
    int id;
    LogCounter() {
        id = engine::Log::AddSink([this](std::string_view l) {
            if (l.rfind("开始死亡了", 0) == 0) ++deaths;
            if (l.rfind("开始重置玩家了", 0) == 0) ++respawns;
        });
    }
    ~LogCounter() { engine::Log::RemoveSink(id); }
};

// Enters the chapter through the chapter select, as a player does; false if it did not load.
bool EnterChapter(engine::Engine& e, const Chapter& c) {
    e.prefs().SetInt("level_max_num", 4);
    e.LoadSceneNow("StartMenu");
    e.Frame(kDt);
    engine::Behaviour* menu = e.FindComponentByType("StartMenu");
    if (!menu || !menu->CallOperation(c.selectOp) || !menu->CallOperation("BeginGame")) return false;
    for (int i = 0; i < kMaxSelectFrames && e.SceneName() != c.scene; ++i) e.Frame(kDt);
    return e.SceneName() == c.scene;
}

// The timed part: the replay's frames on a chapter that has just loaded. bench/callgrind.sh counts
// instructions inside this function only.
[[gnu::noinline]] void ReplayFrames(engine::Engine& e, engine::Replay replay, long frames, Samples* out) {
    engine::Physics& ph = e.physics();
    ph.SetStepTiming(true);
    for (long f = 0; f < frames; ++f) {
        double stepBefore = ph.StepSeconds();
        auto t0 = Clock::now();
        replay.Apply(e, f);
        e.Frame(kDt);
        double frame = std::chrono::duration<double>(Clock::now() - t0).count();
        double step = ph.StepSeconds() - stepBefore;
        if (!out) continue;
        if (step > 0) {
            out->frame.push_back(frame);
            out->step.push_back(step);
        } else {
            out->paused.push_back(frame);
        }
    }
}

bool RunChapter(const Chapter& c, const engine::Replay& replayIn, long frames, Samples* out) {
    fs::path data = fs::temp_directory_path() / ("trapline-chapter-bench-" + std::to_string(::getpid()));
    fs::remove_all(data);
    bool ok = false;
    {
        engine::EngineConfig cfg;
        cfg.dataDir = data;
        engine::Engine e(cfg);
        if (!EnterChapter(e, c)) {
            std::fprintf(stderr, "could not enter %s\n", c.scene);
        } else {
            LogCounter log;
            ReplayFrames(e, replayIn, frames, out);
            if (out) {
                out->deaths += log.deaths;
                out->respawns += log.respawns;
            }
            ok = true;
        }
    }
    fs::remove_all(data);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 5;
    bool once = false, golden = false;
    long maxFrames = -1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--once")
            once = true;
        else if (a == "--golden")
            golden = true;
        else if (a == "--frames" && i + 1 < argc)
            maxFrames = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: trapline_chapter_bench [--reps N] [--only SCENE] [--once] [--golden] [--frames N]\n");
            return 2;
        }
    }
    engine::Log::SetTerminal(false);
    game::RegisterGameTypes();
    if (golden) kDt = 1.f / 60.f;

    std::vector<const Chapter*> chapters;
    std::map<std::string, engine::Replay> replays;
    std::map<std::string, long> lengths;
    for (const Chapter& c : kChapters) {
        if (!only.empty() && only != c.scene) continue;
        std::string file = golden ? std::string(TRAPLINE_BENCH_DIR) + "/../tests/e2e/data/" + c.golden + ".replay"
                                  : std::string(TRAPLINE_BENCH_DIR) + "/replays/" + c.scene + ".replay";
        std::string err;
        auto r = engine::Replay::Load(file, &err);
        if (!r) {
            std::fprintf(stderr, "bad replay %s: %s\n", file.c_str(), err.c_str());
            return 2;
        }
        lengths[c.scene] = r->LastFrame() + (golden ? 60 : 1);
        if (maxFrames > 0) lengths[c.scene] = std::min(lengths[c.scene], maxFrames);
        replays.emplace(c.scene, std::move(*r));
        chapters.push_back(&c);
    }
    if (chapters.empty()) {
        std::fprintf(stderr, "no chapter named %s\n", only.c_str());
        return 2;
    }
    if (once) {
        for (const Chapter* c : chapters)
            if (!RunChapter(*c, replays.at(c->scene), lengths[c->scene], nullptr)) return 1;
        return 0;
    }

    // One untimed pass each, so files, caches and the allocator are warm.
    for (const Chapter* c : chapters)
        if (!RunChapter(*c, replays.at(c->scene), lengths[c->scene], nullptr)) return 1;
    std::map<std::string, Samples> samples;
    for (int r = 0; r < reps; ++r)
        for (size_t k = 0; k < chapters.size(); ++k) {
            const Chapter* c = chapters[(k + static_cast<size_t>(r)) % chapters.size()];
            if (!RunChapter(*c, replays.at(c->scene), lengths[c->scene], &samples[c->scene])) return 1;
        }

    std::printf("%d repetitions, chapters interleaved; frames of %.1f ms\n", reps, kDt * 1000);
    std::printf("%-11s %7s %6s %6s %10s %10s %10s %10s %7s %7s\n", "chapter", "frames", "deaths", "resp.",
                "frame us", "step us", "p95 frame", "paused us", "ratio", "target");
    for (const Chapter* c : chapters) {
        const Samples& s = samples[c->scene];
        double frame = Median(s.frame), step = Median(s.step);
        double ratio = step > 0 ? frame / step : 0;
        bool met = ratio > 0 && ratio <= 2.0;
        std::printf("%-11s %7zu %6d %6d %10.2f %10.2f %10.2f %10.2f %7.2f %7s\n", c->scene, s.frame.size() / reps,
                    s.deaths / reps, s.respawns / reps, frame * 1e6, step * 1e6, Quantile(s.frame, 0.95) * 1e6,
                    Median(s.paused) * 1e6, ratio, met ? "met" : "MISSED");
    }
    std::printf("ratio: median frame over median Box2D step of the same frames (target: at most 2.0)\n");
    return 0;
}
