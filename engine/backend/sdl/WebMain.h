// The game in a browser page: the same engine, drawing and input as the window, driven by the
// browser's frame callback instead of a loop of our own. Built only for WebAssembly.
#pragma once
#include "engine/backend/headless/Runner.h"

namespace engine {

// Sets the game up on the page's canvas and hands the frames to the browser; returns at once
// (the page keeps running the game). Returns non-zero when the game cannot start. The data
// folder must already be mounted and loaded from browser storage (the page's start-up script
// does that before main runs, and saves the folder back after every change).
int RunInBrowser(const RunOptions& o);

}  // namespace engine
