// The command line of the game and the headless runner.
//   trapline --headless [--scene NAME] [--frames N] [--dt SECONDS] [--seed N]
//            [--data-dir DIR] [--replay FILE] [--log FILE] [--dump FILE] [--bundle FILE]
// --bundle replays a problem report (engine/backend/headless/Session.h) from its scene load, in a
// fresh data folder (a temporary one unless --data-dir names one), and says whether it arrives at
// the report's dump.
// The windowed game takes --scene, --data-dir, --replay, --log, --frames, and also
// --record FILE, --screenshot FILE, --fullscreen, --size WxH.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/Replay.h"
#include "engine/core/Engine.h"

namespace engine {

class Engine;

struct RunOptions {
    bool headless = false;
    std::string scene = "Start";
    long frames = -1;  // -1: until quit (windowed); headless default 600
    float dt = 1.f / 60.f;
    unsigned seed = 1;
    std::string dataDir, replay, log, dump, record, screenshot, bundle;
    std::string overviewScene, overviewFile;  // --overview SCENE FILE.png
    bool fullscreen = false;
    int width = 960, height = 540;
    std::string exeDir;
};

// Parses argv; on a bad option returns nullopt and sets error to a one-line message.
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string UsageText();

// Writes the state of the engine as JSON: frame, time, scene, timeScale, prefs, files, objects.
std::string DumpJson(Engine& e);

// The engine settings the options ask for (data folder, seed, where the executable lives).
EngineConfig ConfigFor(const RunOptions& o, bool headless);
// Loads --replay when one is given. Returns false, having said why on stderr, when it cannot be
// read or holds a bad line (the caller exits with code 2).
bool LoadReplayOption(const RunOptions& o, std::optional<Replay>& replay);

// The headless runner; returns the process exit code (2 for bad input).
int RunHeadless(const RunOptions& o);

}  // namespace engine
