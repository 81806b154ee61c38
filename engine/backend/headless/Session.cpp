/*
 * Records what is needed to play a run again from its last scene load, and plays such a record
 * back. At each load a Session drops what it had and takes a snapshot of the clock, random state,
 * gravity, preferences and data files; after that it gathers frame lengths, input lines and log
 * lines. Bundle packs these with a dump of the present state, and Write stores the result in the
 * data folder. ReplayBundle puts the snapshot back, loads the scene and runs the same frames with
 * the same input, so whatever one side saves the other has to restore.
 */
#include "engine/backend/headless/Session.h"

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
constexpr int kMostReports = 999;

// Maps each engine to its session, so code that holds only the engine, such as Replay::Apply, can
// reach the recorder through Session::Of.
std::map<const Engine*, Session*>& Sessions() {
    static std::map<const Engine*, Session*> all;
    return all;
}

// The JSON type carries the stored type: ReplayBundle calls SetInt for integers and SetString for
// strings, so the two must not be mixed here.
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

Json ClockJson(const Time& t) {
    return {{"timeScale", t.timeScale},     {"deltaTime", t.deltaTime},   {"unscaledDeltaTime", t.unscaledDeltaTime},
            {"time", t.time},               {"unscaledTime", t.unscaledTime}, {"fixedTime", t.fixedTime},
            {"frameCount", t.frameCount},   {"accumulator", t.accumulator}};
}

// Reads the keys ClockJson writes; a field added to one has to be added to the other. A missing
// key falls back to a clock at zero, but with timeScale 1, so that time still runs.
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

Session::Session(Engine& e) : e_(e) {
    Sessions()[&e] = this;
    e.AddSceneLoadHook([this](const std::string& name) {
        if (alive_) SceneLoading(name);
    });
    // The frame's length, once its input is in (a load at the end of a frame counts from the next).
    e.AddPhaseHook(Engine::Phase::BeforeStart, [this] {
        // Stores the unscaled length, because that is what ReplayBundle passes back to Frame; the
        // time scale is applied again during the replay.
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
    // The sink holds a pointer to this session, while Log is shared by the whole process, so it
    // has to be taken out before the session is gone.
    Log::RemoveSink(logSink_);
    Sessions().erase(&e_);
}

Session* Session::Of(const Engine& e) {
    auto it = Sessions().find(&e);
    return it == Sessions().end() ? nullptr : it->second;
}

// "report-" and ".json" make up 12 characters, so a longer name has at least one character between
// them: "report-001.json" matches and "report-.json" does not.
bool Session::OwnFile(const std::string& name) {
    return name == "trapline.log" || (name.rfind("report-", 0) == 0 && name.size() > 12 &&
                                      name.compare(name.size() - 5, 5, ".json") == 0);
}

// Leaves out the log and earlier reports, which would differ between the recorded run and its
// replay. Parsing DumpJson's text, rather than building the JSON directly, gives both sides of the
// comparison values that have been through text.
Json Session::DumpWithoutOwnFiles(Engine& e) {
    Json d = Json::parse(DumpJson(e));
    Json& files = d["files"];
    for (auto it = files.begin(); it != files.end();) {
        if (OwnFile(it.key()))
            it = files.erase(it);
        else
            ++it;
    }
    return d;
}

// Starts the record afresh, so a report covers only the time since the latest load. loadFrame_
// becomes the zero point for the frame numbers Line writes.
void Session::SceneLoading(const std::string& name) {
    scene_ = name;
    loadFrame_ = e_.time().frameCount;
    dts_.clear();
    lines_.clear();
    log_.clear();
    Json files = Json::object();
    for (const std::string& f : e_.data().List()) {
        if (f == e_.prefs().File().filename().string() || OwnFile(f)) continue;
        if (auto text = ReadWholeFile(e_.data().Root() / f)) files[f] = *text;
    }
    const Vec2 g = e_.physics().gravity();
    // The state the scene starts from. ReplayBundle reads these same keys, and restores them
    // before it loads the scene.
    start_ = {{"clock", ClockJson(e_.time())},
              {"random", e_.RandomState()},
              {"gravity", Json::array({g.x, g.y})},
              {"prefs", PrefsJson(e_.prefs())},
              {"files", files}};
    // Input held through the load carries on into the scene: the replay starts with it.
    const Input& in = e_.input();
    // l.frame is still 0, so Format gives "0 joystick X Y", due in the first replayed frame. A
    // centred stick is the same as none and is not written.
    if (auto axis = in.heldJoystick(); axis && !(axis->x == 0 && axis->y == 0)) {
        ReplayLine l;
        l.kind = ReplayLine::Joystick;
        l.value = *axis;
        lines_.push_back(Replay::Format(l));
    }
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (in.GetKey(static_cast<Key>(k))) lines_.push_back(std::string("0 key ") + KeyName(static_cast<Key>(k)) + " down");
}

// Turns the engine's frame count into a frame of the replay: with the load at 100 and the count
// now 105, the line gets frame 5. ranAlready takes one off, giving 4, for input that belongs to
// the frame already counted.
void Session::Line(const std::string& what, bool ranAlready) {
    lines_.push_back(std::to_string(e_.time().frameCount - loadFrame_ - (ranAlready ? 1 : 0)) + " " + what);
}

Json Session::Bundle(const std::string& version, const std::string& screenshotPng) const {
    Json dts = Json::array();
    // Packs equal neighbouring frame lengths into pairs of length and count: 0.5, 0.5, 0.25
    // becomes [[0.5, 2], [0.25, 1]]. Only exactly equal values are joined, so no length is
    // rounded.
    for (size_t i = 0; i < dts_.size();) {
        size_t j = i;
        while (j < dts_.size() && dts_[j] == dts_[i]) ++j;
        dts.push_back(Json::array({dts_[i], j - i}));
        i = j;
    }
    // Starts with '#', so Replay::Parse skips this line as a comment.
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

// Takes the lowest free number from report-001.json up to report-999.json and leaves existing
// reports alone. Returns the bare file name, or an empty string after logging the reason.
std::string Session::Write(const Json& bundle) const {
    for (int n = 1; n <= kMostReports; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "report-%03d.json", n);
        const std::filesystem::path path = e_.data().Root() / name;
        if (std::filesystem::exists(path)) continue;
        std::string err = WriteFileAtomic(path, bundle.dump(1, ' ', false, Json::error_handler_t::replace));
        if (!err.empty()) {
            Log::Write("problem report not written: " + err);
            return "";
        }
        return name;
    }
    Log::Write("problem report not written: the data folder holds too many reports");
    return "";
}

// Works in two stages. The scene, replay text and frame lengths are checked first, so a report
// that fails there leaves the data folder as it was; after that the folder and the preferences are
// replaced. A failure in the second stage leaves them partly restored.
bool ReplayBundle(Engine& e, const Json& bundle, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!bundle.is_object() || bundle.value("report", 0) != 1) return fail("not a problem report");
    const Json start = bundle.value("start", Json::object());
    const std::string scene = bundle.value("scene", std::string());
    if (!e.SceneExists(scene)) return fail("no scene named \"" + scene + "\"");
    std::string replayError;
    std::optional<Replay> replay = Replay::Parse(bundle.value("replay", std::string()), &replayError);
    if (!replay) return fail("bad replay: " + replayError);
    std::vector<float> dts;
    const Json runs = bundle.value("dts", Json::array());
    for (const Json& run : runs) {
        if (!run.is_array() || run.size() != 2) return fail("bad frame lengths");
        // Undoes the packing done in Bundle: [0.5, 2] adds two frames of 0.5.
        dts.insert(dts.end(), run[1].get<size_t>(), run[0].get<float>());
    }

    // The data folder and the store as they were at the load.
    for (const std::string& f : e.data().List())
        if (f != e.prefs().File().filename().string()) std::filesystem::remove(e.data().Root() / f);
    const Json files = start.value("files", Json::object());
    for (auto& [name, text] : files.items()) {
        // Names have to be plain file names, without any folder part, since they are joined to the
        // data folder's path.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == ".." ||
            !text.is_string())
            return fail("bad file name in the report: " + name);
        std::string err = WriteFileAtomic(e.data().Root() / name, text.get<std::string>());
        if (!err.empty()) return fail("cannot write " + name + ": " + err);
    }
    // Cleared first so that keys the report does not have cannot linger from an earlier run.
    // Values that are neither integers nor strings are passed over.
    e.prefs().DeleteAll();
    const Json prefs = start.value("prefs", Json::object());
    for (auto& [k, v] : prefs.items()) {
        if (v.is_number_integer())
            e.prefs().SetInt(k, v.get<int>());
        else if (v.is_string())
            e.prefs().SetString(k, v.get<std::string>());
    }
    const Json clock = start.value("clock", Json::object());
    // Clock, random state and gravity are set before the scene loads, because the recording took
    // them at that point and code that runs during the load may use them.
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
    for (size_t f = 0; f < dts.size(); ++f) {
        // f counts from the load, as the numbers written by Session::Line do, so each input lands
        // in the frame it was recorded for.
        replay->Apply(e, static_cast<long>(f));
        e.Frame(dts[f]);
    }
    return true;
}

// Writes every 3 bytes as 4 characters of 6 bits each and pads the last group with '=': "Man"
// gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==". Empty input gives empty text.
std::string Base64(const std::string& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes. The
    // cast to unsigned char keeps bytes above 127 from being sign-extended into the bits of their
    // neighbours.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        // With two bytes left the third character carries the last 4 bits of the second byte; with
        // one byte left it is padding.
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace engine
