// The windowed game on SDL2: window, drawing, touch, keys and sound.
#pragma once
#include "engine/backend/headless/Runner.h"

namespace engine {

// Runs the game in a window until it quits; returns the exit code.
int RunWindowed(const RunOptions& o);

}  // namespace engine
