// Session: what a problem report needs to replay the current scene. From each scene load it keeps
// the preferences and data files as they were, the frame clock and the random generator's state,
// every frame's length, the input as replay lines (engine/backend/headless/Replay.h) and the log.
// Bundle() puts that together with a dump of the moment; ReplayBundle() runs a bundle again from
// its scene load and arrives at the same dump.
//
// A bundle is one JSON file:
//   "report": 1, "version", "scene", "frames" (run since the load),
//   "dts": [[seconds, frames], ...] (frame lengths, run-length coded),
//   "replay": replay text, frames counted from the load,
//   "start": {"clock": {...}, "random": text, "gravity": [x, y], "prefs": {...}, "files": {...}},
//   "log": [lines since the load], "dump": the headless dump (DESIGN section 4), "screenshot":
//   a base64 PNG or null.
// Files the game keeps about itself (its log, earlier reports) are left out of "files" and of the
// dump, so a replay made elsewhere compares equal. "files" holds only the game's own data files
// (NAME.json, each within kMaxSnapshotFileBytes, at most kMaxSnapshotFiles): whatever else lies
// in the folder is not read.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

class Engine;

// The longest report --bundle reads.
inline constexpr std::size_t kMaxReportBytes = 64u << 20;

class Session {
public:
    static constexpr std::size_t kMaxSnapshotFileBytes = 1u << 20;
    static constexpr std::size_t kMaxSnapshotFiles = 64;
    static constexpr int kMostReports = 999;
    // The longest run a report replays (about nine hours at 60 frames a second).
    static constexpr long kMaxReportFrames = 2000000;

    // Whether a data file belongs in the snapshot of a scene load: a data file of the game
    // (NAME.json) that is neither the store, nor its own business, nor set aside.
    static bool SnapshotFile(const std::string& name);

    // Starts keeping a record of `e`'s scenes; lives as long as the engine runs frames.
    explicit Session(Engine& e);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session kept for this engine, or nullptr.
    static Session* Of(const Engine& e);

    // An input line (replay verbs, without the frame) applied before the coming frame, or, with
    // ranAlready, one that belongs to the frame just run.
    void Line(const std::string& what, bool ranAlready = false);

    // Everything since the last scene load and a dump of now; `screenshotPng` may be empty.
    Json Bundle(const std::string& version, const std::string& screenshotPng = {}) const;
    // Writes a bundle into the data folder as "report-NNN.json", the first number not taken, and
    // returns that file name ("" when it could not be written, with a log line).
    std::string Write(const Json& bundle) const;

    // Whether a data file is the game's own business rather than the player's (log, reports).
    static bool OwnFile(const std::string& name);
    // DumpJson with only the game's data files (SnapshotFile).
    static Json DumpWithoutOwnFiles(Engine& e);

private:
    void SceneLoading(const std::string& name);

    Engine& e_;
    std::string scene_;
    long loadFrame_ = 0;
    Json start_;
    std::vector<float> dts_;
    std::vector<std::string> lines_;
    std::vector<std::string> log_;
    int logSink_ = -1;
    bool alive_ = true;
};

// "MEMBER: what is wrong" for the first member of a bundle that ReplayBundle cannot take (of the
// wrong type, out of range, too large), or empty when it can replay it.
std::string CheckBundle(const Json& bundle);

// Replays a bundle on `e` (a fresh engine whose data folder is empty or may be overwritten): puts
// back the preferences, files, clock and random state, loads the scene and runs its frames with
// their input. False, with the reason in `error`, for a bundle that cannot be read.
bool ReplayBundle(Engine& e, const Json& bundle, std::string* error);

// Base64 of bytes (standard alphabet, padded).
std::string Base64(const std::string& bytes);

}  // namespace engine
