/*
 * Switches an SDL window in and out of fullscreen by one of two methods, picked on entry. Set
 * saves the windowed rectangle, asks BareXServer, and keeps the answer in covering_, so that
 * leaving undoes the method that entering used. BareXServer finds the Xlib functions at run time
 * and answers false when the library, a function or a display connection is not to be had.
 */
#include "engine/backend/sdl/Fullscreen.h"

#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace engine {

bool Fullscreen::BareXServer() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return false;
    // Xlib is loaded already by SDL's X11 driver; ask it whether a window manager announced itself
    // on the root window (the "_NET_SUPPORTING_WM_CHECK" property every current one sets).
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    // RTLD_NOLOAD yields a handle only if the library is already in the process; it still counts
    // as a reference, which dlclose gives back below.
    if (!lib) return false;
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using RootFn = unsigned long (*)(void*);
    using AtomFn = unsigned long (*)(void*, const char*, int);
    using PropFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                           unsigned long*, unsigned long*, unsigned char**);
    using FreeFn = int (*)(void*);
    auto open = reinterpret_cast<OpenFn>(dlsym(lib, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseFn>(dlsym(lib, "XCloseDisplay"));
    auto root = reinterpret_cast<RootFn>(dlsym(lib, "XDefaultRootWindow"));
    auto atom = reinterpret_cast<AtomFn>(dlsym(lib, "XInternAtom"));
    auto prop = reinterpret_cast<PropFn>(dlsym(lib, "XGetWindowProperty"));
    auto release = reinterpret_cast<FreeFn>(dlsym(lib, "XFree"));
    bool bare = false;
    if (open && close && root && atom && prop && release) {
        if (void* display = open(nullptr)) {
            // The last argument asks for the atom only if it exists. A result of 0 means no client
            // has ever named it, which already settles that no window manager announced itself.
            const unsigned long check = atom(display, "_NET_SUPPORTING_WM_CHECK", 1);
            unsigned long type = 0, items = 0, after = 0;
            int format = 0;
            unsigned char* data = nullptr;
            // A return of 0 is success even when the property is absent, so the item count has to
            // be checked too.
            const bool found = check != 0 && prop(display, root(display), check, 0, 1, 0, 0 /* AnyPropertyType */,
                                                  &type, &format, &items, &after, &data) == 0 &&
                               items > 0;
            if (data) release(data);
            bare = !found;
            close(display);
        }
    }
    dlclose(lib);
    return bare;
#else
    return false;
#endif
}

void Fullscreen::Set(bool on) {
    // A repeated Set(true) would otherwise save the fullscreen size over the rectangle to go back
    // to.
    if (on == on_) return;
    on_ = on;
    if (on) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        covering_ = BareXServer();
        if (!covering_) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        SDL_Rect display{};
        int index = SDL_GetWindowDisplayIndex(window_);
        // If the bounds cannot be read the window stays as it is, with on_ and covering_ set, so
        // Set(false) still takes the matching branch.
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) return;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_SetWindowPosition(window_, display.x, display.y);
        return;
    }
    if (!covering_) {
        SDL_SetWindowFullscreen(window_, 0);
        return;
    }
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    covering_ = false;
}

}  // namespace engine
