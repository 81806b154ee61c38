// Fullscreen: switching the window between a window and the whole screen. Where a window manager
// runs, the desktop's own fullscreen is used. Without one (a bare X server, a kiosk), asking for
// fullscreen changes only what SDL believes the size is, so the drawing would grow inside the old
// window; there the window itself is made borderless and moved over the whole display instead.
#pragma once
#include <SDL.h>

namespace engine {

class Fullscreen {
public:
    explicit Fullscreen(SDL_Window* window) : window_(window) {}
    // Goes to (on) or leaves (off) fullscreen.
    void Set(bool on);
    bool on() const { return on_; }

    // True when the display is an X server that no window manager looks after.
    static bool BareXServer();

private:
    SDL_Window* window_;
    bool on_ = false;
    bool covering_ = false;  // fullscreen done by covering the display ourselves
    SDL_Rect windowed_{};    // place and size to go back to
};

}  // namespace engine
