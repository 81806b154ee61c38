/*
 * Records what is needed to run the current scene again from its load, and runs such a record. A
 * Session hooks into its engine: a scene load clears what was gathered and snapshots the starting
 * state, then frame lengths, input lines and log lines pile up until the next load. Bundle turns
 * this into one JSON value and Write stores it in the data folder. ReplayBundle goes the other
 * way: it checks the value, puts the starting state back, loads the scene and feeds each frame its
 * input and recorded length. Both directions share member names and limits, so these must change
 * together.
 */
#include "engine/backend/headless/Session.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <variant>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/headless/Runner.h"
#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

constexpr size_t kLogLinesKept = 5000;  // the newest lines since the load

// Finds a session from its engine's address without the engine knowing about sessions. The map
// does not own the pointers: the constructor enters one and the destructor takes it out. There is
// room for one session per engine.
std::map<const Engine*, Session*>& Sessions() {
    static std::map<const Engine*, Session*> all;
    return all;
}

// Keeps whole numbers as JSON numbers and text as JSON strings, because ReplayBundle chooses
// between SetInt and SetString by the JSON type alone. A third kind of value in the variant would
// make std::get throw here.
Json PrefsJson(const Preferences& prefs) {
    Json out = Json::object();
    for (auto& [k, v] : prefs.All()) {
        if (std::holds_alternative<int>(v))
            out[k] = std::get<int>(v);
        else
            out[k] = std::get<std::string>(v);
    }
    return out;
}

// The keys must match those in ReadClock and the range table in CheckBundle; a key renamed here
// alone would silently come back as its default.
Json ClockJson(const Time& t) {
    return {{"timeScale", t.timeScale},     {"deltaTime", t.deltaTime},   {"unscaledDeltaTime", t.unscaledDeltaTime},
            {"time", t.time},               {"unscaledTime", t.unscaledTime}, {"fixedTime", t.fixedTime},
            {"frameCount", t.frameCount},   {"accumulator", t.accumulator}};
}

// A missing member takes the default given here, so an empty object yields a clock at zero with a
// time scale of 1. A member of the wrong type would make value() throw, which is why CheckBundle
// has to run first.
void ReadClock(const Json& j, Time& t) {
    t.timeScale = j.value("timeScale", 1.f);
    t.deltaTime = j.value("deltaTime", 0.f);
    t.unscaledDeltaTime = j.value("unscaledDeltaTime", 0.f);
    t.time = j.value("time", 0.0);
    t.unscaledTime = j.value("unscaledTime", 0.0);
    t.fixedTime = j.value("fixedTime", 0.0);
    t.frameCount = j.value("frameCount", 0L);
    t.accumulator = j.value("accumulator", 0.f);
}

}  // namespace

// Scene loads, frame lengths and log lines arrive through the callbacks set up here. Input does
// not: whoever feeds input to the engine has to report it through Line.
Session::Session(Engine& e) : e_(e) {
    Sessions()[&e] = this;
    e.AddSceneLoadHook([this](const std::string& name) {
        if (alive_) SceneLoading(name);
    });
    // The frame's length, once its input is in (a load at the end of a frame counts from the next).
    e.AddPhaseHook(Engine::Phase::BeforeStart, [this] {
        // The unscaled length is kept because ReplayBundle hands it to Frame, while the time scale
        // is restored separately with the clock.
        if (alive_) dts_.push_back(e_.time().unscaledDeltaTime);
    });
    logSink_ = Log::AddSink([this](std::string_view line) {
        if (!alive_) return;
        if (log_.size() >= kLogLinesKept) log_.erase(log_.begin(), log_.begin() + kLogLinesKept / 2);
        log_.emplace_back(line);
    });
}

Session::~Session() {
    alive_ = false;
    Log::RemoveSink(logSink_);
    Sessions().erase(&e_);
}

Session* Session::Of(const Engine& e) {
    auto it = Sessions().find(&e);
    return it == Sessions().end() ? nullptr : it->second;
}

// The length test refuses a file named just ".json". The store also ends in an accepted way if it
// is a .json file, so SceneLoading has to leave it out itself.
bool Session::SnapshotFile(const std::string& name) {
    if (OwnFile(name) || IsTemporaryName(name) || name == DataFolder::kLockName) return false;
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
}

// rfind with position 0 is a starts-with test. "report-" and ".json" take 12 characters, so more
// than 12 means something stands between them. This is wider than the names Write makes:
// "report-old.json" counts as a report too.
bool Session::OwnFile(const std::string& name) {
    return name == "trapline.log" || (name.rfind("report-", 0) == 0 && name.size() > 12 &&
                                      name.compare(name.size() - 5, 5, ".json") == 0);
}

// Reports must not show up in a dump, or writing one would change the next dump of the same state.
Json Session::DumpWithoutOwnFiles(Engine& e) {
    Json d = Json::parse(DumpJson(e, false));
    Json& files = d["files"];
    for (auto it = files.begin(); it != files.end();) {
        if (OwnFile(it.key()))
            it = files.erase(it);
        else
            ++it;
    }
    return d;
}

// ReplayBundle puts this state back before it calls LoadSceneNow, so the snapshot has to be taken
// before the new scene changes any of it.
void Session::SceneLoading(const std::string& name) {
    scene_ = name;
    // Line subtracts this, so input is numbered from the load while the engine's frame count runs
    // on across scenes.
    loadFrame_ = e_.time().frameCount;
    dts_.clear();
    lines_.clear();
    log_.clear();
    Json files = Json::object();
    // The store's contents travel as "prefs" instead, and ReplayBundle likewise leaves the store
    // file alone when it empties the folder.
    const std::string store = e_.prefs().File().filename().string();
    for (const std::string& f : e_.data().List()) {
        if (f == store || !SnapshotFile(f)) continue;
        // Counts only files already accepted, so stray files do not use up the limit. CheckBundle
        // refuses a bundle with more, so stopping here keeps the report replayable.
        if (files.size() >= kMaxSnapshotFiles) {
            Log::Warn("problem report: more than " + std::to_string(kMaxSnapshotFiles) +
                       " data files; the rest are left out of its snapshot");
            break;
        }
        bool tooLong = false;
        // A file for which Read gives no text is left out without a log line, and the replay then
        // runs without that file.
        if (auto text = e_.data().Read(e_.data().Root() / f, kMaxSnapshotFileBytes, tooLong)) files[f] = std::move(*text);
    }
    const Vec2 g = e_.physics().gravity();
    start_ = {{"clock", ClockJson(e_.time())},
              {"random", e_.RandomState()},
              {"gravity", Json::array({g.x, g.y})},
              {"prefs", PrefsJson(e_.prefs())},
              {"files", files}};
    // Input held through the load carries on into the scene: the replay starts with it.
    const Input& in = e_.input();
    // A stick at rest needs no line, since (0, 0) is what a replay without one starts from.
    if (auto axis = in.heldJoystick(); axis && !(axis->x == 0 && axis->y == 0)) {
        ReplayLine l;
        l.kind = ReplayLine::Joystick;
        l.value = *axis;
        lines_.push_back(Replay::Format(l));
    }
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (in.GetKey(static_cast<Key>(k))) lines_.push_back(std::string("0 key ") + KeyName(static_cast<Key>(k)) + " down");
}

// The number is the index of the frame the input belongs to, counted from 0. With loadFrame_ at
// 100 and the engine's count at 103, a line for the coming frame gets 3 and one for the frame just
// run gets 2.
void Session::Line(const std::string& what, bool ranAlready) {
    lines_.push_back(std::to_string(e_.time().frameCount - loadFrame_ - (ranAlready ? 1 : 0)) + " " + what);
}

Json Session::Bundle(const std::string& version, const std::string& screenshotPng) const {
    Json dts = Json::array();
    // Joins neighbouring equal lengths: 0.25, 0.25, 0.5 becomes [[0.25, 2], [0.5, 1]]. Only
    // exactly equal floats are joined, so no length is altered. The inner loop always moves j past
    // i, so the outer one ends.
    for (size_t i = 0; i < dts_.size();) {
        size_t j = i;
        while (j < dts_.size() && dts_[j] == dts_[i]) ++j;
        dts.push_back(Json::array({dts_[i], j - i}));
        i = j;
    }
    std::string replay = "# input since the scene \"" + scene_ + "\" was loaded\n";
    for (const std::string& l : lines_) replay += l + "\n";
    Json b = {{"report", 1},
              {"version", version},
              {"scene", scene_},
              {"frames", static_cast<long>(dts_.size())},
              {"dts", dts},
              {"replay", replay},
              {"start", start_},
              {"log", log_},
              {"dump", DumpWithoutOwnFiles(e_)},
              {"screenshot", screenshotPng.empty() ? Json(nullptr) : Json(Base64(screenshotPng))}};
    return b;
}

// The lowest free number is used, so gaps are filled: with reports 001 and 003 present the next is
// 002. A higher number therefore does not mean a later report.
std::string Session::Write(const Json& bundle) const {
    DataFolder& data = e_.data();
    if (!data.Owned()) {
        Log::Warn(std::string("problem report not written: ") +
                   (data.Usable() ? "the game is already running on the data folder, which this copy does not save to"
                                  : "there is no usable data folder"));
        return "";
    }
    // The numbers taken, from the names alone: no earlier report is read.
    std::vector<bool> taken(kMostReports + 1, false);
    for (const std::string& f : data.List()) {
        // "report-NNN.json" is 15 characters long. sscanf returns 1 once the digits are read,
        // whatever follows them, so the length test is what keeps longer names out.
        int n = 0;
        if (f.size() == 15 && std::sscanf(f.c_str(), "report-%3d.json", &n) == 1 && n >= 1 && n <= kMostReports)
            taken[static_cast<size_t>(n)] = true;
    }
    for (int n = 1; n <= kMostReports; ++n) {
        if (taken[static_cast<size_t>(n)]) continue;
        char name[32];
        std::snprintf(name, sizeof name, "report-%03d.json", n);
        // Log lines and file texts may hold bytes that are not UTF-8. By default dump() throws on
        // them; the replace handler writes a substitution character instead, so the report still
        // gets written.
        std::string err = data.WriteNow(data.Root() / name, bundle.dump(1, ' ', false, Json::error_handler_t::replace));
        if (!err.empty()) {
            Log::Warn("problem report not written: " + err);
            return "";
        }
        return name;
    }
    Log::Warn("problem report not written: the data folder holds too many reports");
    return "";
}

namespace {

bool Finite(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }
bool InRange(const Json& j, double lo, double hi) { return Finite(j) && j.get<double>() >= lo && j.get<double>() <= hi; }
// Numbers stored as unsigned are compared as unsigned, because a huge one would turn negative as a
// long long: 18446744073709551615 would read as -1 and pass a range that includes it. hi must not
// be negative. A number stored as floating point, such as 1.0, is refused.
bool WholeInRange(const Json& j, long long lo, long long hi) {
    if (j.is_number_unsigned()) {
        const unsigned long long v = j.get<unsigned long long>();
        return v <= static_cast<unsigned long long>(hi) && (lo <= 0 || v >= static_cast<unsigned long long>(lo));
    }
    return j.is_number_integer() && j.get<long long>() >= lo && j.get<long long>() <= hi;
}

}  // namespace

// Only "report" and "scene" are required; the other members may be absent, and ReplayBundle then
// uses defaults. Passing means that types, ranges and sizes fit, not that the scene exists or the
// replay text parses: ReplayBundle tests those itself.
std::string CheckBundle(const Json& b) {
    if (!b.is_object()) return "the report is not a JSON object";
    auto member = [&](const char* name) -> const Json* {
        auto it = b.find(name);
        return it == b.end() ? nullptr : &*it;
    };
    const Json* report = member("report");
    if (!report || !WholeInRange(*report, 1, 1)) return "\"report\": not a problem report (must be 1)";
    const Json* scene = member("scene");
    if (!scene || !scene->is_string() || scene->get_ref<const std::string&>().size() > 256)
        return "\"scene\": must be the name of a scene";
    if (const Json* replay = member("replay");
        replay && (!replay->is_string() || replay->get_ref<const std::string&>().size() > Replay::kMaxBytes))
        return "\"replay\": must be replay text of at most " + std::to_string(Replay::kMaxBytes) + " bytes";
    if (const Json* dts = member("dts")) {
        if (!dts->is_array()) return "\"dts\": must be a list of [seconds, frames]";
        // The limit is tested after each addition, and a single entry is at most kMaxReportFrames,
        // so the sum stays below twice that and cannot overflow.
        long long total = 0;
        for (size_t i = 0; i < dts->size(); ++i) {
            const Json& run = (*dts)[i];
            const std::string where = "\"dts\" entry " + std::to_string(i);
            if (!run.is_array() || run.size() != 2) return where + ": must be [seconds, frames]";
            if (!InRange(run[0], 0, 1)) return where + ": the frame length must be seconds from 0 to 1";
            if (!WholeInRange(run[1], 1, Session::kMaxReportFrames)) return where + ": the frame count is out of range";
            total += run[1].get<long long>();
            if (total > Session::kMaxReportFrames)
                return "\"dts\": more than " + std::to_string(Session::kMaxReportFrames) + " frames";
        }
    }
    const Json* start = member("start");
    if (!start) return {};
    if (!start->is_object()) return "\"start\": must be an object";
    if (auto it = start->find("clock"); it != start->end()) {
        if (!it->is_object()) return "\"start.clock\": must be an object";
        struct Range {
            const char* name;
            double lo, hi;
        };
        static const Range ranges[] = {{"timeScale", 0, 100},     {"deltaTime", 0, 100},    {"unscaledDeltaTime", 0, 1},
                                       {"time", 0, 1e9},          {"unscaledTime", 0, 1e9}, {"fixedTime", 0, 1e9},
                                       {"accumulator", 0, 1}};
        // Absent members pass, as ReadClock has a default for each.
        for (const Range& r : ranges)
            if (auto m = it->find(r.name); m != it->end() && !InRange(*m, r.lo, r.hi))
                return std::string("\"start.clock.") + r.name + "\": must be a number from " + std::to_string(r.lo) +
                       " to " + std::to_string(r.hi);
        if (auto m = it->find("frameCount"); m != it->end() && !WholeInRange(*m, 0, 1000000000000LL))
            return "\"start.clock.frameCount\": must be a whole number from 0 to 10^12";
    }
    // Only type and length are tested here; whether the text is a usable state is decided by
    // SetRandomState during the replay.
    if (auto it = start->find("random"); it != start->end() && (!it->is_string() || it->get_ref<const std::string&>().size() > 20000))
        return "\"start.random\": must be the random generator's state";
    if (auto it = start->find("gravity"); it != start->end()) {
        if (!it->is_array() || it->size() != 2 || !InRange((*it)[0], -1000, 1000) || !InRange((*it)[1], -1000, 1000))
            return "\"start.gravity\": must be [x, y] with each from -1000 to 1000";
    }
    if (auto it = start->find("prefs"); it != start->end()) {
        if (!it->is_object()) return "\"start.prefs\": must be an object";
        // These are the two kinds of value the store can take back, so booleans, null and
        // fractions are refused.
        for (auto& [k, v] : it->items())
            if (!(v.is_string() || WholeInRange(v, INT32_MIN, INT32_MAX)))
                return "\"start.prefs." + k + "\": must be a whole number in int range or a string";
    }
    if (auto it = start->find("files"); it != start->end()) {
        if (!it->is_object()) return "\"start.files\": must be an object";
        if (it->size() > Session::kMaxSnapshotFiles)
            return "\"start.files\": more than " + std::to_string(Session::kMaxSnapshotFiles) + " files";
        // Each name is joined to the data folder's root on replay, so it has to be a plain file
        // name: "a/b.json" or ".." would point outside or below the folder.
        for (auto& [name, text] : it->items()) {
            if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                name == "." || name == ".." || name.find('\0') != std::string::npos)
                return "\"start.files\": bad file name \"" + name + "\"";
            if (!text.is_string() || text.get_ref<const std::string&>().size() > Session::kMaxSnapshotFileBytes)
                return "\"start.files." + name + "\": must be the file's text, at most " +
                       std::to_string(Session::kMaxSnapshotFileBytes) + " bytes";
        }
    }
    return {};
}

// All tests that need no change to the engine come first, so a bundle refused by them leaves the
// data folder and the store as they were. A failure after the folder is emptied leaves the engine
// partly restored.
bool ReplayBundle(Engine& e, const Json& bundle, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (std::string bad = CheckBundle(bundle); !bad.empty()) return fail(bad);
    const Json start = bundle.value("start", Json::object());
    const std::string scene = bundle.value("scene", std::string());
    if (!e.SceneExists(scene)) return fail("no scene named \"" + scene + "\"");
    std::string replayError;
    std::optional<Replay> replay = Replay::Parse(bundle.value("replay", std::string()), &replayError);
    if (!replay) return fail("bad replay: " + replayError);
    const Json runs = bundle.value("dts", Json::array());

    // The data folder and the store as they were at the load.
    for (const std::string& f : e.data().List())
        if (f != e.prefs().File().filename().string()) std::filesystem::remove(e.data().Root() / f);
    const Json files = start.value("files", Json::object());
    for (auto& [name, text] : files.items()) {
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == ".." ||
            !text.is_string())
            return fail("bad file name in the report: " + name);
        std::string err = WriteFileAtomic(e.data().Root() / name, text.get<std::string>());
        if (!err.empty()) return fail("cannot write " + name + ": " + err);
    }
    // Clears first, so that a preference absent from the bundle does not survive from before.
    e.prefs().DeleteAll();
    const Json prefs = start.value("prefs", Json::object());
    for (auto& [k, v] : prefs.items()) {
        if (v.is_number_integer())
            e.prefs().SetInt(k, v.get<int>());
        else if (v.is_string())
            e.prefs().SetString(k, v.get<std::string>());
    }
    const Json clock = start.value("clock", Json::object());
    // Clock, random state and gravity go in before the scene loads, the point at which
    // SceneLoading recorded them, so code run by the load sees the same values. Without "random"
    // or "gravity" the engine keeps what it has.
    ReadClock(clock, e.time());
    if (start.contains("random") && !e.SetRandomState(start["random"].get<std::string>()))
        return fail("bad random state");
    const Json g = start.value("gravity", Json::array());
    if (g.size() == 2) e.physics().SetGravity({g[0].get<float>(), g[1].get<float>()});

    try {
        e.LoadSceneNow(scene);
    } catch (const std::exception& ex) {
        return fail(std::string("cannot load the scene: ") + ex.what());
    }
    // f runs on across the entries, matching the numbers Line gave. With [[0.25, 2], [0.5, 1]],
    // frames 0 and 1 last 0.25 and frame 2 lasts 0.5. Apply comes before Frame because a line
    // belongs to the frame about to run.
    long f = 0;
    for (const Json& run : runs) {
        const float dt = run[0].get<float>();
        for (long n = run[1].get<long>(); n > 0; --n, ++f) {
            replay->Apply(e, f);
            e.Frame(dt);
        }
    }
    return true;
}

std::string Base64(const std::string& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes, rounded up: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts stop bytes above 127 from being sign-extended over their neighbours. "Man"
        // gives the six-bit values 19, 22, 5, 46, so "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left, and the missing ones count as zero bits. "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace engine
