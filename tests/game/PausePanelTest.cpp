// The pause controls of the chapter scenes, on the game's own scenes: pausing stops game time
// and continue starts it again, the pause key, the gamepad and the window going away, home by
// chapter, the live counters, and the skip buttons' keys, checkpoint files and scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/GamePanelHome.h"
#include "game/flow/PanelManager.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIManager.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace {

using datatest::ReadText;
using datatest::TempFolder;
using datatest::WriteText;
using engine::Json;
using Lines = std::vector<std::string>;

// Loads the game's chapter scenes into an engine host and presses the pause panel's buttons and
// methods, then checks time scale, panel stack, prefs, checkpoint file and loaded scene. Start
// sets the chapter number, writes a checkpoint, loads the scene, runs one frame and stores the
// GamePanelHome in panel, so a chapter test calls it before touching panel. Frames moves the host
// on in fixed steps, and Shown and Stacked read the state that results. The last test skips Start,
// builds a bare scene from JSON and leaves panel null.
constexpr float kDt = 1 / 60.f;

struct Chapter {
    int number;
    const char* scene;
    const char* levelName;
    const char* file;
    const char* tag;
    float x, y;
};
const Chapter kChapters[] = {
    {1, "SceneOne", "LevelOne", "LevelOne.json", "1", -7.17f, 0},
    {2, "SceneTwo", "LevelTwo", "LevelTwo.json", "2", -8, 0},
    {3, "SceneThree", "LevelThree", "LevelThree.json", "3", -6, -3},
    {4, "SceneFour", "LevelFour", "LevelFour.json", "4", 7, 1},
};

// Any number other than 1 to 3 gives chapter four's manager. The instance is asked for on each
// call, so no pointer is kept across a scene load.
game::PanelManager* Manager(int chapter) {
    switch (chapter) {
        case 1: return game::UIManager::Instance();
        case 2: return game::SceneTwoUIManager::Instance();
        case 3: return game::SceneThreeUIManager::Instance();
        default: return game::SceneFourUIManager::Instance();
    }
}

// Matches a whole log line, not a part of one.
bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PausePanel : public ::testing::Test {
protected:
    // Scenes name their components by type, so the game types have to be registered before the
    // first scene is loaded.
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    // Starts a chapter the way the chapter select does and runs its first frame.
    void Start(int number) {
        testhost::DropCarriedPlayer(host);
        const Chapter& c = kChapters[number - 1];
        host.prefs().SetInt("level_num", c.number);
        WriteText(data / c.file, engine::ToJson(testrecords::Record(c.levelName, "NodeOne", c.tag, c.x, c.y, 0)));
        host.LoadSceneNow(c.scene);
        host.Frame(kDt);
        panel = host.FindObjectOfType<game::GamePanelHome>();
        ASSERT_NE(panel, nullptr);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) host.Frame(kDt);
    }
    bool Shown() { return panel->panelGame->activeInHierarchy(); }
    // 1 while only the play panel is stacked, 2 with the failure panel on top, 0 once home has
    // popped the play panel.
    size_t Stacked(int chapter) { return Manager(chapter)->StackedPanels().size(); }

    datatest::QuietLog quiet;
    TempFolder data;
    // Built from data.Path(), so data must stay declared above it; the folder then also outlives
    // the host.
    engine::Engine host{testhost::Config(data.Path())};
    engine::LogCapture log;
    game::GamePanelHome* panel = nullptr;
};

TEST_F(PausePanel, PauseStopsGameTimeAndContinueStartsItAgain) {
    Start(1);
    game::PlayerOne* player = game::PlayerOne::Instance.get();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(Shown());
    // The player in mid-air, and the failure panel's countdown running.
    player->transform().SetPosition({0, 3, 0});
    // Starts the fall from rest; the height is read one frame later, once the body has taken the
    // new position.
    player->rb->SetVelocity({0, 0});
    Frames(1);
    const float y = player->rb->position().y;
    panel->pauseButton->Click();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(host.time().timeScale, 0.f);
    const double t = host.time().time;
    Frames(240);  // four seconds of real frames
    // Compared exactly, as is the height: at time scale 0 not even a tiny step may get through.
    EXPECT_EQ(host.time().time, t);
    EXPECT_EQ(player->rb->position().y, y);

    panel->continueButton->Click();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(host.time().timeScale, 1.f);
    Frames(10);
    // Ten frames are about 0.17 s. The 0.05 margin only shows that the fall goes on, not how fast
    // it is.
    EXPECT_LT(player->rb->position().y, y - 0.05f);
    EXPECT_GT(host.time().time, t);

    // A countdown stands still while paused: the failure panel does not replay by itself.
    player->GoDie();
    // Dying puts the failure panel on top of the play panel, hence 2.
    ASSERT_EQ(Stacked(1), 2u);
    panel->pauseButton->Click();
    // Ten seconds of real frames, well past a countdown that still reads 3 afterwards. After
    // continue, 300 frames or five seconds are enough for it to run out and pop the failure panel.
    Frames(600);
    EXPECT_EQ(Stacked(1), 2u);
    EXPECT_EQ(host.FindByPath("UILose/Panel/Num")->GetComponent<engine::Text>()->text, "3");
    panel->continueButton->Click();
    Frames(300);
    EXPECT_EQ(Stacked(1), 1u);
}

// The keyboard, the gamepad and the window going away; the pause key also resumes, the window
// coming back does not.
TEST_F(PausePanel, KeysGamepadAndLosingTheFocusPause) {
    Start(1);
    engine::Input& in = host.input();
    struct Case {
        const char* what;
        void (*press)(engine::Input&);
        // Whether the same event, sent a second time, ends the pause it began.
        bool resumesAgain;
    } cases[] = {
        {"Escape", [](engine::Input& i) { i.QueueKey(engine::Key::Escape, true); }, true},
        {"P", [](engine::Input& i) { i.QueueKey(engine::Key::P, true); }, true},
        {"start button", [](engine::Input& i) { i.QueuePause(); }, true},
        {"focus lost", [](engine::Input& i) { i.NotifyFocusLost(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press(in);
        Frames(1);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(host.time().timeScale, 0.f);
        // Both keys are let go whatever the case pressed, so that the second press below is a new
        // one and not a key still held.
        in.QueueKey(engine::Key::Escape, false);
        in.QueueKey(engine::Key::P, false);
        Frames(5);  // held or let go, nothing changes by itself
        EXPECT_TRUE(Shown());
        c.press(in);
        Frames(1);
        // For Escape the panel is now gone and the scale is 1; for the lost focus the panel stays
        // and the scale is still 0.
        EXPECT_EQ(Shown(), !c.resumesAgain);
        EXPECT_EQ(host.time().timeScale, c.resumesAgain ? 1.f : 0.f);
        // Brings each case back to a running game before the next one; for the lost focus this is
        // what ends the pause.
        panel->ContinueGame();
        in.QueueKey(engine::Key::Escape, false);
        in.QueueKey(engine::Key::P, false);
        Frames(1);
    }
}

TEST_F(PausePanel, HomePopsTheTopPanelOfChaptersOneToThreeAndLoadsTheTitle) {
    for (int chapter = 1; chapter <= 4; ++chapter) {
        SCOPED_TRACE(chapter);
        Start(chapter);
        ASSERT_EQ(Stacked(chapter), 1u);
        panel->PauseGame();
        Frames(1);
        panel->homeButton->Click();
        // The click hides the panel and restores the time scale at once, while the scene changes
        // only with the next frame. The stack is therefore read before that frame.
        EXPECT_FALSE(Shown());
        EXPECT_EQ(host.time().timeScale, 1.f);
        EXPECT_EQ(Stacked(chapter), chapter == 4 ? 1u : 0u);
        Frames(1);
        EXPECT_EQ(host.SceneName(), "Start");
    }
}

TEST_F(PausePanel, CountersFollowTheStoreEveryFrameAlsoWhilePaused) {
    Start(2);
    engine::Text* coins = panel->coinValue.get();
    engine::Text* deaths = panel->dieValue.get();
    ASSERT_TRUE(coins && deaths);
    EXPECT_TRUE(coins->gameObject()->activeInHierarchy());  // on screen during play too
    panel->PauseGame();
    host.prefs().SetInt("coin_num", 7);
    host.prefs().SetInt("die_num", 42);
    Frames(1);
    EXPECT_EQ(coins->text, "7");
    EXPECT_EQ(deaths->text, "42");
    // A missing key must show as 0, not keep the 42 from the frame before.
    host.prefs().DeleteKey("die_num");
    Frames(1);
    EXPECT_EQ(deaths->text, "0");
}

// Each skip, pressed while paused in chapter one: the keys, the first checkpoint, the scene,
// and a clock that runs in it.
TEST_F(PausePanel, SkipsWriteTheNextChapterAndStartItRunning) {
    struct Row {
        void (*skip)(game::GamePanelHome&);
        int chapter;
        const char* lock;
        const char* record;
        bool announces;
    } rows[] = {
        {[](game::GamePanelHome& p) { p.TestGame(); }, 2, "0#0#1#1#1#1",
         R"({"type":"LevelTwo","name":"NodeOne","tag":"2","x":-8.0,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         false},
        {[](game::GamePanelHome& p) { p.TestGameTwo(); }, 3, "0#0#0#1#1#1",
         R"({"type":"LevelThree","name":"NodeOne","tag":"3","x":-6.0,"y":-3.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         true},
        {[](game::GamePanelHome& p) { p.TestGameThree(); }, 4, "0#0#0#0#1#1",
         R"({"type":"LevelFour","name":"NodeOne","tag":"4","x":7.0,"y":1.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         false},
    };
    for (const Row& r : rows) {
        const Chapter& c = kChapters[r.chapter - 1];
        SCOPED_TRACE(c.scene);
        Start(1);
        std::filesystem::remove(data / c.file);
        panel->PauseGame();
        Frames(1);
        log.Clear();
        r.skip(*panel);
        EXPECT_EQ(Contains(log.Lines(), "准备第三关啦"), r.announces);
        EXPECT_EQ(host.prefs().GetInt("level_num"), r.chapter);
        EXPECT_EQ(host.prefs().GetInt("level_max_num"), r.chapter);
        EXPECT_EQ(host.prefs().GetString("level_name"), c.levelName);
        EXPECT_EQ(host.prefs().GetString("level_lock"), r.lock);
        // The record is written off the game thread; the chapter opens on the next frame, once
        // the write is known to have landed.
        EXPECT_EQ(host.SceneName(), "SceneOne");
        Frames(1);
        EXPECT_EQ(ReadText(data / c.file), r.record);
        EXPECT_EQ(host.SceneName(), c.scene);
        EXPECT_EQ(host.time().timeScale, 1.f);
        const double t = host.time().time;
        Frames(2);
        EXPECT_GT(host.time().time, t);
        // One player in the chapter: chapter four's own body replaces the carried one.
        const std::vector<engine::GameObject*> players = host.FindAllWithTag("Player");
        ASSERT_EQ(players.size(), 1u);
        if (r.chapter == 4)
            EXPECT_NE(players[0]->GetComponent<game::PlayerConllisions>(), nullptr);
        else
            EXPECT_NE(players[0]->GetComponent<game::PlayerOne>(), nullptr);
    }
}

TEST_F(PausePanel, AFailedSkipWriteLogsItsLineAndStays) {
    Start(1);
    panel->PauseGame();
    Frames(1);
    log.Clear();
    {
        datatest::FileSizeLimit limit(20);  // the record is longer: its write fails
        ASSERT_TRUE(limit.Ok());
        panel->TestGameThree();
        Frames(1);  // the outcome of the write arrives as the next frame begins
    }
    EXPECT_TRUE(Contains(log.Lines(), "重置第4关数据异常啦"));
    EXPECT_EQ(host.prefs().GetInt("level_num"), 4);  // the keys were rewritten already
    Frames(2);
    EXPECT_EQ(host.SceneName(), "SceneOne");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(host.time().timeScale, 0.f);
    EXPECT_TRUE(game::PlayerOne::Instance);  // nobody was left without a player
}

TEST_F(PausePanel, UnsetButtonsAreNamedOnceAndTheRestWorks) {
    host.prefs().SetInt("level_num", 4);
    // Home refers to just the pause button and the panel. The panel starts inactive, so the click
    // below has to be what shows it.
    Json objects = {
        {{"name", "Pause"}, {"components", {{{"type", "Button"}}}}},
        {{"name", "Panel"}, {"active", false}},
        {{"name", "Home"},
         {"components", {{{"type", "GamePanelHome"}, {"pauseButton", "Pause"}, {"panelGame", "Panel"}}}}},
    };
    host.LoadSceneFromJson(Json{{"objects", objects}}, "Bare");
    log.Clear();
    host.Frame(kDt);
    for (const char* field : {"continueButton", "homeButton", "testButton"})
        EXPECT_TRUE(Contains(log.Lines(), std::string("暂停面板缺少按钮：") + field)) << field;
    EXPECT_FALSE(Contains(log.Lines(), "暂停面板缺少按钮：pauseButton"));
    // Exactly the three button lines: the missing counters are not reported. The same count after
    // more frames shows that the lines are not repeated.
    EXPECT_EQ(log.Lines().size(), 3u);
    host.FindByPath("Pause")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(host.FindByPath("Panel")->activeSelf());
    EXPECT_EQ(host.time().timeScale, 0.f);
    Frames(3);  // no counters set: nothing to write, nothing breaks
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
