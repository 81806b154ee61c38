#include "engine/backend/sdl/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/sdl/DemoMover.h"
#include "engine/backend/sdl/GameClock.h"
#include "engine/backend/sdl/InputRecorder.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/SavingNotice.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// The demo scene's types are known from the start, so the headless runner and the content
// checks can load that scene too.
const bool kSdlTypesRegistered = (RegisterSdlTypes(), true);

double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Owns what SDL hands out, so every way out of the loop releases it in order.
struct SdlSession {
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~SdlSession() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_Quit();
    }
};

}  // namespace

std::string SavePng(SDL_Renderer* r, const std::string& file) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return SDL_GetError();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return SDL_GetError();
    std::string err;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)
        err = SDL_GetError();
    else if (IMG_SavePNG(s, file.c_str()) != 0)
        err = IMG_GetError();
    SDL_FreeSurface(s);
    return err;
}

int RunWindowed(const RunOptions& o) {
    RegisterSdlTypes();
    if (std::string bad = OutputOptionProblem(o); !bad.empty()) {
        std::cerr << "cannot write " << bad << "\n";
        return 2;
    }
    std::optional<Replay> replay;
    if (!LoadReplayOption(o, replay)) return 2;

    Engine engine(ConfigFor(o, false));
    // The log goes to the terminal and to a file: the one asked for, else one in the data folder
    // (none when the data folder cannot be used: nothing is written outside it).
    std::filesystem::path logFile = o.log.empty() ? engine.data().Root() / "trapline.log" : std::filesystem::path(o.log);
    const bool logToFile = !o.log.empty() || engine.data().Usable();
    if (o.log.empty() && logToFile) {
        std::error_code ec;
        std::filesystem::remove(logFile, ec);  // one run's log at a time
    }
    if (logToFile && !Log::SetFile(logFile)) {
        std::cerr << "cannot write the log file " << logFile.string() << "\n";
        if (!o.log.empty()) return 2;
    }
    if (!engine.SceneExists(o.scene)) {
        std::cerr << "no scene named \"" << o.scene << "\"; known scenes:";
        for (auto& s : engine.KnownScenes()) std::cerr << " " << s;
        std::cerr << "\n";
        return 2;
    }

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    // Real touches arrive as finger events only, and the mouse as mouse events only.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SdlSession sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    sdl.video = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Write(std::string("No gamepads: ") + SDL_GetError());
    MixerAudio audio;
    audio.Open();

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    sdl.window = SDL_CreateWindow("Trapline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!sdl.window) {
        std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_SetWindowMinimumSize(sdl.window, 320, 180);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        std::cerr << "cannot draw in the window: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl.renderer, &info);
    bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && std::string(SDL_GetCurrentVideoDriver()) != "offscreen";
    int refresh = 60;
    if (SDL_DisplayMode mode; SDL_GetWindowDisplayMode(sdl.window, &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;

    try {
        engine.LoadSceneNow(o.scene);
    } catch (const std::exception& ex) {
        std::cerr << "cannot load scene " << o.scene << ": " << ex.what() << "\n";
        return 2;
    }

    Renderer renderer(sdl.renderer);
    SdlInput input(engine.input());
    InputRecorder recorder(engine);
    bool fixedFrames = !o.record.empty() || replay.has_value();
    GameClock clock(fixedFrames ? GameClock::Mode::Fixed : GameClock::Mode::Variable);
    auto sizes = [&] {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        SDL_GetRendererOutputSize(sdl.renderer, &pw, &ph);
        input.SetSizes(ww, wh, pw, ph);
        engine.input().SetScreenSize(pw, ph);
        return std::pair{pw, ph};
    };
    if (!o.record.empty()) {
        auto [pw, ph] = sizes();
        std::string err;
        if (!recorder.Open(o.record, pw, ph, &err)) {
            std::cerr << err << "\n";
            return 2;
        }
        input.SetRecorder(&recorder);
    }

    auto beforeFrame = [&](long f) {
        if (replay) replay->Apply(engine, f);
    };
    auto afterFrame = [&](long f) {
        if (recorder.isOpen()) recorder.AfterFrame(f);
    };
    bool screenshotFailed = false;
    auto screenshot = [&] {
        if (o.screenshot.empty()) return;
        std::string err = SavePng(sdl.renderer, o.screenshot);
        if (!err.empty()) {
            std::cerr << "cannot write the screenshot " << o.screenshot << ": " << err << "\n";
            screenshotFailed = true;
        }
    };
    SavingNotice notice(!engine.data().Usable());

    bool fullscreen = o.fullscreen;
    bool wasActive = true;
    bool quit = false;
    long drawn = 0;
    double loopTotal = 0, drawTotal = 0;
    double frameStart = Now();
    clock.Tick(engine, frameStart, true);  // starts the clock; no time has passed yet
    while (!quit) {
        double loopStart = Now();
        sizes();
        recorder.SetFrame(clock.framesRun());
        SDL_Event ev;
        // In the background nothing moves: wait for events instead of spinning.
        bool gotEvent = input.active() ? SDL_PollEvent(&ev) : SDL_WaitEventTimeout(&ev, 100);
        while (gotEvent) {
            SdlInput::Outcome out = input.Handle(ev);
            if (out.quit) quit = true;
            if (out.toggleFullscreen) {
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(sdl.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            gotEvent = SDL_PollEvent(&ev);
        }
        if (quit) {
            // The last frame drawn was presented already: draw it again to read it back.
            renderer.Draw(engine);
            notice.Draw(sdl.renderer, renderer.text());
            screenshot();
            break;
        }
        if (input.active() != wasActive) {
            wasActive = input.active();
            audio.SetPaused(!wasActive);
        }
        clock.Tick(engine, Now(), input.active(), o.frames, beforeFrame, afterFrame);
        bool last = engine.QuitRequested() || (o.frames >= 0 && clock.framesRun() >= o.frames);
        double drawStart = Now();
        renderer.Draw(engine);
        notice.Draw(sdl.renderer, renderer.text());
        drawTotal += Now() - drawStart;
        if (last) screenshot();
        SDL_RenderPresent(sdl.renderer);
        ++drawn;
        if (last) quit = true;
        // Without vsync, keep to the display's rate instead of drawing as fast as possible.
        if (!vsync) {
            double target = 1.0 / refresh, spent = Now() - loopStart;
            if (spent < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
        }
        loopTotal += Now() - loopStart;
    }

    recorder.Close();
    engine.prefs().Flush();
    if (o.frames >= 0 && drawn > 0)
        std::printf("trapline: %ld frames drawn, %.2f ms per frame, %.2f ms of it drawing (%s%s)\n", drawn,
                    1000.0 * loopTotal / static_cast<double>(drawn), 1000.0 * drawTotal / static_cast<double>(drawn),
                    info.name ? info.name : "?", vsync ? ", vsync" : "");
    Log::SetFile({});
    return screenshotFailed ? 2 : 0;
}

}  // namespace engine
