#include "engine/backend/sdl/WebMain.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/backend/sdl/DemoMover.h"
#include "engine/backend/sdl/GameClock.h"
#include "engine/backend/sdl/MixerAudio.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/backend/sdl/StillFrame.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"

namespace engine {

namespace {

double NowMs() { return emscripten_get_now(); }

// The page's safe-area insets in CSS pixels (left, bottom, right, top), from the custom
// properties the shell sets from env(safe-area-inset-*).
EM_JS(double, SafeInset, (int side), {
    var names = ["--safe-left", "--safe-bottom", "--safe-right", "--safe-top"];
    var v = parseFloat(getComputedStyle(document.documentElement).getPropertyValue(names[side]));
    return isFinite(v) && v > 0 ? v : 0;
});

// Everything the page's frames need; lives as long as the page.
struct Page {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<MixerAudio> audio;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<StillFrame> still;  // after the renderer: goes first
    std::unique_ptr<SdlInput> input;
    GameClock clock{GameClock::Mode::Variable};
    bool visible = true;
    bool wasRunning = true;
    int pixelW = 0, pixelH = 0, cssW = 0, cssH = 0;
    int insetsForW = -1, insetsForH = -1;  // the size the safe insets were last read at
    // Figures for the page: frames drawn, and time spent in the game's own work.
    bool shown = false;
    long drawn = 0;
    double workMs = 0, drawMs = 0, worstMs = 0, since = 0;
    std::string reply;  // the text the last hook call returned
};

Page* gPage = nullptr;

void UpdateSizes(Page& p) {
    SDL_GetWindowSize(p.window, &p.cssW, &p.cssH);
    SDL_GetRendererOutputSize(p.sdlRenderer, &p.pixelW, &p.pixelH);
    p.input->SetSizes(p.cssW, p.cssH, p.pixelW, p.pixelH);
    p.engine->input().SetScreenSize(p.pixelW, p.pixelH);
    // The insets change with the rotation, so they are read again when the size changes.
    if (p.cssW != p.insetsForW || p.cssH != p.insetsForH) {
        p.insetsForW = p.cssW;
        p.insetsForH = p.cssH;
        const float k = p.cssW > 0 ? static_cast<float>(p.pixelW) / static_cast<float>(p.cssW) : 1.f;
        p.engine->input().SetSafeInsets({static_cast<float>(SafeInset(0)) * k, static_cast<float>(SafeInset(1)) * k,
                                         static_cast<float>(SafeInset(2)) * k, static_cast<float>(SafeInset(3)) * k});
    }
}

void Frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    double start = NowMs();
    UpdateSizes(p);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) p.input->Handle(ev);  // closing and full screen belong to the browser
    bool running = p.visible && p.input->active();
    if (running != p.wasRunning) {
        p.wasRunning = running;
        p.audio->SetPaused(!running);
    }
    p.clock.Tick(*p.engine, start / 1000.0, running);
    double drawStart = NowMs();
    p.renderer->Draw(*p.engine);
    SDL_RenderPresent(p.sdlRenderer);
    double end = NowMs();
    ++p.drawn;
    if (!p.shown) {
        p.shown = true;
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    p.workMs += end - start;
    p.drawMs += end - drawStart;
    if (end - start > p.worstMs) p.worstMs = end - start;
}

// The browser stops calling frames while the page is hidden; sound is held and progress saved
// then, and the clock restarts on return so the hidden time is not played out as one long frame.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
    Page& p = *static_cast<Page*>(arg);
    p.visible = !e->hidden;
    if (e->hidden) {
        p.audio->SetPaused(true);
        p.wasRunning = false;
        p.engine->prefs().Flush();
    } else {
        p.clock.Tick(*p.engine, NowMs() / 1000.0, false);
    }
    return EM_FALSE;
}

// Point of the screen (pixels, origin bottom-left) as a page position (CSS pixels, top-left).
nlohmann::json CssPoint(const Page& p, Vec2 s) {
    double kx = p.pixelW > 0 ? static_cast<double>(p.cssW) / p.pixelW : 1, ky = p.pixelH > 0 ? static_cast<double>(p.cssH) / p.pixelH : 1;
    return {s.x * kx, (p.pixelH - s.y) * ky};
}

}  // namespace

int RunInBrowser(const RunOptions& o) {
    RegisterSdlTypes();
    auto page = std::make_unique<Page>();
    page->engine = std::make_unique<Engine>(ConfigFor(o, false));
    Engine& engine = *page->engine;
    if (!engine.SceneExists(o.scene)) {
        std::cerr << "no scene named \"" << o.scene << "\"\n";
        return 2;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "cannot use the canvas: " << SDL_GetError() << "\n";
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Write(std::string("No gamepads: ") + SDL_GetError());
    page->audio = std::make_unique<MixerAudio>();
    page->audio->Open();  // the browser lets it sound from the first touch or key on

    // The page's style sizes the canvas to the whole viewport. SDL follows that style (and
    // every later resize or rotation) only when the size asked for here differs from it, so
    // ask for an odd size no viewport has.
    page->window = SDL_CreateWindow("Trapline", 0, 0, 321, 181, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!page->window) {
        std::cerr << "cannot use the canvas: " << SDL_GetError() << "\n";
        return 1;
    }
    page->sdlRenderer = SDL_CreateRenderer(page->window, -1, SDL_RENDERER_ACCELERATED);
    if (!page->sdlRenderer) page->sdlRenderer = SDL_CreateRenderer(page->window, -1, SDL_RENDERER_SOFTWARE);
    if (!page->sdlRenderer) {
        std::cerr << "cannot draw on the canvas: " << SDL_GetError() << "\n";
        return 1;
    }
    try {
        engine.LoadSceneNow(o.scene);
    } catch (const std::exception& ex) {
        std::cerr << "cannot load scene " << o.scene << ": " << ex.what() << "\n";
        return 2;
    }
    page->renderer = std::make_unique<Renderer>(page->sdlRenderer);
    page->still = std::make_unique<StillFrame>(page->sdlRenderer);
    page->still->Attach(*page->renderer, engine);
    page->input = std::make_unique<SdlInput>(engine.input());
    UpdateSizes(*page);
    page->clock.Tick(engine, NowMs() / 1000.0, true);  // starts the clock
    page->since = NowMs();
    gPage = page.release();
    emscripten_set_visibilitychange_callback(gPage, EM_FALSE, OnVisibility);
    // 0 frames per second: the browser's own frame callback, so no frame is drawn while the
    // page is hidden and none faster than the screen shows.
    emscripten_set_main_loop_arg(Frame, gPage, 0, 0);
    return 0;
}

}  // namespace engine

// Hooks the page (and its end-to-end test) calls. Each returns text owned by the page, valid
// until the next call.
extern "C" {

// The game's state as the headless runner's dump writes it.
EMSCRIPTEN_KEEPALIVE const char* trapline_dump() {
    if (!engine::gPage) return "";
    engine::gPage->reply = engine::DumpJson(*engine::gPage->engine);
    return engine::gPage->reply.c_str();
}

// Where to touch, in page coordinates: the centre of the UI object at a path (null when there
// is none), and the on-screen stick and first button.
EMSCRIPTEN_KEEPALIVE const char* trapline_where(const char* path) {
    using nlohmann::json;
    if (!engine::gPage) return "";
    engine::Page& p = *engine::gPage;
    json out = {{"css", {p.cssW, p.cssH}}, {"pixels", {p.pixelW, p.pixelH}}, {"at", nullptr}};
    if (path && *path)
        if (engine::GameObject* o = p.engine->FindByPath(path))
            if (auto* r = o->GetComponent<engine::UIRect>()) {
                engine::Rect s = r->ScreenRect(p.pixelW, p.pixelH);
                out["at"] = engine::CssPoint(p, {s.x + s.w / 2, s.y + s.h / 2});
            }
    if (auto* kit = p.engine->FindObjectOfType<engine::TouchControls>()) {
        out["stick"] = engine::CssPoint(p, kit->JoystickCentre());
        if (!kit->buttonNames.empty()) out["button"] = engine::CssPoint(p, kit->ButtonCentre(0));
    }
    p.reply = out.dump();
    return p.reply.c_str();
}

// Frames drawn since the start (or the last reset), the seconds that took, and the time spent
// in them (game steps and drawing; the browser's own compositing not included).
EMSCRIPTEN_KEEPALIVE const char* trapline_stats() {
    if (!engine::gPage) return "";
    engine::Page& p = *engine::gPage;
    double n = p.drawn > 0 ? static_cast<double>(p.drawn) : 1;
    p.reply = nlohmann::json{{"frames", p.drawn}, {"msPerFrame", p.workMs / n}, {"msDrawing", p.drawMs / n},
                             {"worstMs", p.worstMs}, {"seconds", (engine::NowMs() - p.since) / 1000.0}, {"scene", p.engine->SceneName()}}
                  .dump();
    return p.reply.c_str();
}

// Starts the figures afresh (to measure one stretch of play).
EMSCRIPTEN_KEEPALIVE void trapline_stats_reset() {
    if (!engine::gPage) return;
    engine::gPage->drawn = 0;
    engine::gPage->since = engine::NowMs();
    engine::gPage->workMs = engine::gPage->drawMs = engine::gPage->worstMs = 0;
}
}
