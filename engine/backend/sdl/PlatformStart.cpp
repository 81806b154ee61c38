#include "engine/backend/sdl/PlatformStart.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "engine/data/Log.h"

namespace engine {

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

void SdlMessage(void*, int, SDL_LogPriority, const char* message) {
    Log::Write(std::string("SDL: ") + (message ? message : ""));
}

#ifndef __EMSCRIPTEN__
std::string Format(const char* fmt, va_list args) {
    if (!fmt) return {};
    char buf[1024];
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    if (n < 0) return {};
    std::string text(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The sound library's error handler: by default it writes each failed probe of a missing sound
// card to stderr, several lines before SDL gives up on the device.
extern "C" void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = Format(fmt, args);
    va_end(args);
    Log::Write("ALSA: " + text + (function ? std::string(" (") + function + ")" : std::string()));
}

// The Wayland client library's log handler: it says so on stderr when there is no Wayland
// session to connect to, which is what SDL tries first without an X11 display.
extern "C" void WaylandMessage(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    std::string text = Format(fmt, copy);
    va_end(copy);
    Log::Write("Wayland: " + text);
}

// A function of a shared library the process may use, looked up without linking to the library:
// the one loaded already, else loaded now (then SDL finds that same copy), else none.
void* LibraryFunction(const char* library, const char* function) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) handle = dlopen(library, RTLD_LAZY);
    if (!handle) return nullptr;
    return dlsym(handle, function);  // the handle stays open: the library keeps the handler
}
#endif

}  // namespace

void RoutePlatformMessages() {
    SDL_LogSetOutputFunction(SdlMessage, nullptr);
#ifndef __EMSCRIPTEN__
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* f = LibraryFunction("libasound.so.2", "snd_lib_error_set_handler"))
        reinterpret_cast<int (*)(AlsaHandler)>(f)(AlsaMessage);
    using WaylandHandler = void (*)(const char*, va_list);
    if (void* f = LibraryFunction("libwayland-client.so.0", "wl_log_set_handler_client"))
        reinterpret_cast<void (*)(WaylandHandler)>(f)(WaylandMessage);
#endif
}

std::string NoDisplayBeforeStart() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    if (EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return {};
    return kNoDisplayText;
#endif
}

std::string NoDisplayAfterStart(const char* videoDriver) {
    const std::string driver = videoDriver ? videoDriver : "";
    if (EnvSet("SDL_VIDEODRIVER") || (driver != "offscreen" && driver != "dummy")) return {};
    return kNoDisplayText;
}

}  // namespace engine
