// What the window needs from the system before it starts: a display, and the libraries under SDL
// kept from writing their own messages on the terminal.
#pragma once
#include <string>

namespace engine {

// Sends what SDL, the sound library and the display library say into the game's log (the log file,
// and the terminal with --verbose) instead of straight onto the terminal. Safe to call again.
void RoutePlatformMessages();

// The line to print when there is no display to open a window on; empty when there may be one.
// Judged before SDL starts: no X11 or Wayland display named in the environment, and no video
// driver asked for by name (SDL_VIDEODRIVER=offscreen or dummy are for tests and scripts).
std::string NoDisplayBeforeStart();
// Judged after SDL has started: it fell back to drawing nowhere although no such driver was asked for.
std::string NoDisplayAfterStart(const char* videoDriver);

// The message, and the exit code (2) the window gives when there is no display.
inline constexpr const char* kNoDisplayText = "no display: run it in a desktop session, or use --headless";

}  // namespace engine
