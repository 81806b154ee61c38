// Overview: the whole world of a scene in one picture, for level designers. Loads the scene
// headless, runs a few frames so the play panel is up, then draws every world object through the
// game's renderer at 16 pixels a unit into one PNG (no UI, no touch controls), with outlines on top:
// objects that are inactive (hidden traps, switched-off maps) in magenta, trigger zones in cyan,
// "DeathLine"s in red.
#pragma once
#include "engine/backend/headless/Runner.h"

namespace engine {

// `trapline --overview SCENE FILE.png`; returns the exit code (2 for bad input).
int RunOverview(const RunOptions& o);

}  // namespace engine
