// Golden runs and trap tours of a chapter through the real game binary: a data folder seeded as
// if the player had reached a checkpoint, a replay from there, the dump read back; a section's
// objects as a respawn must leave them; the deaths in a run's log; and the take-off window of a
// jump, found by running the same replay with that jump pressed earlier and later.
//
//   chaptertour::Chapter one{"SceneOne", 1, "LevelOne", "1", "PlayingOne"};
//   chaptertour::Tour tour(one, folder);
//   auto run = tour.Run({"NodeTwo", 56, 0, 0}, chaptertour::ReadReplay("chapter1_golden_two.replay"), 1500);
//   EXPECT_EQ(chaptertour::Deaths(run.log), 0);
//   EXPECT_EQ(tour.Section(entered, {"PlayingOne/Map/ResetObjectTwo"}), tour.Section(after, {...}));
//   double window = tour.TakeOffWindow(at, replayText, jumpIndex);   // in units of x
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace chaptertour {

namespace fs = std::filesystem;
using nlohmann::json;

// What the game needs to know to start a chapter's scene directly.
struct Chapter {
    const char* scene;      // "SceneOne"
    int number;             // "level_num" and "level_max_num"
    const char* levelName;  // "LevelOne": the checkpoint file is LEVELNAME.json, records are typed so
    const char* tag;        // the chapter tag of its records, "1"
    const char* panel;      // "PlayingOne"
};

// A checkpoint record as the flags write it.
struct Checkpoint {
    const char* name;  // "NodeOne", "NodeTwo", "NodeThree"
    double x, y, z;
};

// The replays of the end-to-end tests live beside them.
inline fs::path ReplayFolder() { return fs::path(TRAPLINE_TEST_FIXTURES).parent_path() / "e2e" / "data"; }
inline std::string ReadReplay(const std::string& name) { return datatest::ReadText(ReplayFolder() / name); }

// One input line of a replay: its frame, the rest of the line, and its comment.
struct ReplayLine {
    long frame = 0;
    std::string input;    // "key Space down"
    std::string comment;  // text after '#', trimmed
};

inline std::vector<ReplayLine> ParseReplay(const std::string& text) {
    std::vector<ReplayLine> lines;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const size_t hash = raw.find('#');
        ReplayLine line;
        if (hash != std::string::npos) {
            line.comment = raw.substr(hash + 1);
            line.comment.erase(0, line.comment.find_first_not_of(' '));
        }
        std::istringstream words(raw.substr(0, hash));
        if (!(words >> line.frame)) continue;
        std::getline(words, line.input);
        line.input.erase(0, line.input.find_first_not_of(' '));
        while (!line.input.empty() && line.input.back() == ' ') line.input.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string WriteReplay(std::vector<ReplayLine> lines, long offset = 0) {
    std::stable_sort(lines.begin(), lines.end(), [](const ReplayLine& a, const ReplayLine& b) { return a.frame < b.frame; });
    std::ostringstream out;
    for (const ReplayLine& l : lines) out << std::max(0L, l.frame + offset) << ' ' << l.input << '\n';
    return out.str();
}

// The jumps of a replay: each "key Space down" starts one, unless its comment starts with "..."
// (the air jump of the jump before). A jump holds its presses and releases, in line indices.
inline std::vector<std::vector<size_t>> Jumps(const std::vector<ReplayLine>& lines) {
    std::vector<std::vector<size_t>> jumps;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].input.rfind("key Space", 0) != 0) continue;
        const bool starts = lines[i].input == "key Space down" && lines[i].comment.rfind("...", 0) != 0;
        if (starts || jumps.empty()) jumps.emplace_back();
        jumps.back().push_back(i);
    }
    return jumps;
}

// How many times the player died in a run's log: the failure panel's entries.
inline int Deaths(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("失败场景：DoOnEntering"); at != std::string::npos; at = log.find("失败场景：DoOnEntering", at + 1)) ++n;
    return n;
}

inline json Object(const json& dump, const std::string& path) { return gamerun::Object(dump, path); }
inline int CountAt(const json& dump, const std::string& path) {
    int n = 0;
    if (dump.contains("objects"))
        for (const json& o : dump["objects"]) n += o.value("path", "") == path;
    return n;
}

class Tour {
public:
    Tour(Chapter chapter, const fs::path& work) : chapter_(chapter), work_(work) {}

    // A data folder as the game leaves it when the player has reached `at`: the chapter's keys in
    // the preferences and the checkpoint record in the chapter's file.
    fs::path Seed(const Checkpoint& at, const std::string& tag) const {
        const fs::path data = work_ / ("data-" + tag);
        fs::remove_all(data);
        fs::create_directories(data);
        std::ostringstream record;
        record << R"({"type":")" << chapter_.levelName << R"(","name":")" << at.name << R"(","tag":")" << chapter_.tag
               << R"(","x":)" << at.x << R"(,"y":)" << at.y << R"(,"z":)" << at.z << "}";
        datatest::WriteText(data / (std::string(chapter_.levelName) + ".json"), record.str());
        gamerun::SeedPreferences(data, {{"level_num", chapter_.number}, {"level_max_num", chapter_.number}},
                                 {{"level_name", chapter_.levelName}});
        return data;
    }

    // `frames` frames of the chapter's scene with `replay`, from a fresh folder seeded at `at`;
    // `extra` are more options for the runner (e.g. "--dt", "0.008333").
    gamerun::Result Run(const Checkpoint& at, const std::string& replay, long frames, const std::string& tag = "",
                        const std::vector<std::string>& extra = {}) const {
        const std::string name = (tag.empty() ? std::string(at.name) : tag) + "-" + std::to_string(frames);
        const fs::path data = Seed(at, name);
        fs::remove(work_ / (name + ".log"));  // the game adds to a log file that is there
        const fs::path replayFile = work_ / (name + ".replay");
        datatest::WriteText(replayFile, replay);
        return gamerun::Run(chapter_.scene, frames, data, replayFile, work_, name, extra);
    }

    // The objects under any of `prefixes`, as a respawn must leave them: path, both active flags,
    // position rounded to `tolerance`, and the sprite shown; for an object with an Animator only
    // the sprite sheet, since its frame runs on whatever happens. Equal sections compare equal as
    // JSON.
    static json Section(const json& dump, const std::vector<std::string>& prefixes, double tolerance = 0.05) {
        json out = json::array();
        if (!dump.contains("objects")) return out;
        for (const json& o : dump["objects"]) {
            const std::string path = o.value("path", "");
            bool inside = false;
            for (const std::string& p : prefixes) inside = inside || path.rfind(p, 0) == 0;
            if (!inside) continue;
            json position = json::array();
            for (const json& v : o["position"]) position.push_back(std::round(v.get<double>() / tolerance) * tolerance);
            out.push_back({{"path", path},
                           {"active", o["active"]},
                           {"activeInHierarchy", o["activeInHierarchy"]},
                           {"position", position},
                           {"sprite", Shown(o)}});
        }
        return out;
    }

    // The sprite an object shows, without the frame for an animated one.
    static json Shown(const json& o) {
        if (!o.contains("sprite") || !o["sprite"].is_string()) return json();
        std::string sprite = o["sprite"];
        bool animated = false;
        for (const json& c : o.value("components", json::array())) animated = animated || c == "Animator";
        if (animated) sprite = sprite.substr(0, sprite.find('#'));
        return sprite;
    }

    // The player's (x, y) in a dump; NaN when there is none.
    static std::pair<double, double> PlayerAt(const json& dump) {
        const json p = Object(dump, "Player");
        if (p.is_null()) return {NAN, NAN};
        return {p["position"][0].get<double>(), p["position"][1].get<double>()};
    }

    // The take-off window of jump `index` of `replay` (see Jumps), in units of x: the jump's lines
    // are moved together by -reach..reach frames, every other line stays, and a shift works when
    // the run, stopped at the next jump but no sooner than `settle` frames after this one's last
    // line, is alive and as far along as the unshifted run (within half a unit: a jump that fails
    // either falls into a pit or stops against a wall until the next jump, while one that only
    // brushes a wall loses a little). The window is the run of working shifts around 0 times the
    // distance a running player covers in a frame (measured on the floor the checkpoint stands on,
    // so a player pressed against a step still counts at full speed). Runs `parallel` games at
    // once.
    double TakeOffWindow(const Checkpoint& at, const std::string& replay, size_t index, int reach = 20,
                         long settle = 90, int parallel = 6, std::string* detail = nullptr) const {
        const std::vector<ReplayLine> lines = ParseReplay(replay);
        const auto jumps = Jumps(lines);
        if (index >= jumps.size()) return 0;
        long last = 0;
        for (size_t i : jumps[index]) last = std::max(last, lines[i].frame);
        const long next = index + 1 < jumps.size() ? lines[jumps[index + 1].front()].frame : 0;
        const long stop = std::max(last + settle, next);
        auto run = [&](int shift) {
            std::vector<ReplayLine> moved = lines;
            for (size_t i : jumps[index]) moved[i].frame += shift;
            const std::string tag = "sweep" + std::to_string(index) + "_" + std::to_string(shift + reach);
            gamerun::Result r = Run(at, WriteReplay(moved), stop, tag);
            return std::make_pair(Deaths(r.log), PlayerAt(r.dump));
        };
        std::vector<std::pair<int, std::pair<double, double>>> results(2 * reach + 1);
        for (int from = -reach; from <= reach; from += parallel) {
            std::vector<std::future<std::pair<int, std::pair<double, double>>>> batch;
            for (int s = from; s < from + parallel && s <= reach; ++s) batch.push_back(std::async(std::launch::async, run, s));
            for (int k = 0; k < static_cast<int>(batch.size()); ++k) results[from + k + reach] = batch[k].get();
        }
        const auto golden = results[reach];
        auto works = [&](int shift) {
            const auto& r = results[shift + reach];
            return r.first == 0 && std::abs(r.second.first - golden.second.first) < 0.5;
        };
        if (golden.first != 0) return 0;
        int low = 0, high = 0;
        while (low - 1 >= -reach && works(low - 1)) --low;
        while (high + 1 <= reach && works(high + 1)) ++high;
        const long press = lines[jumps[index].front()].frame;
        const double window = (high - low + 1) * RunStep(at, lines);
        if (detail) {
            std::ostringstream d;
            d << "jump " << index << " at frame " << press << " (" << lines[jumps[index].front()].comment << "): shifts "
              << low << ".." << high << (low == -reach || high == reach ? " (reach hit)" : "") << ", take-off x "
              << PlayerAt(Run(at, WriteReplay(lines), press, "edge").dump).first;  // one more run, only when asked
            *detail = d.str();
        }
        return window;
    }

    // The distance a running player covers in a frame: frames 40 to 60 of `lines` from `at`, which
    // must hold the stick right over open floor there.
    double RunStep(const Checkpoint& at, const std::vector<ReplayLine>& lines) const {
        const std::string text = WriteReplay(lines);
        const std::string key = std::string(at.name) + "\n" + text;
        if (auto known = steps_.find(key); known != steps_.end()) return known->second;
        const double a = PlayerAt(Run(at, text, 40, "step").dump).first;
        const double b = PlayerAt(Run(at, text, 60, "step").dump).first;
        return steps_[key] = std::abs(b - a) / 20.0;
    }

private:
    Chapter chapter_;
    fs::path work_;
    mutable std::map<std::string, double> steps_;  // RunStep's answers, by checkpoint and replay
};

}  // namespace chaptertour
