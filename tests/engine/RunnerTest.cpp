// The headless runner: its options, its dump of the engine's state, and the real binary's exit
// codes and messages for bad options, replays and scenes.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "engine/backend/headless/Runner.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using engine::Json;

// Holds one finished run of the binary. The code stays -1 if the process could not be started or
// did not exit normally, so neither case can pass for the expected 0 or 2.
struct RunResult {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Runs the game binary with the given arguments (already quoted where needed).
RunResult RunTrapline(const std::string& args) {
    RunResult r;
    // popen's read mode carries only stdout, so 2>&1 folds error messages into the same pipe. The
    // inner quotes keep a binary path with spaces as one word.
    std::string cmd = std::string("\"") + TRAPLINE_BINARY + "\" " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    // Reads to the end before pclose, since a child writing to a full pipe would otherwise wait.
    // The buffer has no terminating zero, so each append gives its length.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    int status = pclose(p);
    // pclose returns a wait status, not the exit code itself. WEXITSTATUS means something only
    // after WIFEXITED, so a process ended by a signal gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Lets a path with spaces reach the shell as one argument. Nothing inside is escaped, so the path
// must hold no double quotes, dollar signs or backticks.
std::string Quote(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

class RunnerTest : public enginetest::EngineTest {
protected:
    // Keeps what the binary saves inside the test's own folder, apart from the player's data and
    // from other tests.
    std::string DataDirArg() { return "--data-dir " + Quote(dir_.Path() / "run-data"); }
};

TEST_F(RunnerTest, OptionsParseWithDefaultsAndRejectBadValues) {
    std::string error;
    auto o = engine::ParseOptions({"--headless"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scene, "Start");
    EXPECT_EQ(o->frames, 600);
    EXPECT_FLOAT_EQ(o->dt, 1.f / 60);
    o = engine::ParseOptions({"--headless", "--scene", "Demo", "--frames", "10", "--dt", "0.02", "--seed", "7",
                              "--data-dir", "d", "--replay", "r.txt", "--log", "l.txt", "--dump", "o.json"},
                             &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scene, "Demo");
    EXPECT_EQ(o->frames, 10);
    EXPECT_FLOAT_EQ(o->dt, 0.02f);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->replay, "r.txt");
    EXPECT_EQ(o->log, "l.txt");
    EXPECT_EQ(o->dump, "o.json");
    EXPECT_EQ(o->replayRate, 0.f);  // lines are the run's own frames
    o = engine::ParseOptions({"--headless", "--replay", "r.txt", "--replay-rate", "60"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_FLOAT_EQ(o->replayRate, 60.f);

    // Each row pairs arguments with text the error must contain: the option at fault, the rejected
    // value in quotes, or the whole phrase. For --dt both 0 and 2 are refused, while 0.02 above is
    // accepted.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--frames", "ten"}, "\"ten\""},
        {{"--headless", "--frames", "-3"}, "\"-3\""},
        {{"--headless", "--dt", "0"}, "--dt"},
        {{"--headless", "--dt", "2"}, "--dt"},
        {{"--headless", "--seed", "x1"}, "--seed"},
        {{"--headless", "--scene"}, "--scene needs a value"},
        {{"--size", "12"}, "--size"},
        {{"--headless", "--replay", "r.txt", "--replay-rate", "0"}, "--replay-rate"},
        {{"--headless", "--replay", "r.txt", "--replay-rate", "fast"}, "--replay-rate"},
        {{"--headless", "--replay-rate", "60"}, "--replay-rate goes with --replay"},
    };
    for (const auto& [args, want] : bad) {
        // Without this, a message left from the row before could satisfy the search below.
        error.clear();
        EXPECT_FALSE(engine::ParseOptions(args, &error)) << args.back();
        EXPECT_NE(error.find(want), std::string::npos) << error;
    }
}

TEST_F(RunnerTest, DumpNamesTheSpriteOfEachSpriteRenderer) {
    // Three cases to tell apart: a renderer with a sprite gives its name, a renderer without one
    // gives an empty string, and an object with no renderer has no "sprite" key.
    Load(R"([
      {"name": "Block", "components": [{"type": "SpriteRenderer", "sprite": "sprites/blocks#used"}]},
      {"name": "Blank", "components": [{"type": "SpriteRenderer"}]},
      {"name": "Empty"}
    ])", "Yard");
    E().Frame(0.02f);
    Json d = Json::parse(engine::DumpJson(E()));
    ASSERT_EQ(d["objects"].size(), 3u);
    EXPECT_EQ(d["objects"][0]["sprite"], "sprites/blocks#used");
    EXPECT_EQ(d["objects"][1]["sprite"], "");
    // contains() only asks. Indexing a missing key on this non-const Json would insert a null.
    EXPECT_FALSE(d["objects"][2].contains("sprite"));
}

TEST_F(RunnerTest, DumpHoldsTheStateOfTheEngine) {
    // The objects cover a still tilemap, a falling body, and an inactive trigger whose child is
    // itself marked active. Objects are dumped parent before child, so Mark comes fourth.
    Load(R"([
      {"name": "Ground", "tag": "Floor", "layer": "Ground", "position": [-2, -1, 0],
       "components": [{"type": "Tilemap", "rows": ["####", "####"]}, {"type": "TilemapCollider2D"}]},
      {"name": "Crate", "position": [0, 3, 0], "scale": [2, 1],
       "components": [{"type": "Rigidbody2D", "freezeRotation": true}, {"type": "BoxCollider2D", "size": [0.5, 1]}]},
      {"name": "Zone", "position": [5, 0, 0], "active": false,
       "components": [{"type": "CircleCollider2D", "radius": 0.5, "isTrigger": true}],
       "children": [{"name": "Mark", "active": true}]}
    ])", "Yard");
    E().prefs().SetInt("coins", 3);
    E().prefs().SetString("name", "Ada");
    datatest::WriteText(E().data().Root() / "save1.json", "{\"level\":2}");
    E().Frame(0.02f);

    Json d = Json::parse(engine::DumpJson(E()));
    EXPECT_EQ(d["frame"], 1);
    EXPECT_NEAR(d["time"].get<double>(), 0.02, 1e-6);
    EXPECT_EQ(d["scene"], "Yard");
    EXPECT_EQ(d["timeScale"], 1.0);
    // A braced list whose items are all pairs starting with a string becomes a JSON object, so
    // this compares the whole preference store and an extra key would fail.
    EXPECT_EQ(d["prefs"], (Json{{"coins", 3}, {"name", "Ada"}}));
    EXPECT_EQ(d["files"], (Json{{"save1.json", "{\"level\":2}"}}));  // the preference store is not listed

    ASSERT_EQ(d["objects"].size(), 4u);
    const Json& ground = d["objects"][0];
    EXPECT_EQ(ground["path"], "Ground");
    EXPECT_EQ(ground["tag"], "Floor");
    // Plain strings rather than pairs, so this list is a JSON array, in the order the scene gives
    // the components.
    EXPECT_EQ(ground["components"], (Json{"Tilemap", "TilemapCollider2D"}));
    // Bounds are min x, min y, max x, max y. Four columns and two rows of unit cells from (-2, -1)
    // reach (2, 1).
    EXPECT_EQ(ground["bounds"], (Json{-2.0, -1.0, 2.0, 1.0}));
    EXPECT_EQ(ground["trigger"], false);
    EXPECT_FALSE(ground.contains("velocity"));

    const Json& crate = d["objects"][1];
    EXPECT_EQ(crate["scale"], (Json{2.0, 1.0, 1.0}));
    // One step of gravity from rest: -9.81 * 0.02 = -0.1962. A frame of 0.02 must therefore run
    // exactly one physics step.
    EXPECT_NEAR(crate["velocity"][1].get<double>(), -9.81 * 0.02, 1e-4);
    EXPECT_EQ(crate["velocity"][0], 0.0);
    EXPECT_NEAR(crate["bounds"][0].get<double>(), -0.5, 1e-5);  // half of 0.5, doubled by the scale
    EXPECT_NEAR(crate["bounds"][2].get<double>(), 0.5, 1e-5);
    EXPECT_NEAR(crate["bounds"][3].get<double>() - crate["bounds"][1].get<double>(), 1.0, 1e-5);
    // The crate has already moved from y = 3, so its position is checked against its own box: the
    // centre lies half the height of 1 above the bottom edge.
    EXPECT_NEAR(crate["position"][1].get<double>(), crate["bounds"][1].get<double>() + 0.5, 1e-5);

    const Json& zone = d["objects"][2];
    EXPECT_EQ(zone["active"], false);
    EXPECT_EQ(zone["activeInHierarchy"], false);
    EXPECT_EQ(zone["trigger"], true);
    EXPECT_TRUE(zone["bounds"].is_null());  // not in the world while inactive
    const Json& mark = d["objects"][3];
    EXPECT_EQ(mark["path"], "Zone/Mark");
    EXPECT_EQ(mark["active"], true);
    EXPECT_EQ(mark["activeInHierarchy"], false);
    // Mark sets no position of its own, so (5, 0, 0) shows that the dump gives world positions,
    // here taken from Zone.
    EXPECT_EQ(mark["position"], (Json{5.0, 0.0, 0.0}));
    // No collider means no key at all, unlike Zone, whose collider leaves the key there with a
    // null.
    EXPECT_FALSE(mark.contains("bounds"));
}

TEST_F(RunnerTest, BinaryRunsASceneAndWritesTheDump) {
    std::filesystem::path out = dir_.Path() / "out.json";
    std::filesystem::path logFile = dir_.Path() / "run.log";
    std::filesystem::path replay = dir_.Path() / "replay.txt";
    // Both key events fall inside the 10 frames run below, and the first line shows that a replay
    // may hold comments.
    datatest::WriteText(replay, "# walk right a little\n2 key Right down\n8 key Right up\n");
    RunResult r = RunTrapline("--headless --scene Demo --frames 10 --dump " + Quote(out) + " --log " + Quote(logFile) +
                              " --replay " + Quote(replay) + " " + DataDirArg());
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(out);
    // With exceptions off, a missing or broken dump gives a discarded value, which the next line
    // reports as an ordinary failure.
    Json d = Json::parse(in, nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    EXPECT_EQ(d["frame"], 10);
    EXPECT_NEAR(d["time"].get<double>(), 10.0 / 60, 1e-5);
    EXPECT_EQ(d["scene"], "Demo");
    EXPECT_EQ(d["timeScale"], 1.0);
    EXPECT_TRUE(d["prefs"].is_object());
    EXPECT_TRUE(d["files"].is_object());
    ASSERT_TRUE(d["objects"].is_array());
    ASSERT_FALSE(d["objects"].empty());
    // These counts prove that the loop met real bounds and velocities. Without them, a scene with
    // no colliders or bodies would pass.
    int withBounds = 0, withVelocity = 0;
    for (const Json& o : d["objects"]) {
        SCOPED_TRACE(o.dump());
        for (const char* key : {"path", "name", "tag"}) EXPECT_TRUE(o[key].is_string()) << key;
        for (const char* key : {"active", "activeInHierarchy"}) EXPECT_TRUE(o[key].is_boolean()) << key;
        EXPECT_EQ(o["position"].size(), 3u);
        EXPECT_EQ(o["scale"].size(), 3u);
        ASSERT_TRUE(o["components"].is_array());
        bool collider = false, body = false;
        for (const Json& c : o["components"]) {
            std::string type = c.get<std::string>();
            // Matches by part of the name, so BoxCollider2D and TilemapCollider2D both count. The
            // body type must match exactly.
            collider = collider || type.find("Collider2D") != std::string::npos;
            body = body || type == "Rigidbody2D";
        }
        // Checked both ways: the key must be there with a collider and absent without one.
        EXPECT_EQ(o.contains("bounds"), collider);
        EXPECT_EQ(o.contains("trigger"), collider);
        EXPECT_EQ(o.contains("velocity"), body);
        if (collider && o["bounds"].is_array()) {
            EXPECT_EQ(o["bounds"].size(), 4u);
            ++withBounds;
        }
        if (body) {
            EXPECT_EQ(o["velocity"].size(), 2u);
            ++withVelocity;
        }
    }
    EXPECT_GT(withBounds, 0);
    EXPECT_GT(withVelocity, 0);
}

TEST_F(RunnerTest, BinaryRejectsBadInputWithExitCodeTwo) {
    std::filesystem::path badReplay = dir_.Path() / "bad.txt";
    datatest::WriteText(badReplay, "0 key Space down\n1 key Space sideways\n");
    struct Case {
        std::string args;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"--headless --bogus", {"unknown option \"--bogus\""}},
        {"--headless --frames many", {"--frames", "\"many\""}},
        {"--headless --scene Demo --replay " + Quote(dir_.Path() / "nowhere.txt"), {"nowhere.txt"}},
        {"--headless --scene Demo --replay " + Quote(badReplay), {"bad.txt", "line 2", "sideways"}},
        {"--headless --scene NoSuchScene", {"NoSuchScene", "known scenes:", "Demo"}},
        {"--headless --scene Demo --dump " + Quote(dir_.Path() / "no-folder" / "out.json"), {"no-folder", "dump"}},
        {"--headless --scene Demo --log " + Quote(dir_.Path() / "no-folder" / "log.txt"), {"no-folder", "log"}},
        {"--headless --scene Demo --dump " + Quote(dir_.Path()), {"--dump", "is a folder"}},
        {"--headless --scene Demo --counts " + Quote(dir_.Path() / "no-folder" / "c.txt"), {"--counts", "no-folder"}},
        {"--headless --scene Demo --count-every 0", {"--count-every", "\"0\""}},
    };
    for (const Case& c : cases) {
        // The added --frames 1 keeps a wrongly accepted run short. In the "--frames many" case it
        // also shows that a later good value does not excuse the bad one.
        RunResult r = RunTrapline(c.args + " --frames 1 " + DataDirArg());
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        for (const std::string& s : c.said) EXPECT_NE(r.output.find(s), std::string::npos) << c.args << "\n" << r.output;
    }
}

// --counts: a line "FRAME OBJECTS SCENE" after every --count-every frames and after the last.
TEST_F(RunnerTest, BinaryCountsTheObjectsAtIntervals) {
    const std::filesystem::path counts = dir_.Path() / "counts.txt", out = dir_.Path() / "out.json";
    RunResult r = RunTrapline("--headless --scene Demo --frames 25 --count-every 10 --counts " + Quote(counts) +
                              " --dump " + Quote(out) + " " + DataDirArg());
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(out);
    const Json d = Json::parse(in, nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    // One number serves all three lines, so the test relies on Demo having the same number of
    // objects at frames 10, 20 and 25 as in the final dump.
    const std::string n = std::to_string(d["objects"].size());
    EXPECT_EQ(datatest::ReadText(counts), "10 " + n + " Demo\n20 " + n + " Demo\n25 " + n + " Demo\n");
}

// A data folder that cannot be made: the run goes on without saving, says so once, and writes
// nothing anywhere (here: not into the folder it runs in).
TEST_F(RunnerTest, BinaryWithAnUnusableDataFolderWritesNothing) {
    const std::filesystem::path work = dir_.Path() / "work";
    std::filesystem::create_directories(work);
    // An ordinary file cannot have a folder beneath it, so afile/sub can never be created.
    datatest::WriteText(work / "afile", "x");
    // Running from inside work makes afile/sub resolve there and would leave any stray relative
    // file where the listing below finds it. The binary's path must be absolute to survive the cd.
    const std::string cmd = "cd " + Quote(work) + " && \"" + std::string(TRAPLINE_BINARY) +
                            "\" --headless --scene Start --frames 30 --data-dir afile/sub 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"afile"}) << output;
    // Counts occurrences in the whole output, not lines, so a message repeated on one line would
    // show as well.
    auto count = [&](const std::string& s) {
        size_t n = 0;
        for (size_t at = output.find(s); at != std::string::npos; at = output.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Cannot create the data folder afile/sub"), 1u) << output;
    EXPECT_EQ(count("Playing without saving"), 1u) << output;
    // At most once: the run may leave this message out, but must not repeat it as frames go by.
    EXPECT_LE(count("Preferences not saved"), 1u) << output;
}

}  // namespace
