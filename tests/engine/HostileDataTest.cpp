// Saves and runs that meet hostile files, devices, reports and a second copy of the game: the
// progress survives, nothing hangs or blows up, and each refusal names what was wrong.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/headless/Session.h"
#include "engine/core/Loader.h"
#include "engine/data/JsonLimits.h"
#include "engine/data/Preferences.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

struct RunResult {
    int code = -1;
    std::string output;
};

RunResult RunTrapline(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string("\"") + TRAPLINE_BINARY + "\" " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const fs::path& p) { return "\"" + p.string() + "\""; }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const auto& l : lines) n += Has(l, part);
    return n;
}

// Another copy of the game holding the data folder: a child process that takes the folder's
// lock the way the game does and keeps it until Release().
class OtherCopy {
public:
    explicit OtherCopy(const fs::path& folder) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open((folder / engine::DataFolder::kLockName).c_str(), O_RDWR | O_CREAT, 0666);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char ok = 'n';
        (void)!::read(ready[0], &ok, 1);
        locked_ = ok == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherCopy() { Release(); }
    bool locked() const { return locked_; }
    void Release() {
        if (pid_ <= 0) return;
        (void)!::write(release_[1], "x", 1);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        ::close(release_[0]);
        ::close(release_[1]);
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};

class HostileDataTest : public enginetest::EngineTest {
protected:
    fs::path Data() const { return dir_.Path() / "data"; }
    std::string StoreText(int level, int deaths) {
        return "{\"ints\":{\"die_num\":" + std::to_string(deaths) + ",\"level_max_num\":" + std::to_string(level) +
               "},\"strings\":{\"level_lock\":\"0#1#1#1#1#1\"}}";
    }
    datatest::QuietLog quiet_;
};

// A second copy on a folder another owns: it says so, reads the progress but writes nothing
// (no store, no report), and takes the folder over at its next scene load once the other has
// stopped, carrying on from what that one left.
TEST_F(HostileDataTest, ASecondCopyOfTheGameNeverWritesOverTheFirst) {
    engine_.reset();
    fs::create_directories(Data());
    datatest::WriteText(Data() / "preferences.store", StoreText(3, 5));
    OtherCopy other(Data());
    ASSERT_TRUE(other.locked());
    engine::LogCapture log;
    NewEngine();
    EXPECT_TRUE(E().data().OwnedElsewhere());
    EXPECT_EQ(Count(log.Lines(), "already running on the data folder"), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(E().prefs().GetInt("level_max_num"), 3);

    E().prefs().SetInt("die_num", 6);
    E().prefs().DeleteKey("level_lock");
    EXPECT_FALSE(E().prefs().Flush());
    engine::Session session(E());
    EXPECT_EQ(session.Write(session.Bundle("test")), "");
    E().data().Flush();
    // The other copy moves on meanwhile.
    datatest::WriteText(Data() / "preferences.store", StoreText(4, 9));
    EXPECT_EQ(datatest::ReadText(Data() / "preferences.store"), StoreText(4, 9));

    other.Release();
    E().LoadSceneNow("Demo");
    EXPECT_TRUE(E().data().Owned());
    EXPECT_EQ(E().prefs().GetInt("die_num"), 9);
    EXPECT_EQ(E().prefs().GetInt("level_max_num"), 4);
    EXPECT_EQ(E().prefs().GetString("level_lock"), "0#1#1#1#1#1");
    E().prefs().SetInt("die_num", 10);
    EXPECT_TRUE(E().prefs().Flush());
    E().data().Flush();
    EXPECT_TRUE(Has(datatest::ReadText(Data() / "preferences.store"), "\"die_num\": 10"));
}

// Whatever the store reads it writes back within what it reads: kept unknown members are
// compact and shallow; one past that is dropped with one line, never the store. A file nested
// past the reader's depth is set aside as damaged.
TEST_F(HostileDataTest, TheStoreWritesBackOnlyWhatItCanReadAgain) {
    struct Case {
        std::string name, unknown;
        bool kept, dropped, damaged;
    };
    const std::string deep1000 = std::string(1000, '[') + std::string(1000, ']');
    const std::string deep100k = std::string(100000, '[') + std::string(100000, ']');
    const Case cases[] = {
        {"small", R"({"a":[1,{"b":2}]})", true, false, false},
        {"nested 1000 deep", deep1000, false, true, false},
        {"large", "\"" + std::string(300 * 1024, 'x') + "\"", false, true, false},
        {"nested 100000 deep", deep100k, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_.Path() / ("store-" + std::to_string(&c - cases));
        datatest::WriteText(file, R"({"ints":{"level_max_num":3,"die_num":5},"later":)" + c.unknown + "}");
        engine::LogCapture log;
        engine::Preferences p;
        p.Open(file);
        EXPECT_EQ(fs::exists(fs::path(file.string() + ".bad")), c.damaged);
        if (c.damaged) continue;
        EXPECT_EQ(p.GetInt("level_max_num"), 3);
        EXPECT_EQ(Count(log.Lines(), "\"later\""), c.dropped ? 1u : 0u) << ::testing::PrintToString(log.Lines());
        p.SetInt("die_num", 6);
        ASSERT_TRUE(p.Flush());
        const std::string written = datatest::ReadText(file);
        EXPECT_LE(written.size(), engine::Preferences::kMaxFileBytes);
        EXPECT_EQ(Has(written, "\"later\""), c.kept);
        engine::Preferences again;
        again.Open(file);
        EXPECT_FALSE(fs::exists(fs::path(file.string() + ".bad")));
        EXPECT_EQ(again.GetInt("die_num"), 6);
        EXPECT_EQ(again.GetInt("level_max_num"), 3);
        // Written back the same, unchanged.
        again.SetInt("die_num", 5);
        again.SetInt("die_num", 6);
        ASSERT_TRUE(again.Flush());
        EXPECT_EQ(datatest::ReadText(file), written);
    }
}

TEST_F(HostileDataTest, EveryJsonReaderRefusesTextNestedPastItsDepthWithoutRecursing) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    std::string why;
    EXPECT_FALSE(engine::ParseJsonWithin(deep, &why).has_value());
    EXPECT_TRUE(Has(why, "nested more than")) << why;
    EXPECT_TRUE(engine::ParseJsonWithin("[[1]]", &why, 2).has_value());
    EXPECT_FALSE(engine::ParseJsonWithin("[[[1]]]", &why, 2).has_value());
    EXPECT_FALSE(engine::ParseJsonWithin("[[1]", &why).has_value());
    EXPECT_EQ(why, "not valid JSON");
    EXPECT_EQ(engine::JsonDepth(Json::parse("[[1],{\"a\":[2]}]")), 3);
}

// A named pipe, a device or a folder in the place of a data file is never waited on or read:
// the store at such a place is set aside like a damaged one, at once.
TEST_F(HostileDataTest, PipesAndDevicesInPlaceOfDataFilesAreNotRead) {
    const fs::path pipe = dir_.Path() / "pipe", zero = dir_.Path() / "zero", store = dir_.Path() / "preferences.store";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    // Were the pipe opened for reading and waited on, this writer lets it go after 3 s.
    std::thread unblock([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        const int fd2 = ::open(store.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd2 >= 0) ::close(fd2);
    });
    const auto start = std::chrono::steady_clock::now();
    bool tooLong = false;
    EXPECT_FALSE(engine::ReadWholeFile(pipe, 1 << 20, tooLong).has_value());
    EXPECT_FALSE(engine::ReadWholeFile(zero, 1 << 20, tooLong).has_value());
    EXPECT_FALSE(tooLong);
    EXPECT_FALSE(engine::ReadWholeFile(dir_.Path(), 1 << 20, tooLong).has_value());
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    engine::Preferences p;
    p.Open(store);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unblock.join();
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(fs::is_fifo(dir_.Path() / "preferences.store.bad"));
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(HostileDataTest, ARewriteKeepsTheFileMode) {
    const fs::path file = dir_.Path() / "kept.txt";
    for (mode_t mode : {0444, 0600, 0640}) {
        datatest::WriteText(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_EQ(engine::WriteFileAtomic(file, "new"), "");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(datatest::ReadText(file), "new");
    }
}

// The names of the files of `folder` opened while `run` runs (inotify).
std::set<std::string> FilesOpenedBy(const fs::path& folder, const std::function<void()>& run) {
    std::set<std::string> opened;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return {"(no inotify)"};
    ::inotify_add_watch(fd, folder.c_str(), IN_OPEN);
    run();
    alignas(inotify_event) char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            if (ev->len) opened.insert(ev->name);
            p += sizeof(inotify_event) + ev->len;
        }
    ::close(fd);
    return opened;
}

// A scene load keeps a snapshot of the game's own data files for a report, each within its
// limit: stray files are never opened. A report is numbered from the names alone: earlier
// reports are never opened either.
TEST_F(HostileDataTest, ReportsReadOnlyTheGamesOwnFilesWithinTheirLimits) {
    datatest::WriteText(Data() / "LevelOne.json", R"({"type":"LevelOne"})");
    datatest::WriteText(Data() / "report-001.json", "{}");
    datatest::WriteText(Data() / "report-003.json", "{}");
    datatest::WriteText(Data() / "music.ogg", "stray");
    { std::ofstream(Data() / "big.json"); }
    ASSERT_EQ(::truncate((Data() / "big.json").c_str(), 3 << 20), 0);  // sparse, past the limit
    engine::Session session(E());
    Json bundle;
    std::string name;
    const std::set<std::string> opened = FilesOpenedBy(Data(), [&] {
        E().LoadSceneNow("Demo");
        bundle = session.Bundle("test");
        name = session.Write(bundle);
    });
    EXPECT_EQ(name, "report-002.json");
    for (const char* never : {"music.ogg", "report-001.json", "report-003.json"})
        EXPECT_EQ(opened.count(never), 0u) << never;
    const Json& files = bundle["start"]["files"];
    EXPECT_TRUE(files.contains("LevelOne.json"));
    EXPECT_FALSE(files.contains("music.ogg"));
    EXPECT_FALSE(files.contains("big.json"));
}

// With no usable data folder a report is not written anywhere (not into the folder the game
// runs in), and the pause panel's line says why.
TEST_F(HostileDataTest, NoReportWithoutAUsableDataFolder) {
    engine_.reset();
    const fs::path work = dir_.Path() / "work";
    fs::create_directories(work);
    datatest::WriteText(work / "afile", "x");
    const fs::path cwd = fs::current_path();
    fs::current_path(work);
    {
        engine::EngineConfig cfg;
        cfg.dataDir = "afile/sub";
        engine::Engine e(cfg);
        engine::Session session(e);
        e.SetReportWriter([&] { return session.Write(session.Bundle("test")); });
        e.LoadSceneNow("Demo");
        e.RequestReport();
        e.Frame(1.f / 60.f);
        EXPECT_EQ(e.lastReport(), "");
        EXPECT_EQ(e.reportProblem(), "Report not saved: the data folder cannot be used");
    }
    fs::current_path(cwd);
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(work)) names.push_back(f.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"afile"});
}

// Hostile report bundles: each is refused with exit code 2 naming the member, the replay never
// starts, and no temporary folder is left behind.
TEST_F(HostileDataTest, HostileReportBundlesAreRefusedNamingTheMember) {
    const fs::path tmp = dir_.Path() / "tmp";
    fs::create_directories(tmp);
    const Json good = {{"report", 1},
                       {"scene", "Demo"},
                       {"dts", Json::array({Json::array({1.0 / 60, 3})})},
                       {"replay", "0 key Right down\n"},
                       {"start", {{"clock", {{"timeScale", 1}}}, {"prefs", Json::object()}, {"files", Json::object()}}},
                       {"dump", nullptr}};
    struct Case {
        const char* member;
        std::function<void(Json&)> spoil;
    };
    const Case cases[] = {
        {"\"report\"", [](Json& b) { b["report"] = "1"; }},
        {"\"scene\"", [](Json& b) { b["scene"] = 5; }},
        {"\"start\"", [](Json& b) { b["start"] = "x"; }},
        {"\"replay\"", [](Json& b) { b["replay"] = 7; }},
        {"\"dts\"", [](Json& b) { b["dts"] = "x"; }},
        {"\"dts\" entry 0", [](Json& b) { b["dts"] = Json::array({Json::array({"0.016", 1})}); }},
        {"\"dts\" entry 0", [](Json& b) { b["dts"] = Json::array({Json::array({0.016, -1})}); }},
        {"\"dts\" entry 0", [](Json& b) { b["dts"] = Json::array({Json::array({0.016, 1e18})}); }},
        {"\"dts\"", [](Json& b) { b["dts"] = Json::array({Json::array({0.016, 1500000}), Json::array({0.02, 1500000})}); }},
        {"\"start.clock.timeScale\"", [](Json& b) { b["start"]["clock"]["timeScale"] = 1e30; }},
        {"\"start.clock.accumulator\"", [](Json& b) { b["start"]["clock"]["accumulator"] = 1e30; }},
        {"\"start.clock.frameCount\"", [](Json& b) { b["start"]["clock"]["frameCount"] = 9223372036854775807LL; }},
        {"\"start.gravity\"", [](Json& b) { b["start"]["gravity"] = Json::array({"a", 1}); }},
        {"\"start.random\"", [](Json& b) { b["start"]["random"] = 3; }},
        {"\"start.prefs.k\"", [](Json& b) { b["start"]["prefs"]["k"] = Json::array(); }},
        {"\"start.files\"", [](Json& b) {
             for (int i = 0; i < 20000; ++i) b["start"]["files"]["f" + std::to_string(i) + ".json"] = "";
         }},
        {"bad file name", [](Json& b) { b["start"]["files"]["../x"] = ""; }},
    };
    const fs::path file = dir_.Path() / "report.json";
    for (const Case& c : cases) {
        Json b = good;
        c.spoil(b);
        SCOPED_TRACE(b.dump().substr(0, 200));
        datatest::WriteText(file, b.dump());
        const RunResult r = RunTrapline("--headless --bundle " + Quote(file));
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_TRUE(Has(r.output, c.member)) << c.member << "\n" << r.output;
    }
    // The sound bundle replays (to a different dump), and leaves no folder behind.
    datatest::WriteText(file, good.dump());
    const RunResult run = RunTrapline("--headless --bundle " + Quote(file));
    EXPECT_EQ(run.code, 3) << run.output;
    const std::string cmd = "TMPDIR=" + Quote(tmp) + " \"" + std::string(TRAPLINE_BINARY) + "\" --headless --bundle " +
                            Quote(file) + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 3);
    EXPECT_TRUE(fs::is_empty(tmp));
}

// --bundle never touches a player's folder: with --data-dir it is refused, and the folder kept.
TEST_F(HostileDataTest, ABundleNeverReplaysInAPlayersFolder) {
    engine_.reset();
    fs::create_directories(Data());
    datatest::WriteText(Data() / "LevelOne.json", "{\"type\":\"LevelOne\"}");
    datatest::WriteText(Data() / "preferences.store", StoreText(3, 55));
    const fs::path file = dir_.Path() / "report.json";
    datatest::WriteText(file, R"({"report":1,"scene":"Demo","dts":[[0.016,2]],"replay":"","start":{}})");
    const RunResult r = RunTrapline("--headless --bundle " + Quote(file) + " --data-dir " + Quote(Data()));
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_TRUE(Has(r.output, "--data-dir")) << r.output;
    EXPECT_EQ(datatest::ReadText(Data() / "preferences.store"), StoreText(3, 55));
    EXPECT_TRUE(fs::exists(Data() / "LevelOne.json"));
}

// Replays and window sizes: a "then" naming no scene, a replay or line past its limit, and a
// size with anything after it are refused with exit code 2, naming the line.
TEST_F(HostileDataTest, BadReplaysAndSizesAreRefusedNamingTheLine) {
    const fs::path replay = dir_.Path() / "r.txt";
    struct Case {
        std::string text, args;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"0 key Right down\nthen NoSuchScene\n0 key Space down\n", "", {"line 2", "NoSuchScene"}},
        {"0 key Right down\n0 key Space down # " + std::string(5000, 'x') + "\n", "", {"line 2", "longer than"}},
        {"", "--size 960x540junk", {"--size", "960x540junk"}},
        {"", "--size 960x", {"--size"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + c.text.substr(0, 60));
        std::string args = "--headless --scene Demo --frames 2 --data-dir " + Quote(Data()) + " " + c.args;
        if (!c.text.empty()) {
            datatest::WriteText(replay, c.text);
            args += " --replay " + Quote(replay);
        }
        const RunResult r = RunTrapline(args);
        EXPECT_EQ(r.code, 2) << r.output;
        for (const std::string& s : c.said) EXPECT_TRUE(Has(r.output, s)) << s << "\n" << r.output;
    }
    // A replay past its size is refused before it is read.
    { std::ofstream(replay, std::ios::trunc); }
    ASSERT_EQ(::truncate(replay.c_str(), static_cast<off_t>(engine::Replay::kMaxBytes) + 1), 0);
    const RunResult big = RunTrapline("--headless --scene Demo --frames 2 --data-dir " + Quote(Data()) + " --replay " +
                                      Quote(replay));
    EXPECT_EQ(big.code, 2) << big.output;
    EXPECT_TRUE(Has(big.output, "longer than")) << big.output;
}

class HostileContentTest : public HostileDataTest {
protected:
    std::filesystem::path ContentDir() const override { return enginetest::FixtureContent(); }
};

// Physics numbers outside what the physics library takes are load errors naming the file, the
// object, the component and the field.
TEST_F(HostileContentTest, PhysicsNumbersOutOfRangeAreLoadErrors) {
    const char* cases[][2] = {
        {R"({"type": "BoxCollider2D", "friction": -0.5})", "friction"},
        {R"({"type": "CircleCollider2D", "density": -1})", "density"},
        {R"({"type": "EdgeCollider2D", "friction": 1e30})", "friction"},
        {R"({"type": "Rigidbody2D", "gravityScale": 1e30})", "gravityScale"},
        {R"({"type": "Rigidbody2D", "mass": -2})", "mass"},
    };
    for (auto& [component, field] : cases) {
        SCOPED_TRACE(component);
        const std::string scene = std::string(R"([{"name": "Monster", "components": [)") + component + "]}]";
        try {
            Load(scene, "Hostile");
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            const std::string what = e.what();
            for (const std::string& s : {std::string("Hostile.json"), std::string("Monster"), std::string(field)})
                EXPECT_TRUE(Has(what, s)) << s << ": " << what;
        }
    }
}

// Too much content in one load is refused (naming the file) instead of taking the machine.
TEST_F(HostileContentTest, ContentPastItsLimitsIsALoadError) {
    Json many = Json::array();
    for (size_t i = 0; i <= engine::LoadContext::kMaxObjects; ++i) many.push_back({{"name", "o" + std::to_string(i)}});
    Json crowded = Json::array({{{"name", "Crowded"}, {"components", Json::array()}}});
    for (size_t i = 0; i <= engine::LoadContext::kMaxComponentsPerObject; ++i)
        crowded[0]["components"].push_back({{"type", "CircleCollider2D"}, {"radius", 0.1}});
    Json edge = Json::array({{{"name", "Edge"}, {"components", {{{"type", "EdgeCollider2D"}, {"points", Json::array()}}}}}});
    for (int i = 0; i < 5000; ++i) edge[0]["components"][0]["points"].push_back({i, 0});
    const std::pair<Json, const char*> cases[] = {{many, "objects"}, {crowded, "components"}, {edge, "entries"}};
    for (const auto& [scene, what] : cases) {
        try {
            E().LoadSceneFromJson(scene, "Big", "Big.json");
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_TRUE(Has(e.what(), "Big.json")) << e.what();
            EXPECT_TRUE(Has(e.what(), std::string("more than ")) && Has(e.what(), what)) << e.what();
        }
    }
}

// A damaged project.json is named, with the member, not blamed on the scene being loaded.
TEST_F(HostileDataTest, ADamagedProjectFileIsNamedWithItsMember) {
    engine_.reset();
    const fs::path content = dir_.Path() / "content";
    fs::copy(enginetest::FixtureContent(), content, fs::copy_options::recursive);
    const std::string project = datatest::ReadText(content / "project.json");
    const std::pair<const char*, const char*> cases[] = {
        {R"({"layers": ["Default", "Ground"], "gravity": ["NaN", 0]})", "\"gravity\""},
        {R"({"layers": "Ground"})", "\"layers\""},
        {R"({"layers": ["Default"], "ignoreCollisions": [["Default", "Nowhere"]]})", "\"ignoreCollisions\""},
    };
    for (const auto& [text, member] : cases) {
        SCOPED_TRACE(text);
        datatest::WriteText(content / "project.json", text);
        engine::EngineConfig cfg;
        cfg.dataDir = Data();
        cfg.contentDir = content;
        engine::Engine e(cfg);
        const std::string scene = e.KnownScenes().empty() ? "none" : e.KnownScenes().front();
        try {
            e.LoadSceneNow(scene);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& ex) {
            EXPECT_TRUE(Has(ex.what(), "project.json")) << ex.what();
            EXPECT_TRUE(Has(ex.what(), member)) << ex.what();
        }
    }
    // A layer the project does not list: the object that uses it, and where layers are listed.
    datatest::WriteText(content / "project.json", R"({"layers": ["Default", "Ground"]})");
    datatest::WriteText(content / "scenes" / "Layered.json", R"([{"name": "Hero", "layer": "Player"}])");
    engine::EngineConfig cfg;
    cfg.dataDir = Data();
    cfg.contentDir = content;
    engine::Engine e(cfg);
    try {
        e.LoadSceneNow("Layered");
        ADD_FAILURE() << "loaded";
    } catch (const engine::ContentError& ex) {
        for (const char* s : {"Layered.json", "Hero", "\"Player\"", "project.json", "\"layers\""})
            EXPECT_TRUE(Has(ex.what(), s)) << s << ": " << ex.what();
    }
}

}  // namespace
