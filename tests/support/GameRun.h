// Runs the real game binary headless for end-to-end tests and reads back what it left: the
// exit code, the log, what it said on stderr, and the dump.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tests/engine/DataTestSupport.h"

#ifndef TRAPLINE_BINARY
#error "TRAPLINE_BINARY must name the game executable"
#endif

namespace gamerun {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
    int exitCode = -1;
    std::string log;
    std::string errors;  // stderr
    json dump;           // null when no dump could be read
};

// Writes preference keys into the data folder `data` as the game keeps them. The preference store
// is the host's own file, so it is written through a host; hosts share process-wide state (types,
// handles, the log) and some tests seed from several threads, so one host at a time.
inline void SeedPreferences(const fs::path& data, const std::vector<std::pair<std::string, int>>& ints,
                            const std::vector<std::pair<std::string, std::string>>& strings = {}) {
    static std::mutex seeding;
    std::lock_guard<std::mutex> one(seeding);
    datatest::QuietLog quiet;
    engine::EngineConfig config;
    config.dataDir = data;
    engine::Engine host(config);
    for (const auto& [key, value] : ints) host.prefs().SetInt(key, value);
    for (const auto& [key, value] : strings) host.prefs().SetString(key, value);
    host.prefs().Flush();
}

// `trapline --headless --scene SCENE --frames FRAMES --data-dir DATA [--replay REPLAY] [EXTRA...]`,
// with the log, dump and stderr written to files named after `tag` inside `work`.
inline Result Run(const std::string& scene, long frames, const fs::path& data, const fs::path& replay,
                  const fs::path& work, const std::string& tag = "run", const std::vector<std::string>& extra = {}) {
    const fs::path log = work / (tag + ".log"), dump = work / (tag + ".dump.json"), err = work / (tag + ".stderr");
    std::ostringstream cmd;
    cmd << '"' << TRAPLINE_BINARY << "\" --headless --scene " << scene << " --frames " << frames << " --data-dir \""
        << data.string() << '"';
    if (!replay.empty()) cmd << " --replay \"" << replay.string() << '"';
    for (const std::string& a : extra) cmd << ' ' << a;
    cmd << " --log \"" << log.string() << "\" --dump \"" << dump.string() << "\" 2>\"" << err.string() << '"';
    Result r;
    r.exitCode = std::system(cmd.str().c_str());
    r.log = datatest::ReadText(log);
    r.errors = datatest::ReadText(err);
    json d = json::parse(datatest::ReadText(dump), nullptr, false);
    if (!d.is_discarded()) r.dump = std::move(d);
    return r;
}

// The dumped object at `path`, or null.
inline json Object(const json& dump, const std::string& path) {
    if (!dump.contains("objects")) return json();
    for (const json& o : dump["objects"])
        if (o.value("path", "") == path) return o;
    return json();
}

// Chapter one's scripted route, kept with the end-to-end tests.
inline fs::path RouteReplay() {
    return fs::path(TRAPLINE_TEST_FIXTURES).parent_path() / "e2e" / "data" / "chapter1_golden_one.replay";
}

}  // namespace gamerun
