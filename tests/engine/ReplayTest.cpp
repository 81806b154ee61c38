// Replays: the text format (comments, ordering, errors by line) and each verb applied at the start
// of its frame: keys, the held joystick, on-screen buttons, touches, clicks by path and presses by field.
#include "engine/backend/headless/Replay.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;

// Notes, per frame (counted from 0 like replay lines), the input it sees.
class ReplayProbe : public engine::Behaviour {
public:
    // The names given here are what text refers to: scene JSON sets "beginGame" and names
    // "Clicked" as an onClick method, and a press line finds the field by the same name. Renaming
    // one means changing the JSON and replay text in the tests too.
    static void Describe(engine::TypeBuilder<ReplayProbe>& b) {
        b.Field("beginGame", &ReplayProbe::beginGame).Op("Clicked", &ReplayProbe::Clicked);
    }
    // Set from a path in scene JSON. The probe itself does not use it; a press line goes through
    // it to reach the button it points at.
    engine::Ref<engine::GameObject> beginGame;
    // The counter already reads one more than the replay's frame number while hooks and input
    // handlers run, so a line for frame 1 is noted as "1: " after taking one off.
    std::string Frame() const { return std::to_string(engine().time().frameCount - 1) + ": "; }
    void Clicked() { Note("clicked " + gameObject()->name); }
    void Awake() override {
        engine::Input& in = engine().input();
        // to_string writes six decimals, so 0.5 becomes "0.500000" and is cut to "0.50". The cut
        // counts characters, not decimals: a minus sign would use one up.
        in.SubscribeJoystickMove(this, [this](const engine::JoystickMove& m) {
            Note(Frame() + "move " + std::to_string(m.axis.x).substr(0, 4) + " " + std::to_string(m.axis.y).substr(0, 4));
        });
        in.SubscribeButtonDown(this, [this](const std::string& n) { Note(Frame() + "button " + n); });
        in.SubscribeTouchStart(this, [this](engine::Vec2 p) {
            Note(Frame() + "touch " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
        });
    }
    void Update() override {
        engine::Input& in = engine().input();
        // Keys are polled here, while the handlers above are called with their input. Keys that go
        // down in the same frame are noted in the order of these checks, whatever order the replay
        // lists them in.
        if (in.GetKeyDown(engine::Key::Space)) Note(Frame() + "space down");
        if (in.GetKeyUp(engine::Key::Space)) Note(Frame() + "space up");
        if (in.GetKeyDown(engine::Key::LeftShift)) Note(Frame() + "shift down");
    }
};

void RegisterTypes() {
    // A static local is initialised once per process, so the type is added to the shared registry
    // on the first test's SetUp and not again on later ones.
    static bool done = [] {
        engine::TypeRegistry::Get().Add<ReplayProbe>("TestReplayProbe");
        return true;
    }();
    (void)done;
}

class ReplayTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        RegisterTypes();
        EngineTest::SetUp();
    }
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
    // the test carries on with an empty replay instead of reading an empty optional.
    engine::Replay Parse(const std::string& text) {
        std::string error;
        auto r = engine::Replay::Parse(text, &error);
        EXPECT_TRUE(r.has_value()) << error;
        return r ? *r : engine::Replay{};
    }
    // Runs frames 0..frames-1 the way the headless runner does.
    void Play(engine::Replay& r, int frames) {
        for (long f = 0; f < frames; ++f) {
            // Applied before the frame runs, so that the hooks of frame f already see the input of
            // the lines for f.
            r.Apply(E(), f);
            E().Frame(1.f / 60);
        }
    }
};

TEST_F(ReplayTest, ParsesCommentsAndBlankLinesAndOrdersByFrame) {
    engine::Replay r = Parse(
        "# a run\n"
        "\n"
        "5 key Space up   # let go\n"
        "2 key Space down\n"
        "   3   joystick   0.5 -1  \n"
        "5 button JumpButton\n"
        "7 touch 100 20\n"
        "8 click Canvas/Menu/Start\n"
        "9 press StartController.beginGame\n"
        "9 background\n");
    // Ten lines of text, of which the comment and the blank one hold no input. ASSERT, because
    // lines are picked by index below.
    ASSERT_EQ(r.lines().size(), 8u);
    std::vector<std::string> text;
    for (auto& l : r.lines()) text.push_back(engine::Replay::Format(l));
    // Sorting keeps the written order within a frame: for frame 5 the key stays ahead of the
    // button, for frame 9 the press ahead of background. Format also drops the trailing comment
    // and the extra spaces.
    EXPECT_EQ(text, (std::vector<std::string>{"2 key Space down", "3 joystick 0.5 -1", "5 key Space up",
                                              "5 button JumpButton", "7 touch 100 20", "8 click Canvas/Menu/Start",
                                              "9 press StartController.beginGame", "9 background"}));
    EXPECT_EQ(r.LastFrame(), 9);
    EXPECT_EQ(r.lines()[2].sourceLine, 3);  // lines keep their place in the file for messages
}

TEST_F(ReplayTest, BadLinesAreReportedWithTheirLineNumber) {
    // Each bad line is paired with a fragment its message must contain, not with the whole
    // message.
    const std::pair<const char*, const char*> cases[] = {
        {"x key Space down", "not a frame number"},
        {"-1 key Space down", "not a frame number"},
        {"3", "missing the input"},
        {"3 key Space", "FRAME key NAME down|up"},
        {"3 key Banana down", "unknown key \"Banana\""},
        {"3 key Space sideways", "\"sideways\""},
        {"3 joystick 1", "FRAME joystick X Y"},
        {"3 joystick left up", "must be numbers"},
        {"3 touch 1 2 3", "FRAME touch X Y"},
        {"3 button", "FRAME button NAME"},
        {"3 click", "FRAME click NAME"},
        {"3 press StartController", "TYPE.FIELD"},
        {"3 background now", "FRAME background"},
        {"3 dance", "unknown input \"dance\""},
    };
    for (auto [line, want] : cases) {
        std::string error;
        auto r = engine::Replay::Parse(std::string("0 key Space down\n# fine so far\n") + line + "\n", &error);
        EXPECT_FALSE(r.has_value()) << line;
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the line number.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << line << " -> " << error;
        EXPECT_NE(error.find(want), std::string::npos) << line << " -> " << error;
    }
    std::string error;
    EXPECT_FALSE(engine::Replay::Load((dir_.Path() / "missing.txt").string(), &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
}

TEST_F(ReplayTest, KeysJoystickButtonsAndTouchesArriveInTheirFrames) {
    Load(R"([{"name": "Controls", "components": [{"type": "TouchControls", "keyboardDrivesJoystick": false}]},
             {"name": "Probe", "components": [{"type": "TestReplayProbe"}]}])");
    engine::Replay r = Parse(
        "1 key Space down\n"
        "1 key LeftShift down\n"
        "3 key Space up\n"
        "2 joystick 0.5 0\n"
        "4 joystick 0 0\n"
        "5 button JumpButton\n"
        "6 touch 480 300\n");
    Play(r, 8);
    // A joystick line holds until the next one: the line for frame 2 is felt again in frame 3, and
    // the zero in frame 4 gives a single move. In frame 3 the move precedes "space up" because its
    // handler runs before Update.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"1: space down", "1: shift down",  //
                                                 "2: move 0.50 0.00", "3: move 0.50 0.00", "3: space up",
                                                 "4: move 0.00 0.00",  // released once
                                                 "5: button JumpButton", "6: touch 480 300"}));
}

TEST_F(ReplayTest, AThenLineCountsTheLinesAfterItFromTheSceneItNames) {
    const std::string scene = R"([{"name": "Probe", "components": [{"type": "TestReplayProbe"}]}])";
    Load(scene);
    engine::Replay r = Parse(
        "1 key Space down\n"
        "3 key Space up\n"
        "6 key LeftShift down  # the second scene has begun by then: dropped\n"
        "then Second\n"
        "1 key Space down\n"
        "2 key Space up\n");
    for (long f = 0; f < 9; ++f) {
        if (f == 4) E().LoadSceneFromJson(engine::Json::parse(scene), "Second");
        r.Apply(E(), f);
        E().Frame(1.f / 60);
    }
    EXPECT_EQ(Trace(), (std::vector<std::string>{"1: space down", "3: space up", "5: space down", "6: space up"}));
    std::string error;
    EXPECT_FALSE(engine::Replay::Parse("then\n", &error));
    EXPECT_NE(error.find("then SCENE"), std::string::npos) << error;
}

// A replay written at 60 Hz placed by time in runs at other rates: each line at the run's frame
// that starts nearest its time, counted from its part; a press never loses its release to it.
TEST_F(ReplayTest, PlacedByTimeALineKeepsItsMomentAtAnyFrameRate) {
    const std::string text =
        "0 joystick 1 0\n"
        "120 key Space down\n"
        "121 key Space up\n"
        "then Second\n"
        "62 button JumpButton\n";
    struct Case {
        float runHz;
        std::vector<long> frames;  // of the four lines, in order
    };
    // The frame is written / 60 * runHz, rounded: 62 at 144 Hz is 148.8, so 149, and 121 at 30 Hz
    // is 60.5, so 61. The button's 62 counts from its own part and is not added to the 121 before
    // it.
    for (const Case& c : {Case{60, {0, 120, 121, 62}}, Case{120, {0, 240, 242, 124}}, Case{144, {0, 288, 290, 149}},
                          Case{30, {0, 60, 61, 31}}}) {
        SCOPED_TRACE(c.runHz);
        engine::Replay r = Parse(text);
        // The first argument is a rate, the second the length of a frame in seconds. The replay is
        // changed in place, so each case parses the text afresh.
        r.PlaceByTime(60, 1.f / c.runHz);
        std::vector<long> frames;
        for (const engine::ReplayLine& l : r.lines()) frames.push_back(l.frame);
        EXPECT_EQ(frames, c.frames);
    }
    // Pressed and released a frame apart at 60 Hz: at 20 Hz both land on frame 40, so the
    // release goes a frame later.
    engine::Replay coarse = Parse("120 key Space down\n121 key Space up\n");
    coarse.PlaceByTime(60, 1.f / 20);
    ASSERT_EQ(coarse.lines().size(), 2u);
    EXPECT_EQ(coarse.lines()[0].frame, 40);
    EXPECT_EQ(coarse.lines()[1].frame, 41);
}

TEST_F(ReplayTest, TheWindowGoingAwayIsToldToItsFrameOnly) {
    Load("[]");
    engine::Replay r = Parse("3 background\n");
    std::vector<long> told;
    for (long f = 0; f < 6; ++f) {
        r.Apply(E(), f);
        E().Frame(1 / 60.f);
        // Read after the frame has run: the flag must still be up at the end of frame 3 and down
        // again by the end of frame 4.
        if (E().input().focusLost()) told.push_back(f);
    }
    EXPECT_EQ(told, std::vector<long>{3});
}

TEST_F(ReplayTest, ClicksByPathAndPressesByFieldReachTheButtons) {
    // Begin's onClick targets the probe on Menu, so clicking it by path and pressing it through
    // the field both note "clicked Menu", the name of the probe's object and not of the button.
    Load(R"([
      {"name": "Menu", "components": [{"type": "TestReplayProbe", "beginGame": "Canvas/Begin"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Begin", "components": [{"type": "UIRect"},
          {"type": "Button", "onClick": [{"target": "Menu", "component": "TestReplayProbe", "method": "Clicked"}]}]},
        {"name": "Quit", "components": [{"type": "UIRect"}, {"type": "Button"}]},
        {"name": "Label", "components": [{"type": "UIRect"}]}]}
    ])");
    engine::GameObject* quit = Obj("Canvas/Quit");
    // Quit has no onClick in the JSON, so this covers a listener added from code.
    quit->GetComponent<engine::Button>()->AddListener(nullptr, [&] { Note("quit listener"); });
    engine::Replay r = Parse(
        "1 click Canvas/Begin\n"
        "2 press TestReplayProbe.beginGame\n"
        "3 click Canvas/Quit\n"
        "4 click Canvas/Nothing\n"
        "5 click Canvas/Label\n"
        "6 press TestReplayProbe.nothing\n"
        "7 press NoSuchType.field\n");
    engine::LogCapture log;
    Play(r, 8);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"clicked Menu", "clicked Menu", "quit listener"}));
    // A line that cannot be carried out is logged and the replay goes on, so all four are reported
    // in one run.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "replay line 4: no object at Canvas/Nothing",
                               "replay line 5: Canvas/Label is not a button",
                               "replay line 6: TestReplayProbe has no field nothing",
                               "replay line 7: unknown component type NoSuchType",
                           }));
    // An inactive button cannot be clicked.
    log.Clear();
    quit->SetActive(false);
    engine::Replay late = Parse("0 click Canvas/Quit\n");
    late.Apply(E(), 0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"replay line 1: Canvas/Quit is not active"}));
    // Still the three notes from before, so the listener on the inactive button did not run.
    EXPECT_EQ(Trace().size(), 3u);
}

}  // namespace
