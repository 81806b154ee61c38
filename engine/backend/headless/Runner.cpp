/*
 * Reads the command line into RunOptions and runs the game without a window, either for a number
 * of fixed steps or to replay a problem report and compare the outcome. ParseOptions checks each
 * value first and the combination of options last. RunHeadless then checks the output paths, sets
 * the log, and hands over to RunBundle or builds an Engine, loads the scene and steps it, applying
 * the replay ahead of each frame. Failures are told on the error stream and returned as exit
 * codes: 2 when the run could not be done or its output not written, with 1 and 3 added for
 * reports.
 */
#include "engine/backend/headless/Runner.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <unistd.h>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/headless/Session.h"
#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/JsonLimits.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"

namespace engine {

// Written by hand, separately from ParseOptions and kModeOptions, so a new or changed option has
// to be entered in all three.
std::string UsageText() {
    return "usage: trapline [--scene NAME] [--frames N] [--seed N] [--data-dir DIR] [--replay FILE]\n"
           "                [--replay-rate HZ] [--log FILE] [--verbose]\n"
           "                [--record FILE] [--screenshot FILE] [--fullscreen] [--size WxH]\n"
           "       trapline --headless [--scene NAME] [--frames N] [--dt SECONDS] [--seed N]\n"
           "                [--data-dir DIR] [--replay FILE] [--replay-rate HZ] [--log FILE] [--verbose]\n"
           "                [--dump FILE] [--bundle FILE] [--counts FILE] [--count-every N]\n"
           "       trapline --overview SCENE FILE.png   the whole world of SCENE in one picture\n"
           "                [--frames N] [--dt SECONDS] [--seed N] [--data-dir DIR] [--log FILE] [--verbose]\n"
           "The terminal shows warnings and errors; the log lines go to --log FILE, or in the window to\n"
           "trapline.log in the data folder. --verbose shows them on the terminal as well.\n";
}

namespace {

// The modes an option applies to; anything else is refused.
enum Mode : unsigned { kWindow = 1, kHeadless = 2, kOverview = 4 };

// modes is a set of Mode bits joined with |, so one row can allow several modes.
struct ModeRow {
    const char* option;
    unsigned modes;
};

// An option without a row here is accepted in every mode, as --frames, --seed, --data-dir, --log
// and --verbose are. A new option meant for some modes only needs a row, or WrongModeOption lets
// it pass.
constexpr ModeRow kModeOptions[] = {
    {"--scene", kWindow | kHeadless},        {"--replay", kWindow | kHeadless},
    {"--replay-rate", kWindow | kHeadless},  {"--dt", kHeadless | kOverview},
    {"--dump", kHeadless},                   {"--bundle", kHeadless},
    {"--counts", kHeadless},                 {"--count-every", kHeadless},
    {"--record", kWindow},                   {"--screenshot", kWindow},
    {"--fullscreen", kWindow},               {"--size", kWindow},
};

// Joins the names of the bits that are set: kHeadless | kOverview gives "the headless runner
// (--headless) and --overview".
std::string ModeNames(unsigned modes) {
    std::string names;
    const std::pair<unsigned, const char*> all[] = {
        {kWindow, "the window"}, {kHeadless, "the headless runner (--headless)"}, {kOverview, "--overview"}};
    for (const auto& [mode, name] : all) {
        if (!(modes & mode)) continue;
        if (!names.empty()) names += " and ";
        names += name;
    }
    return names;
}

// Empty when every option given applies to the mode; else why the first that does not is refused.
std::string WrongModeOption(const std::vector<std::string>& given, unsigned mode) {
    // mode is a single bit here, unlike the sets in the table. For --dt in the window the result
    // reads "--dt is an option of the headless runner (--headless) and --overview: the window does
    // not take it".
    const char* modeName = mode == kOverview ? "--overview" : mode == kHeadless ? "--headless" : "the window";
    for (const std::string& a : given)
        for (const ModeRow& row : kModeOptions)
            if (a == row.option && !(row.modes & mode))
                return a + " is an option of " + ModeNames(row.modes) + ": " + modeName + " does not take it";
    return {};
}

}  // namespace

// Expects the arguments without the program name, since the first entry is already read as an
// option. An option given twice keeps its last value. On failure nothing of the partly filled
// options is returned, just the message in error.
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    RunOptions o;
    bool framesSet = false;
    std::vector<std::string> given;  // the options, without their values
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index past the value, so the next round starts at the following
        // option. The reference a was bound before that and still names the option in later
        // messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Noted now and judged after the loop, because the mode may be set by an option that comes
        // later.
        given.push_back(a);
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--overview") {
            // Two more arguments must follow: with five arguments and i at 3, i + 2 is 5 and the
            // picture file is missing.
            if (i + 2 >= args.size() || args[i + 1].empty() || args[i + 2].empty())
                return fail("--overview needs a scene and a picture file: --overview SCENE FILE.png");
            o.overviewScene = args[++i];
            o.overviewFile = args[++i];
            // The length test comes first because substr would throw on a name shorter than four
            // characters. The comparison is exact, so ".PNG" is refused.
            if (o.overviewFile.size() < 4 || o.overviewFile.substr(o.overviewFile.size() - 4) != ".png")
                return fail("--overview writes a PNG: give a file name that ends in .png");
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--scene" || a == "--data-dir" || a == "--replay" || a == "--log" || a == "--dump" ||
                   a == "--record" || a == "--screenshot" || a == "--frames" || a == "--dt" || a == "--seed" ||
                   a == "--size" || a == "--bundle" || a == "--counts" || a == "--count-every" || a == "--replay-rate") {
            // Empty values are refused, which lets later code read an empty file option as one
            // that was not given.
            if (!value(v) || v.empty()) return fail("option " + a + " needs a value");
            if (a == "--scene") o.scene = v;
            if (a == "--data-dir") o.dataDir = v;
            if (a == "--replay") o.replay = v;
            if (a == "--log") o.log = v;
            if (a == "--dump") o.dump = v;
            if (a == "--record") o.record = v;
            if (a == "--screenshot") o.screenshot = v;
            if (a == "--bundle") o.bundle = v;
            if (a == "--counts") o.counts = v;
            if (a == "--count-every") {
                auto r = std::from_chars(v.data(), v.data() + v.size(), o.countEvery);
                // The pointer test refuses trailing text such as "10x". A count of 0 must not get
                // through, because RunHeadless divides by it.
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.countEvery < 1)
                    return fail("--count-every takes a whole number of frames above 0, not \"" + v + "\"");
            }
            if (a == "--frames") {
                auto r = std::from_chars(v.data(), v.data() + v.size(), o.frames);
                // Zero is allowed: a headless run then loads the scene and can write its dump
                // without stepping a frame.
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.frames < 0)
                    return fail("--frames takes a whole number of frames, not \"" + v + "\"");
                framesSet = true;
            }
            if (a == "--dt") {
                auto r = std::from_chars(v.data(), v.data() + v.size(), o.dt);
                // Written as !(dt > 0) so that "nan", which from_chars reads, is refused too;
                // "inf" fails the upper limit. Exactly 1 is accepted.
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(o.dt > 0) || o.dt > 1)
                    return fail("--dt takes seconds between 0 and 1, not \"" + v + "\"");
            }
            if (a == "--replay-rate") {
                auto r = std::from_chars(v.data(), v.data() + v.size(), o.replayRate);
                // Accepted rates start at 1, so the later tests for a rate above 0 tell whether
                // the option was given.
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !(o.replayRate >= 1) || o.replayRate > 1000)
                    return fail("--replay-rate takes frames a second between 1 and 1000, not \"" + v + "\"");
            }
            if (a == "--seed") {
                auto r = std::from_chars(v.data(), v.data() + v.size(), o.seed);
                if (r.ec != std::errc() || r.ptr != v.data() + v.size())
                    return fail("--seed takes a whole number, not \"" + v + "\"");
            }
            if (a == "--size") {
                int w = 0, h = 0;
                const char* begin = v.data();
                const char* end = v.data() + v.size();
                auto rw = std::from_chars(begin, end, w);
                // The end test must come before the character is read, or "960" alone would read
                // past its last digit. For "960x540" the first number stops at the x, and the
                // second must reach the end of the text.
                bool ok = rw.ec == std::errc() && rw.ptr != end && *rw.ptr == 'x';
                if (ok) {
                    auto rh = std::from_chars(rw.ptr + 1, end, h);
                    ok = rh.ec == std::errc() && rh.ptr == end;
                }
                // Both sides are checked before either is stored; the smallest size is 160x90 and
                // the largest 8192x8192.
                if (!ok || w < 160 || h < 90 || w > 8192 || h > 8192)
                    return fail("--size takes WIDTHxHEIGHT, e.g. 960x540, not \"" + v + "\"");
                o.width = w;
                o.height = h;
            }
        } else {
            return fail("unknown option \"" + a + "\"");
        }
    }
    // --overview wins when --headless is given as well; the mode does not depend on the order of
    // the arguments.
    const unsigned mode = !o.overviewFile.empty() ? kOverview : o.headless ? kHeadless : kWindow;
    if (std::string wrong = WrongModeOption(given, mode); !wrong.empty()) return fail(wrong);
    if (!o.bundle.empty() && !o.dataDir.empty())
        return fail("--bundle replays a report in a temporary folder of its own: leave out --data-dir");
    // An explicit --frames is kept, even 0. Without it a headless run gets an end of its own, here
    // 600 frames.
    if (o.headless && !framesSet) o.frames = 600;
    if (o.replayRate > 0 && o.replay.empty()) return fail("--replay-rate goes with --replay FILE");
    return o;
}

namespace {
Json V3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Describes one object as it stands after the last frame. The keys for bounds, trigger, sprite and
// velocity appear only when the object has the component they come from.
Json ObjectJson(GameObject* o) {
    Json j;
    j["path"] = o->Path();
    j["name"] = o->name;
    j["tag"] = o->tag;
    j["active"] = o->activeSelf();
    j["activeInHierarchy"] = o->activeInHierarchy();
    j["position"] = V3(o->transform().position());
    j["scale"] = V3(o->transform().localScale());
    Json comps = Json::array();
    for (auto& c : o->components())
        if (c->alive()) comps.push_back(c->TypeName().empty() ? "?" : c->TypeName());
    j["components"] = comps;
    auto colliders = o->GetComponents<Collider2D>();
    if (!colliders.empty()) {
        bool any = false, trigger = false;
        Vec2 mn, mx;
        for (Collider2D* c : colliders) {
            // Taken before the bounds are asked for, so a collider that has no bounds still counts
            // as a trigger.
            trigger = trigger || c->isTrigger;
            Vec2 a, b;
            if (!c->Bounds(a, b)) continue;
            // The first box is taken over as it is; merging it with the unset corners could
            // stretch the result to a point no collider covers. Boxes (0,0)-(1,1) and (3,-1)-(4,2)
            // then join to [0, -1, 4, 2].
            if (!any) {
                mn = a;
                mx = b;
                any = true;
            } else {
                mn = {std::min(mn.x, a.x), std::min(mn.y, a.y)};
                mx = {std::max(mx.x, b.x), std::max(mx.y, b.y)};
            }
        }
        // Null tells an object whose colliders gave no bounds from one without colliders, which
        // has no such key.
        j["bounds"] = any ? Json::array({mn.x, mn.y, mx.x, mx.y}) : Json(nullptr);
        j["trigger"] = trigger;
    }
    if (auto* look = o->GetComponent<SpriteRenderer>()) j["sprite"] = look->sprite.name;
    if (auto* rb = o->GetComponent<Rigidbody2D>()) {
        Vec2 v = rb->velocity();
        j["velocity"] = Json::array({v.x, v.y});
    }
    if (auto* sr = o->GetComponent<SpriteRenderer>()) j["sprite"] = sr->sprite.name;
    return j;
}
}  // namespace

// Collects time, scene, preferences, data files and objects into one JSON text. With ownFiles
// false, the files are limited to those that Session::SnapshotFile accepts.
std::string DumpJson(Engine& e, bool ownFiles) {
    Json d;
    d["frame"] = e.time().frameCount;
    d["time"] = e.time().time;
    d["scene"] = e.SceneName();
    d["timeScale"] = e.time().timeScale;
    Json prefs = Json::object();
    for (auto& [k, v] : e.prefs().All()) {
        if (std::holds_alternative<int>(v))
            prefs[k] = std::get<int>(v);
        else
            prefs[k] = std::get<std::string>(v);
    }
    d["prefs"] = prefs;
    Json files = Json::object();
    for (const std::string& f : e.data().List()) {
        // The preferences file is skipped because its values already stand under "prefs".
        if (f == e.prefs().File().filename().string() || (!ownFiles && !Session::SnapshotFile(f))) continue;
        bool tooLong = false;
        auto text = ReadWholeFile(e.data().Root() / f, kMaxDumpFileBytes, tooLong);
        // A file that cannot be read or is longer than kMaxDumpFileBytes is left out without a
        // message.
        if (text) files[f] = std::move(*text);
    }
    d["files"] = files;
    Json objs = Json::array();
    e.ForEachObject([&](GameObject* o) { objs.push_back(ObjectJson(o)); });
    d["objects"] = objs;
    // File contents and names may hold bytes that are not valid UTF-8. The replace handler writes
    // a substitute character for them, where the default one would throw and lose the whole dump.
    return d.dump(1, ' ', false, Json::error_handler_t::replace);
}

// Returns the reason a file could not be written, or empty when none is found. It looks at the
// folder and creates nothing, so the write itself can still fail and its callers test that again.
std::string OutputProblem(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(file);
    if (fs::is_directory(path, ec)) return "is a folder";
    // A bare name such as "dump.json" has no parent path; it is checked against the current
    // folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK) != 0) return "the folder " + folder.string() + " is not writable";
    return {};
}

// Reports the first problem in the order of the table. --log is not in it: RunHeadless finds out
// by opening that file.
std::string OutputOptionProblem(const RunOptions& o) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--dump", &o.dump}, {"--counts", &o.counts}, {"--record", &o.record}, {"--screenshot", &o.screenshot}};
    for (const auto& [option, file] : outputs) {
        if (file->empty()) continue;
        std::string why = OutputProblem(*file);
        if (!why.empty()) return std::string(option) + " " + *file + ": " + why;
    }
    return {};
}

// headless is passed in and not read from the options, so the caller decides which kind of engine
// it gets.
EngineConfig ConfigFor(const RunOptions& o, bool headless) {
    EngineConfig cfg;
    cfg.dataDir = o.dataDir;
    cfg.exeDir = o.exeDir;
    cfg.seed = o.seed;
    cfg.headless = headless;
    return cfg;
}

// True with replay left empty means none was asked for; false means it could not be loaded and the
// message is already printed. The retiming happens here, before any line is applied, and for the
// step the run will use.
bool LoadReplayOption(const RunOptions& o, std::optional<Replay>& replay) {
    if (o.replay.empty()) return true;
    std::string err;
    replay = Replay::Load(o.replay, &err);
    if (!replay) std::cerr << "bad replay: " << err << "\n";
    if (replay && o.replayRate > 0) replay->PlaceByTime(o.replayRate, o.dt);
    return replay.has_value();
}

// Separate from LoadReplayOption because it takes a built engine to know the scenes. A misspelt
// "then" scene would otherwise never start its part, and its lines would silently not run.
bool ReplayScenesKnown(const Engine& e, const RunOptions& o, const std::optional<Replay>& replay) {
    if (!replay) return true;
    const std::string unknown = replay->UnknownScene([&](const std::string& s) { return e.SceneExists(s); });
    if (!unknown.empty()) std::cerr << "bad replay: " << o.replay << ": " << unknown << "\n";
    return unknown.empty();
}

namespace {

// The temporary folder a report replays in: made new (never one that is there already) and
// removed with everything in it however the replay ends.
class TempDataFolder {
public:
    // mkdtemp makes the folder and writes its final name over the X's in the string, so the
    // pattern is a local copy that can be changed. If it fails, path_ stays empty, which is how
    // RunBundle learns of it.
    TempDataFolder() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "trapline-report-XXXXXX").string();
        if (ec) pattern = "/tmp/trapline-report-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDataFolder() {
        // The error code form is used because an exception leaving a destructor would end the
        // program.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the first owner still uses it.
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// --bundle: replays a problem report and compares the dump it arrives at with the report's.
int RunBundle(const RunOptions& o) {
    // Returns 0 when the dumps match, 3 when they differ, 1 when the --dump file could not be
    // written, and 2 when the replay could not be carried out.
    bool tooLong = false;
    std::optional<std::string> text = ReadWholeFile(o.bundle, kMaxReportBytes, tooLong);
    if (!text) {
        std::cerr << "cannot read the report " << o.bundle
                  << (tooLong ? ": longer than " + std::to_string(kMaxReportBytes) + " bytes" : std::string()) << "\n";
        return 2;
    }
    std::string why;
    std::optional<Json> bundle = ParseJsonWithin(*text, &why);
    // The parsed document stands on its own, so the text, which may be large, is freed before the
    // replay starts.
    text.reset();
    if (!bundle) {
        std::cerr << "cannot read the report " << o.bundle << ": " << why << "\n";
        return 2;
    }
    if (std::string bad = CheckBundle(*bundle); !bad.empty()) {
        std::cerr << "cannot replay the report " << o.bundle << ": " << bad << "\n";
        return 2;
    }
    // Declared outside the try block that holds the engine, so the engine is gone before its data
    // folder is removed.
    TempDataFolder temp;
    if (temp.Path().empty()) {
        std::cerr << "cannot make a temporary folder to replay the report in\n";
        return 2;
    }
    // A copy, because the data folder has to point into the temporary one. ParseOptions has
    // refused --data-dir together with --bundle, so no choice of the user is overwritten.
    RunOptions run = o;
    run.dataDir = temp.Path().string();
    int code = 0;
    try {
        Engine engine(ConfigFor(run, true));
        std::string err;
        if (!ReplayBundle(engine, *bundle, &err)) {
            std::cerr << "cannot replay the report: " << err << "\n";
            return 2;
        }
        // The dump for the comparison is taken before --dump is written, and a failed write does
        // not stop the comparison.
        const Json dump = Session::DumpWithoutOwnFiles(engine);
        if (!o.dump.empty()) {
            std::string werr = WriteFileAtomic(o.dump, DumpJson(engine));
            if (!werr.empty()) {
                std::cerr << "cannot write the dump " << o.dump << ": " << werr << "\n";
                code = 1;
            }
        }
        // A report without a "dump" entry compares as null and so counts as different.
        if (dump == bundle->value("dump", Json())) {
            std::cout << "trapline: the report replays to the same dump\n";
        } else {
            std::cout << "trapline: the report replays to a different dump\n";
            // A failed write keeps its code 1 even when the dumps differ as well; the difference
            // is then told by the printed line alone.
            if (code == 0) code = 3;
        }
    } catch (const std::exception& ex) {
        std::cerr << "cannot replay the report: " << ex.what() << "\n";
        return 2;
    }
    return code;
}

}  // namespace

int RunHeadless(const RunOptions& o) {
    // Done before the engine is built, so a mistyped output path ends the run at once and not
    // after its last frame.
    if (std::string bad = OutputOptionProblem(o); !bad.empty()) {
        std::cerr << "cannot write " << bad << "\n";
        return 2;
    }
    if (!o.log.empty() && !Log::SetFile(o.log)) {
        std::cerr << "cannot write the log file " << o.log << "\n";
        return 2;
    }
    if (!o.bundle.empty()) {
        const int code = RunBundle(o);
        Log::SetFile({});
        return code;
    }
    std::optional<Replay> replay;
    if (!LoadReplayOption(o, replay)) return 2;
    // Built before the scene names are checked, because the engine is what knows them.
    Engine engine(ConfigFor(o, true));
    if (!ReplayScenesKnown(engine, o, replay)) return 2;
    // A report asked for in a headless run is written too (without a screenshot).
    Session session(engine);
    // The writer holds session by reference, so session has to live for as long as frames can ask
    // for a report.
    engine.SetReportWriter([&] { return session.Write(session.Bundle(TRAPLINE_VERSION)); });
    if (!engine.SceneExists(o.scene)) {
        std::cerr << "no scene named \"" << o.scene << "\"; known scenes:";
        for (auto& s : engine.KnownScenes()) std::cerr << " " << s;
        std::cerr << "\n";
        return 2;
    }
    try {
        engine.LoadSceneNow(o.scene);
    } catch (const std::exception& ex) {
        std::cerr << "cannot load scene " << o.scene << ": " << ex.what() << "\n";
        return 2;
    }
    std::ofstream counts;
    if (!o.counts.empty()) {
        // Opened and emptied before the first frame, so a file left by an earlier run does not mix
        // with this one.
        counts.open(o.counts, std::ios::trunc);
        if (!counts) {
            std::cerr << "cannot write --counts " << o.counts << "\n";
            return 2;
        }
    }
    // Writes one line of frame, object count and scene, such as "100 42 LevelOne". The flush puts
    // each line in the file at once, so the counts so far survive a run that breaks off.
    auto count = [&](long frame) {
        long n = 0;
        engine.ForEachObject([&](GameObject*) { ++n; });
        counts << frame << ' ' << n << ' ' << engine.SceneName() << '\n' << std::flush;
    };
    long f = 0;
    for (; f < o.frames && !engine.QuitRequested(); ++f) {
        // The input goes in before the frame that should see it: lines at frame 0 act on the very
        // first step.
        if (replay) replay->Apply(engine, f);
        engine.Frame(o.dt);
        // f counts from 0 while the counts name frames completed, hence f + 1.
        if (counts.is_open() && (f + 1) % o.countEvery == 0) count(f + 1);
    }
    // Adds the last frame when the interval did not land on it: 250 frames counted every 100 give
    // lines at 100, 200 and 250, while 200 frames get no second line for 200. It also covers a run
    // that quit early.
    if (counts.is_open() && f % o.countEvery != 0) count(f);
    if (!o.dump.empty()) {
        std::string err = WriteFileAtomic(o.dump, DumpJson(engine));
        if (!err.empty()) {
            std::cerr << "cannot write the dump " << o.dump << ": " << err << "\n";
            return 2;
        }
    }
    // Preferences changed during the run are flushed once the dump is written.
    engine.prefs().Flush();
    Log::SetFile({});
    return 0;
}

}  // namespace engine
