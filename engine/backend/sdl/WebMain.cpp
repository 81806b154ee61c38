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
#include "engine/backend/headless/Session.h"
#include "engine/backend/sdl/InputRecorder.h"
#include "engine/backend/sdl/StillFrame.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"

namespace engine {

namespace {

double NowMs() { return emscripten_get_now(); }

constexpr int kIdleAfterPasses = 30;  // half a second at 60 frames a second
constexpr int kIdleFrameMs = 250;     // then four frames a second until something changes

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
    std::unique_ptr<Session> session;  // what a problem report replays
    std::unique_ptr<InputRecorder> recorder;
    GameClock clock{GameClock::Mode::Variable};
    bool visible = true;
    bool upright = false;  // held upright on a touch screen: paused under the page's notice
    bool wasRunning = true;
    int pixelW = 0, pixelH = 0, cssW = 0, cssH = 0;
    int insetsForW = -1, insetsForH = -1;  // the size the safe insets were last read at
    // Figures for the page: frames drawn, and time spent in the game's own work.
    bool shown = false;
    long drawn = 0;     // frames presented
    long passes = 0;    // frames the browser called
    // Idle: after a stretch of frames that presented nothing, the page asks for frames only a few
    // times a second (input and presented frames bring the display's rate back at once).
    int unchangedPasses = 0;
    bool slow = false;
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

// The game gets the notice the window's losing the focus gives it, and one frame in which no
// time passes lets it show what it shows when paused (the pause panel in a chapter).
void PauseNow(Page& p) {
    p.engine->input().NotifyFocusLost();
    p.engine->Frame(0);
}

// Frames at the display's rate again.
void Wake(Page& p) {
    p.unchangedPasses = 0;
    if (!p.slow) return;
    p.slow = false;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void Frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    double start = NowMs();
    UpdateSizes(p);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {  // closing and full screen belong to the browser
        if (ev.type == SDL_WINDOWEVENT) p.renderer->Invalidate();  // a resize or a new canvas
        p.input->Handle(ev);
    }
    bool running = p.visible && !p.upright && p.input->active();
    if (running != p.wasRunning) {
        p.wasRunning = running;
        p.audio->SetPaused(!running);
        if (!running) PauseNow(p);
    }
    p.recorder->SetFrame(p.clock.framesRun());
    p.clock.Tick(*p.engine, start / 1000.0, running, -1, {}, [&](long f) { p.recorder->AfterFrame(f); });
    ++p.passes;
    double drawStart = NowMs();
    // Only a frame that looks different from the one on the canvas is drawn and presented: a
    // still title or an open panel costs the page (and the phone's battery) next to nothing.
    if (p.renderer->DrawIfChanged(*p.engine)) {
        SDL_RenderPresent(p.sdlRenderer);
        ++p.drawn;
        p.unchangedPasses = 0;
        if (p.slow) Wake(p);
    } else if (++p.unchangedPasses >= kIdleAfterPasses && !p.slow) {
        p.slow = true;
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kIdleFrameMs);
    }
    double end = NowMs();
    if (!p.shown) {
        p.shown = true;
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    p.workMs += end - start;
    p.drawMs += end - drawStart;
    if (end - start > p.worstMs) p.worstMs = end - start;
}

// The browser stops calling frames while the page is hidden; sound is held, the game pauses
// (so the player comes back to the pause panel) and progress is saved then, and the clock
// restarts on return so the hidden time is not played out as one long frame.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
    Page& p = *static_cast<Page*>(arg);
    p.visible = !e->hidden;
    if (e->hidden) {
        p.audio->SetPaused(true);
        p.wasRunning = false;
        PauseNow(p);
        p.engine->prefs().Flush();
    } else {
        p.clock.Tick(*p.engine, NowMs() / 1000.0, false);
        p.renderer->Invalidate();  // the browser may have dropped what the canvas showed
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
    // Every line goes to the page, which keeps them and shows them on the console only with ?debug.
    Log::SetEcho(Log::Echo::Everything);
    auto page = std::make_unique<Page>();
    page->engine = std::make_unique<Engine>(ConfigFor(o, false));
    Engine& engine = *page->engine;
    page->session = std::make_unique<Session>(engine);
    // A page cannot close itself; it can vibrate the phone where the browser lets it.
    engine.SetCanQuit(false);
    if (EM_ASM_INT({ return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0; }))
        engine.SetBuzzer([](float seconds) {
            EM_ASM({ if (Module.vibrate) Module.vibrate($0); }, static_cast<int>(seconds * 1000 + 0.5f));
        });
    // Reports stay in the data folder (browser storage) and are handed to the player as a file.
    engine.SetReportPlace("in this browser and to your downloads");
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
    page->recorder = std::make_unique<InputRecorder>(engine);
    page->recorder->tap = [s = page->session.get()](const std::string& what, bool ranAlready) { s->Line(what, ranAlready); };
    page->input->SetRecorder(page->recorder.get());
    engine.SetReportWriter([p = page.get()] {
        std::string name = p->session->Write(p->session->Bundle(TRAPLINE_VERSION));
        if (!name.empty()) {
            std::string path = (p->engine->data().Root() / name).string();
            EM_ASM({ if (Module.offerReport) Module.offerReport(UTF8ToString($0)); }, path.c_str());
        }
        return name;
    });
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
// is none) and its text if it shows one, and the on-screen stick and first button.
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
    if (path && *path)
        if (engine::GameObject* o = p.engine->FindByPath(path))
            if (auto* t = o->GetComponent<engine::Text>()) out["text"] = t->text;
    if (auto* kit = p.engine->FindObjectOfType<engine::TouchControls>()) {
        out["stick"] = engine::CssPoint(p, kit->JoystickCentre());
        if (!kit->buttonNames.empty()) out["button"] = engine::CssPoint(p, kit->ButtonCentre(0));
    }
    p.reply = out.dump();
    return p.reply.c_str();
}

// Every button a finger can tap now, with its path and its rectangle on the page (CSS pixels,
// left, top, width, height).
EMSCRIPTEN_KEEPALIVE const char* trapline_buttons() {
    using nlohmann::json;
    if (!engine::gPage) return "";
    engine::Page& p = *engine::gPage;
    json out = json::array();
    const double kx = p.pixelW > 0 ? static_cast<double>(p.cssW) / p.pixelW : 1;
    const double ky = p.pixelH > 0 ? static_cast<double>(p.cssH) / p.pixelH : 1;
    for (engine::Button* b : p.engine->FindObjectsOfType<engine::Button>()) {
        auto* r = b->GetComponent<engine::UIRect>();
        if (!r || !b->interactable) continue;
        engine::Rect s = r->ScreenRect(p.pixelW, p.pixelH);
        std::string path = b->gameObject()->name;
        for (engine::GameObject* a = b->gameObject()->parent(); a; a = a->parent()) path = a->name + "/" + path;
        // Whether a tap at its centre reaches it (not under a panel's shade or another button).
        const bool reachable = engine::UISystem::ButtonAt(*p.engine, {s.x + s.w / 2, s.y + s.h / 2}) == b;
        out.push_back({{"path", path}, {"rect", {s.x * kx, (p.pixelH - s.y - s.h) * ky, s.w * kx, s.h * ky}}, {"reachable", reachable}});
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
    p.reply = nlohmann::json{{"frames", p.drawn}, {"passes", p.passes}, {"idle", p.slow}, {"msPerFrame", p.workMs / n}, {"msDrawing", p.drawMs / n},
                             {"worstMs", p.worstMs}, {"seconds", (engine::NowMs() - p.since) / 1000.0}, {"scene", p.engine->SceneName()}}
                  .dump();
    return p.reply.c_str();
}

// The page's notices and buttons: pause now (the back button), held upright or not, save
// everything now, and stop for good (another tab takes the game over).
EMSCRIPTEN_KEEPALIVE void trapline_pause() {
    if (engine::gPage) engine::PauseNow(*engine::gPage);
}
EMSCRIPTEN_KEEPALIVE int trapline_paused() {
    return engine::gPage && engine::gPage->engine->time().timeScale == 0 ? 1 : 0;
}
// A touch, a key or a resize on the page: back to the display's rate before it is handled.
EMSCRIPTEN_KEEPALIVE void trapline_wake() {
    if (engine::gPage) engine::Wake(*engine::gPage);
}
EMSCRIPTEN_KEEPALIVE void trapline_set_upright(int upright) {
    if (engine::gPage) engine::gPage->upright = upright != 0;
}
EMSCRIPTEN_KEEPALIVE void trapline_flush() {
    if (engine::gPage) engine::gPage->engine->prefs().Flush();
}
EMSCRIPTEN_KEEPALIVE void trapline_stop() {
    if (!engine::gPage) return;
    engine::gPage->engine->prefs().Flush();
    engine::gPage->audio->SetPaused(true);
    emscripten_pause_main_loop();
}

// Starts the figures afresh (to measure one stretch of play).
EMSCRIPTEN_KEEPALIVE void trapline_stats_reset() {
    if (!engine::gPage) return;
    engine::gPage->drawn = 0;
    engine::gPage->passes = 0;
    engine::gPage->since = engine::NowMs();
    engine::gPage->workMs = engine::gPage->drawMs = engine::gPage->worstMs = 0;
}
}
