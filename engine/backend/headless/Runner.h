// The command line of the game and the headless runner.
//   trapline --headless [--scene NAME] [--frames N] [--dt SECONDS] [--seed N]
//            [--data-dir DIR] [--replay FILE] [--replay-rate HZ] [--log FILE] [--verbose] [--dump FILE]
//            [--bundle FILE] [--counts FILE] [--count-every N]
// --replay-rate HZ: the replay was written at HZ frames a second; its lines are placed by time.
// --bundle replays a problem report (engine/backend/headless/Session.h) from its scene load, in a
// temporary data folder of its own (never a player's: --data-dir is refused with it), and says
// whether it arrives at the report's dump.
// The windowed game takes --scene, --data-dir, --replay, --replay-rate, --log, --verbose, --frames,
// --seed, and also --record FILE, --screenshot FILE, --fullscreen, --size WxH.
// An option of one mode given to another is refused, naming the mode it belongs to.
// --verbose echoes every log line on the terminal, which otherwise shows only warnings and errors.
#pragma once
#include <cstddef>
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
    float replayRate = 0;  // frames a second the replay was written at; 0: its lines are run frames
    unsigned seed = 1;
    std::string dataDir, replay, log, dump, record, screenshot, bundle;
    std::string overviewScene, overviewFile;  // --overview SCENE FILE.png
    bool fullscreen = false;
    bool verbose = false;
    int width = 960, height = 540;
    std::string exeDir;
    // Headless only: after every countEvery frames (and after the last), a line
    // "FRAME OBJECTS SCENE" with the number of live scene objects is added to this file.
    std::string counts;
    long countEvery = 600;
};

// Parses argv; on a bad option returns nullopt and sets error to a one-line message.
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string UsageText();

// Writes the state of the engine as JSON: frame, time, scene, timeScale, prefs, files, objects.
// Without ownFiles only the game's data files (Session::SnapshotFile) are read: its files about
// itself (log, reports) and stray ones are left out. A data file longer than kMaxDumpFileBytes
// is left out too.
inline constexpr std::size_t kMaxDumpFileBytes = 1u << 20;
std::string DumpJson(Engine& e, bool ownFiles = true);

// The engine settings the options ask for (data folder, seed, where the executable lives).
EngineConfig ConfigFor(const RunOptions& o, bool headless);
// Loads --replay when one is given. Returns false, having said why on stderr, when it cannot be
// read or holds a bad line (the caller exits with code 2).
bool LoadReplayOption(const RunOptions& o, std::optional<Replay>& replay);
// False, having said on stderr which line names a scene there is not, for a replay whose "then"
// lines name an unknown scene (the caller exits with code 2).
bool ReplayScenesKnown(const Engine& e, const RunOptions& o, const std::optional<Replay>& replay);

// Why the file an output option names (--dump, --record, --screenshot) cannot be written:
// its folder is missing, is not a folder or is not writable, or the name is a folder. Empty
// when it looks writable. Checked before the run, so a bad option fails at once.
std::string OutputProblem(const std::string& file);
// The first of the run's output options that cannot be written ("--dump NAME: why"), or empty.
std::string OutputOptionProblem(const RunOptions& o);

// The headless runner; returns the process exit code (2 for bad input).
int RunHeadless(const RunOptions& o);

}  // namespace engine
