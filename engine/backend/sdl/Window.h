// The windowed game on SDL2: window, drawing, touch, keys and sound.
#pragma once
#include <string>

#include "engine/backend/headless/Runner.h"

struct SDL_Renderer;

namespace engine {

// Runs the game in a window until it quits; returns the exit code (2 for bad input). Takes the
// same --scene, --data-dir, --replay, --log and --frames as the headless runner, and also
// --record FILE, --screenshot FILE, --fullscreen and --size WxH. Recorded and replayed runs
// advance in fixed 1/60 s frames so their frame numbers match the headless runner's.
int RunWindowed(const RunOptions& o);

// Writes what the renderer's target holds now as a PNG (read before it is presented).
// Returns the error text, or empty on success.
std::string SavePng(SDL_Renderer* r, const std::string& file);

}  // namespace engine
