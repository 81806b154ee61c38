#include "engine/backend/sdl/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/headless/Session.h"
#include "engine/backend/sdl/DemoMover.h"
#include "engine/backend/sdl/Fullscreen.h"
#include "engine/backend/sdl/GameClock.h"
#include "engine/backend/sdl/InputRecorder.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/backend/sdl/PlatformStart.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/SavingNotice.h"
#include "engine/backend/sdl/SceneEntry.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/StillFrame.h"
#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// The demo scene's types are known from the start, so the headless runner and the content
// checks can load that scene too.
const bool kSdlTypesRegistered = (RegisterSdlTypes(), true);

// This run's log in the data folder stops growing here (the last run's is kept beside it).
constexpr std::uintmax_t kRunLogCap = 16u << 20;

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

// The scene as it is now, drawn into a texture of the window's size, as PNG bytes ("" when this
// renderer cannot draw into textures).
std::string ScreenshotPng(Renderer& renderer, Engine& e, SDL_Renderer* r) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return "";
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return "";
    SDL_Texture* before = SDL_GetRenderTarget(r);
    std::string png;
    if (SDL_SetRenderTarget(r, target) == 0) {
        renderer.Draw(e);
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("trapline-shot-" + std::to_string(SDL_GetTicks64()) + ".png");
        if (SavePng(r, file.string()).empty()) png = ReadWholeFile(file).value_or("");
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    SDL_SetRenderTarget(r, before);
    SDL_DestroyTexture(target);
    return png;
}

int RunWindowed(const RunOptions& o) {
    RegisterSdlTypes();
    if (std::string none = NoDisplayBeforeStart(); !none.empty()) {
        std::cerr << "trapline: " << none << "\n";
        return 2;
    }
    if (std::string bad = OutputOptionProblem(o); !bad.empty()) {
        std::cerr << "cannot write " << bad << "\n";
        return 2;
    }
    std::optional<Replay> replay;
    if (!LoadReplayOption(o, replay)) return 2;

    // The log goes to a file: the one asked for (from the start, so it holds what the data folder
    // says), else this run's log in the data folder, which starts with what was said before it
    // could be opened (none when the data folder cannot be used or another copy of the game owns
    // it: nothing is written outside it, and the other copy's log is its own).
    if (!o.log.empty() && !Log::SetFile(o.log)) {
        std::cerr << "cannot write the log file " << o.log << "\n";
        return 2;
    }
    if (o.log.empty()) Log::HoldUntilFile();
    struct HeldLines {
        ~HeldLines() { Log::ReleaseHeld(); }  // however the start-up ends
    } heldLines;
    RoutePlatformMessages();
    Engine engine(ConfigFor(o, false));
    if (!ReplayScenesKnown(engine, o, replay)) return 2;
    Session session(engine);  // from the first scene on: what a problem report replays
    if (o.log.empty() && engine.data().Owned()) {
        const std::filesystem::path logFile = engine.data().Root() / "trapline.log";
        if (!Log::StartRunFile(logFile, kRunLogCap))
            Log::Warn("The log file " + logFile.string() + " cannot be written: the game goes on without it");
    } else {
        Log::ReleaseHeld();
    }
    if (!engine.SceneExists(o.scene)) {
        std::cerr << "no scene named \"" << o.scene << "\"; known scenes:";
        for (auto& s : engine.KnownScenes()) std::cerr << " " << s;
        std::cerr << "\n";
        return 2;
    }

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    // Let SDL gather consecutive draws into one batch even when a driver is asked for by name.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // When drawing in software, show the frames straight in the window: SDL would otherwise load
    // a whole OpenGL stack (tens of megabytes) only to copy each frame to the screen.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Real touches arrive as finger events only, and the mouse as mouse events only.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SdlSession sdl;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    sdl.video = true;
    if (std::string none = NoDisplayAfterStart(SDL_GetCurrentVideoDriver()); !none.empty()) {
        std::cerr << "trapline: " << none << "\n";
        return 2;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Warn(std::string("No gamepads: ") + SDL_GetError());
    MixerAudio audio;
    audio.Open();

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    sdl.window = SDL_CreateWindow("Trapline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!sdl.window) {
        std::cerr << "cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    // Not smaller than the smallest phone on its side: below that the buttons get too small to hit.
    SDL_SetWindowMinimumSize(sdl.window, 640, 360);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
        std::cerr << "cannot draw in the window: " << SDL_GetError() << "\n";
        return 1;
    }
    // After the renderer: making one may remake the window.
    Fullscreen fullscreen(sdl.window);
    if (o.fullscreen) fullscreen.Set(true);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl.renderer, &info);
    // The software renderer says it waits for the display but shows frames straight in the window
    // without waiting: the loop keeps the pace itself there.
    bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && std::string(SDL_GetCurrentVideoDriver()) != "offscreen" &&
                 std::string(info.name ? info.name : "") != "software";
    int refresh = 60;
    if (SDL_DisplayMode mode; SDL_GetWindowDisplayMode(sdl.window, &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;

    try {
        engine.LoadSceneNow(o.scene);
    } catch (const std::exception& ex) {
        std::cerr << "cannot load scene " << o.scene << ": " << ex.what() << "\n";
        return 2;
    }

    audio.WaitForSounds();  // every sound decoded before the first frame
    Renderer renderer(sdl.renderer);
    StillFrame still(sdl.renderer);
    still.Attach(renderer, engine);
    renderer.PrepareCover();  // made now, not in the first frame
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
    // The player's own input goes into the session's record (a replay's is taken as it is applied).
    if (!replay) {
        recorder.tap = [&](const std::string& what, bool ranAlready) { session.Line(what, ranAlready); };
        input.SetRecorder(&recorder);
    }
    engine.SetReportWriter([&] {
        return session.Write(session.Bundle(TRAPLINE_VERSION, ScreenshotPng(renderer, engine, sdl.renderer)));
    });

    auto beforeFrame = [&](long f) {
        if (replay) replay->Apply(engine, f);
    };
    // A new scene comes on screen over passes of its own (see SceneEntry), from the first one on.
    SceneEntry entry(engine);
    auto afterFrame = [&](long f) {
        if (recorder.isOpen() || recorder.tap) recorder.AfterFrame(f);
        if (entry.AfterFrame(engine)) clock.EndTick();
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
    SavingNotice notice(!engine.data().Owned(), engine.data().OwnedElsewhere() ? SavingNotice::kAlreadyRunningText
                                                                                : SavingNotice::kText);

    bool wasActive = true;
    long drawn = 0, loops = 0;
    double loopTotal = 0, drawTotal = 0;
    clock.Tick(engine, Now(), true);  // starts the clock; no time has passed yet
    const double frameTarget = 1.0 / refresh;
    // One pass of the loop: events, the due game frames, drawing. False when the game ends.
    // Nothing is drawn while the window cannot be seen, nor when the frame would look exactly as
    // the one on screen (a still title or menu); then the loop sleeps instead of presenting.
    auto onePass = [&]() -> bool {
        double loopStart = Now();
        ++loops;
        sizes();
        recorder.SetFrame(clock.framesRun());
        Uint32 windowFlags = SDL_GetWindowFlags(sdl.window);
        bool visible = (windowFlags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
        bool quit = false;
        SDL_Event ev;
        // In the background nothing moves: wait for events instead of spinning.
        bool gotEvent = input.active() && visible ? SDL_PollEvent(&ev) : SDL_WaitEventTimeout(&ev, 250);
        while (gotEvent) {
            if (ev.type == SDL_WINDOWEVENT &&
                (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                 ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                renderer.Invalidate();  // what was on screen may be gone
            SdlInput::Outcome out = input.Handle(ev);
            if (out.quit) quit = true;
            if (out.toggleFullscreen) fullscreen.Set(!fullscreen.on());
            gotEvent = SDL_PollEvent(&ev);
        }
        if (quit) {
            // The last frame drawn was presented already: draw it again to read it back.
            renderer.Draw(engine);
            notice.Draw(sdl.renderer, renderer.text());
            screenshot();
            return false;
        }
        if (input.active() != wasActive) {
            wasActive = input.active();
            audio.SetPaused(!wasActive);
            // Going away (judged once the waiting events are handled, so the hide-and-show of
            // a window being opened is no departure): the game gets the notice, and one frame in
            // which no time passes lets it show what it shows when paused, so that is what the
            // player comes back to. Runs on fixed frames keep their frame count and read the
            // notice on their next frame instead.
            if (!wasActive) {
                engine.input().NotifyFocusLost();
                if (recorder.isOpen()) recorder.Background();
            }
            if (!wasActive && !fixedFrames) {
                engine.Frame(0);
                renderer.Draw(engine);
                SDL_RenderPresent(sdl.renderer);
            }
        }
        visible = (SDL_GetWindowFlags(sdl.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
        clock.Tick(engine, Now(), input.active() && !entry.Holding(engine), o.frames, beforeFrame, afterFrame);
        bool last = engine.QuitRequested() || (o.frames >= 0 && clock.framesRun() >= o.frames);
        bool presented = false;
        const bool mayShow = entry.Work(engine, renderer);
        if ((visible && mayShow) || last) {
            double drawStart = Now();
            // While the saving notice is up every frame is drawn, so it shows for its frames.
            bool drew = last || notice.showing() ? renderer.Draw(engine) : renderer.DrawIfChanged(engine);
            if (drew) {
                notice.Draw(sdl.renderer, renderer.text());
                if (last) screenshot();
                SDL_RenderPresent(sdl.renderer);
                drawTotal += Now() - drawStart;  // SDL may hold draws back until the present
                ++drawn;
                presented = true;
            }
        } else if (!visible) {
            renderer.Invalidate();  // shown again: draw at once
        }
        if (last) return false;
        // Without vsync, or with nothing presented to wait on, keep to the display's rate
        // instead of going round as fast as possible.
        if (!vsync || !presented) {
            double spent = Now() - loopStart;
            if (spent < frameTarget) std::this_thread::sleep_for(std::chrono::duration<double>(frameTarget - spent));
        }
        loopTotal += Now() - loopStart;
        return true;
    };
    while (onePass()) {
    }

    recorder.Close();
    still.Detach();
    engine.SetReportWriter({});
    engine.prefs().Flush();
    if (o.frames >= 0 && drawn > 0) {
        char figures[256];
        std::snprintf(figures, sizeof figures,
                      "%ld frames drawn in %ld passes, %.2f ms per pass, %.2f ms to draw and show a frame (%s%s)", drawn,
                      loops, 1000.0 * loopTotal / static_cast<double>(loops),
                      1000.0 * drawTotal / static_cast<double>(drawn), info.name ? info.name : "?", vsync ? ", vsync" : "");
        Log::Write(figures);
    }
    Log::SetFile({});
    return screenshotFailed ? 2 : 0;
}

}  // namespace engine
