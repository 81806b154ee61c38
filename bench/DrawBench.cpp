// DrawBench: what drawing a frame costs with SDL's software renderer, at 1920x1080 and 1280x720,
// for the title and each chapter. The chapters follow their replays in bench/replays/ (at 60
// frames a second here, so the camera scrolls); every frame is drawn in full, as when something
// on screen changes every frame. No window is needed: the target is a surface in the format an
// X11 window has. The replays die once: the death frame takes the still the failure panel shows,
// and the frames under the panel draw that still in place of the world. Besides the play frames'
// drawing, it prints the frames under the panel (median), what the death frame costs in all
// (its game frame, where the still is taken as drawing steps, and its drawing, which draws them
// into the still and composes the panel over it) over a median play frame's, and the game
// frame's part of that (the still) over a median play frame's game frame.
//   trapline_draw_bench [--frames N] [--only SCENE]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/StillFrame.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "game/GameTypes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scene to draw. The chapter number does two jobs: nonzero means a replay must be loaded, and it
// is also the value stored as level_num before the scene loads.
struct Scene {
    const char* name;
    int chapter;  // 0: not a chapter
};
constexpr Scene kScenes[] = {{"Start", 0}, {"SceneOne", 1}, {"SceneTwo", 2}, {"SceneThree", 3}, {"SceneFour", 4}};
constexpr int kSizes[][2] = {{1920, 1080}, {1280, 720}};

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 300;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            frames = std::max(1L, std::atol(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else {
            std::fprintf(stderr, "usage: trapline_draw_bench [--frames N] [--only SCENE]\n");
            return 2;
        }
    }
    engine::Log::SetTerminal(false);
    game::RegisterGameTypes();
    std::printf("%-11s %10s %10s %10s %10s %10s %10s %10s\n", "scene", "size", "median ms", "p95 ms", "max ms",
                "panel ms", "death +ms", "still +ms");
    for (const Scene& sc : kScenes) {
        if (!only.empty() && only != sc.name) continue;
        std::optional<engine::Replay> replay;
        if (sc.chapter) {
            std::string err;
            replay = engine::Replay::Load(std::string(TRAPLINE_BENCH_DIR) + "/replays/" + sc.name + ".replay", &err);
            if (!replay) {
                std::fprintf(stderr, "bad replay: %s\n", err.c_str());
                return 2;
            }
        }
        for (auto& size : kSizes) {
            fs::path data = fs::temp_directory_path() / ("trapline-draw-bench-" + std::to_string(::getpid()));
            fs::remove_all(data);
            std::vector<double> ms, panel, play, death;  // drawing; drawing under the panel; whole frames
            std::vector<double> playGame, deathGame;  // the game frames alone
            {
                engine::EngineConfig cfg;
                cfg.dataDir = data;
                cfg.headless = false;
                engine::Engine e(cfg);
                if (sc.chapter) {
                    e.prefs().SetInt("level_num", sc.chapter);
                    e.prefs().SetInt("level_max_num", 4);
                }
                e.LoadSceneNow(sc.name);
                SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size[0], size[1], 32, SDL_PIXELFORMAT_RGB888);
                SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
                if (!sdl) {
                    std::fprintf(stderr, "no software renderer: %s\n", SDL_GetError());
                    return 1;
                }
                {
                    engine::Renderer renderer(sdl);
                    engine::StillFrame still(sdl);
                    still.Attach(renderer, e);
                    e.input().SetScreenSize(size[0], size[1]);
                    engine::Replay r = replay ? *replay : engine::Replay();
                    renderer.Draw(e);  // textures and fonts made
                    for (long f = 0; f < frames; ++f) {
                        if (replay) r.Apply(e, f);
                        const long drawsBefore = renderer.worldDraws();
                        auto t0 = Clock::now();
                        e.Frame(1.f / 60);
                        const bool took = renderer.worldDraws() != drawsBefore;  // the still, taken
                        auto t1 = Clock::now();
                        renderer.Draw(e);
                        auto t2 = Clock::now();
                        const double draw = std::chrono::duration<double, std::milli>(t2 - t1).count();
                        const double whole = std::chrono::duration<double, std::milli>(t2 - t0).count();
                        const double game = std::chrono::duration<double, std::milli>(t1 - t0).count();
                        if (took) {
                            death.push_back(whole);
                            deathGame.push_back(game);
                        } else if (e.stillHeld()) {
                            panel.push_back(draw);
                        } else {
                            ms.push_back(draw);
                            play.push_back(whole);
                            playGame.push_back(game);
                        }
                    }
                    still.Detach();
                }
                SDL_DestroyRenderer(sdl);
                SDL_FreeSurface(surface);
            }
            fs::remove_all(data);
            char label[32];
            std::snprintf(label, sizeof label, "%dx%d", size[0], size[1]);
            std::printf("%-11s %10s %10.2f %10.2f %10.2f", sc.name, label, Quantile(ms, 0.5), Quantile(ms, 0.95),
                        Quantile(ms, 1.0));
            if (panel.empty())
                std::printf(" %10s", "-");
            else
                std::printf(" %10.2f", Quantile(panel, 0.5));
            if (death.empty())
                std::printf(" %10s %10s\n", "-", "-");
            else
                std::printf(" %10.2f %10.2f\n", Quantile(death, 1.0) - Quantile(play, 0.5),
                            Quantile(deathGame, 1.0) - Quantile(playGame, 0.5));
        }
    }
    return 0;
}
