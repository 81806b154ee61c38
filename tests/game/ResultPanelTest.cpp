// The failure and success panels, on the game's own panel templates: the death count, the pulsing
// countdown and its automatic replay, replay by chapter, and the next-chapter button's progress
// keys, checkpoint file and scene.
#include <limits>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/PanelManager.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIManager.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "game/progress/SoundManager.h"
#include "support/HostConfig.h"

namespace {

using datatest::ReadText;
using datatest::TempFolder;
using engine::Json;
using Lines = std::vector<std::string>;

const char* kManagers[] = {"UIManager", "SceneTwoUIManager", "SceneThreeUIManager", "SceneFourUIManager"};
const char* kRoots[] = {"GameRoot", "SceneTwoGameRoot", "SceneThreeGameRoot", "SceneFourGameRoot"};

constexpr float kDt = 1 / 60.f;

class ResultPanels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    // A chapter scene on the game's content: manager, root, camera, sound manager and a bare
    // player of the chapter. The first frame enters the play panel.
    void LoadChapter(int chapter) {
        host.prefs().SetInt("level_num", chapter);
        Json player = {{"name", "Player"}, {"tag", "Player"}, {"position", {-7.17f, 0, 0}}};
        if (chapter == 4)
            player["components"] = {{{"type", "Player"}}, {{"type", "PlayerConllisions"}}};
        else
            player["components"] = {{{"type", "PlayerOne"}}};
        Json objects = {
            {{"name", "Manager"}, {"components", {{{"type", kManagers[chapter - 1]}}}}},
            {{"name", "Root"}, {"components", {{{"type", kRoots[chapter - 1]}}}}},
            {{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}, {{"type", "FollowPlayer"}}}}},
            {{"template", "templates/SoundManager"}},
            player,
        };
        host.LoadSceneFromJson(Json{{"objects", objects}}, "Chapter");
        host.Frame(kDt);
    }

    game::PanelManager* Manager(int chapter) {
        switch (chapter) {
            case 1: return game::UIManager::Instance();
            case 2: return game::SceneTwoUIManager::Instance();
            case 3: return game::SceneThreeUIManager::Instance();
            default: return game::SceneFourUIManager::Instance();
        }
    }

    size_t Stacked(int chapter = 1) { return Manager(chapter)->StackedPanels().size(); }
    engine::Button* ButtonAt(const std::string& path) { return host.FindByPath(path)->GetComponent<engine::Button>(); }
    engine::Text* TextAt(const std::string& path) { return host.FindByPath(path)->GetComponent<engine::Text>(); }
    std::string Number() { return TextAt("UILose/Panel/Num")->text; }

    // Runs frames until the failure panel has left chapter one's stack; the frames it took, or -1.
    // `shown` gets the number as it reads at the end of every frame.
    int FramesUntilReplay(Lines* shown = nullptr, int limit = 400) {
        for (int f = 1; f <= limit; ++f) {
            host.Frame(kDt);
            if (shown && Stacked() == 2) shown->push_back(Number());
            if (Stacked() == 1) return f;
        }
        return -1;
    }

    // The frame (1-based) at which `text` first appears in `shown`, or -1.
    static int FirstFrame(const Lines& shown, const std::string& text) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == text) return static_cast<int>(i) + 1;
        return -1;
    }

    static bool Contains(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    datatest::QuietLog quiet;
    TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
    engine::LogCapture log;
};

// When the countdown should move, in frames at 60 a second: the first peak about 0.75 s after the
// panel first shows, each later one about a second after the one before. Each turn of the pulse
// overshoots its bound by up to a frame's change, so a peak can come a few frames late.
constexpr int kFirstPeak = 45;
constexpr int kPeakGap = 60;
::testing::AssertionResult Near(int frame, int expected) {
    if (frame >= expected && frame <= expected + 12) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frame << ", expected about " << expected;
}

TEST_F(ResultPanels, TheDeathCounterStopsAtTheLargestInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    for (auto [before, after] : {std::pair{kMax - 1, kMax}, std::pair{kMax, kMax}}) {
        host.prefs().SetInt("die_num", before);
        LoadChapter(1);
        game::PlayerOne::Instance->GoDie();
        EXPECT_EQ(host.prefs().GetInt("die_num"), after) << "from " << before;
    }
}

TEST_F(ResultPanels, FirstDeathCountsAndTheCountdownReplaysByItself) {
    host.prefs().SetInt("die_num", 5);
    LoadChapter(1);
    log.Clear();
    EXPECT_FALSE(host.stillHeld());
    game::PlayerOne::Instance->GoDie();
    EXPECT_EQ(host.prefs().GetInt("die_num"), 6);
    EXPECT_TRUE(host.stillHeld());  // the drawing side shows the moment of death behind the panel
    EXPECT_TRUE(Contains(log.Lines(), "失败场景：DoOnEntering"));
    ASSERT_EQ(Stacked(), 2u);
    engine::Ref<engine::GameObject> panel = host.FindByPath("UILose");

    // With the frame time at 0 the countdown stands still.
    host.time().timeScale = 0;
    for (int i = 0; i < 30; ++i) host.Frame(kDt);
    EXPECT_EQ(Number(), "3");
    EXPECT_FLOAT_EQ(host.FindByPath("UILose/Panel/Num")->transform().localScale().x, 0.8f);
    host.time().timeScale = 1;

    Lines shown;
    log.Clear();
    const int replayed = FramesUntilReplay(&shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "3");
    EXPECT_TRUE(Near(FirstFrame(shown, "2"), kFirstPeak));
    EXPECT_TRUE(Near(FirstFrame(shown, "1"), kFirstPeak + kPeakGap));
    EXPECT_TRUE(Near(replayed, kFirstPeak + 2 * kPeakGap));  // about 2.75 s
    EXPECT_TRUE(Contains(log.Lines(), "失败场景：DoOnExiting"));
    EXPECT_TRUE(Contains(log.Lines(), "游戏场景PlayingOne：DoOnResuming"));
    EXPECT_FALSE(game::PlayerOne::Instance->isDeading);
    EXPECT_FALSE(host.stillHeld());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf());
}

// Every death gets the whole countdown: whether the last one was cut short by the replay button
// at "2" or ran out by itself, the next entry shows "3" at the pulse's start and replays by
// itself between 2.7 and 3.0 s after the panel shows.
TEST_F(ResultPanels, EveryDeathCountsDownFromThreeAgain) {
    LoadChapter(1);
    game::PlayerOne::Instance->GoDie();
    for (int f = 0; f < 120 && Number() != "2"; ++f) host.Frame(kDt);
    ASSERT_EQ(Number(), "2");
    ButtonAt("UILose/Panel/Replay")->Click();
    ASSERT_EQ(Stacked(), 1u);

    for (const char* death : {"second", "third"}) {
        SCOPED_TRACE(death);
        game::PlayerOne::Instance->GoDie();
        EXPECT_EQ(Number(), "3");
        EXPECT_FLOAT_EQ(host.FindByPath("UILose/Panel/Num")->transform().localScale().x, 0.8f);
        Lines shown;
        const int replayed = FramesUntilReplay(&shown);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "3");
        EXPECT_TRUE(Near(FirstFrame(shown, "2"), kFirstPeak));
        EXPECT_TRUE(Near(FirstFrame(shown, "1"), kFirstPeak + kPeakGap));
        const float seconds = static_cast<float>(replayed) * kDt;
        EXPECT_GE(seconds, 2.7f);
        EXPECT_LE(seconds, 3.0f);
    }
    EXPECT_EQ(host.prefs().GetInt("die_num"), 3);
}

TEST_F(ResultPanels, ReplayPopsTheStackOfTheChapterInLevelNum) {
    // Chapter four: its own manager and its own body's death latch.
    LoadChapter(4);
    game::PlayerConllisions::Instance->GoDie();
    host.Frame(kDt);
    ASSERT_EQ(Stacked(4), 2u);
    game::UIBase* lose = host.FindByPath("UILose")->GetComponent<game::UIBase>();
    ButtonAt("UILose/Panel/Replay")->Click();
    EXPECT_EQ(Stacked(4), 1u);
    EXPECT_FALSE(game::PlayerConllisions::Instance->isDeading);
    // A second replay in the same entry does nothing.
    lose->CallOperation("OnRePlayClick");
    EXPECT_EQ(Stacked(4), 1u);

    // Any other number only spends the latch.
    LoadChapter(1);
    game::PlayerOne::Instance->GoDie();
    host.Frame(kDt);
    host.prefs().SetInt("level_num", 0);
    ButtonAt("UILose/Panel/Replay")->Click();
    EXPECT_EQ(Stacked(), 2u);
    EXPECT_TRUE(game::PlayerOne::Instance->isDeading);
    host.prefs().SetInt("level_num", 1);
    ButtonAt("UILose/Panel/Replay")->Click();
    EXPECT_EQ(Stacked(), 2u);
}

TEST_F(ResultPanels, TheJumpControlReplaysAtOnceAfterAQuarterSecond) {
    struct Case {
        const char* what;
        engine::Key key;      // Key::Count: the on-screen jump button (a finger or a gamepad's A)
    };
    const Case cases[] = {{"Space", engine::Key::Space}, {"Up", engine::Key::Up}, {"W", engine::Key::W},
                          {"jump button", engine::Key::Count}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadChapter(1);
        auto press = [&] {
            if (c.key == engine::Key::Count) {
                host.input().RaiseButtonDown("JumpButton");
            } else {
                host.input().QueueKey(c.key, true);
                host.input().QueueKey(c.key, false);
            }
            host.Frame(kDt);
        };
        game::PlayerOne::Instance->GoDie();
        const double diedAt = host.time().time;
        host.Frame(kDt);
        ASSERT_EQ(Stacked(), 2u);
        // Still the jump of the life that just ended: the panel stays.
        press();
        EXPECT_EQ(Stacked(), 2u);
        while (host.time().time < diedAt + 0.3) host.Frame(kDt);
        ASSERT_EQ(Stacked(), 2u) << "the countdown runs on while nothing is pressed";
        EXPECT_EQ(Number(), "3");
        press();
        EXPECT_EQ(Stacked(), 1u);
        EXPECT_FALSE(game::PlayerOne::Instance->isDeading);
    }
}

TEST_F(ResultPanels, ExitGoesToTheTitleScreen) {
    LoadChapter(1);
    game::PlayerOne::Instance->GoDie();
    host.Frame(kDt);
    ButtonAt("UILose/Panel/Exit")->Click();
    host.Frame(kDt);
    EXPECT_EQ(host.SceneName(), "Start");

    // The success panel's exit also stops the music. Reaching the goal plays the goal jingle.
    LoadChapter(2);
    game::SceneTwoUIManager::Instance()->PushUIPanel("UISuccess");
    EXPECT_TRUE(game::SoundManager::Instance->audioSourceGoal->isPlaying());
    host.Frame(kDt);
    game::SoundManager::Instance->PlaySceneBg("");
    engine::Ref<engine::AudioSource> music = game::SoundManager::Instance->audioSourceBg;
    ButtonAt("UISuccess/Panel/Exit")->Click();
    EXPECT_FALSE(music->isPlaying());
    host.Frame(kDt);
    EXPECT_EQ(host.SceneName(), "Start");
}

TEST_F(ResultPanels, CompletingAChapterOpensTheNextOne) {
    struct Row {
        int chapter;
        Lines logged;  // what the button writes before the checkpoint file
        int next;
        const char* levelName;
        const char* levelLock;
        const char* file;
        const char* record;
        const char* scene;
        bool playerKept;  // chapter four brings its own body
    };
    const Row rows[] = {
        {1, {}, 2, "LevelTwo", "0#0#0#1#1#1", "LevelTwo.json",
         R"({"type":"LevelTwo","name":"NodeOne","tag":"2","x":-8.0,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         "SceneTwo", true},
        {2, {"准备第三关啦"}, 3, "LevelThree", "0#0#0#1#1#1", "LevelThree.json",
         R"({"type":"LevelThree","name":"NodeOne","tag":"3","x":-6.0,"y":-3.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         "SceneThree", true},
        {3, {}, 4, "LevelFour", "0#0#0#0#1#1", "LevelFour.json",
         R"({"type":"LevelFour","name":"NodeOne","tag":"4","x":7.0,"y":1.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})",
         "SceneFour", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("chapter " + std::to_string(r.chapter));
        // Chapter three had been opened before: completing chapter one or two keeps it open.
        host.prefs().SetInt("level_max_num", 3);
        host.prefs().SetString("level_lock", "0#0#0#1#1#1");
        LoadChapter(r.chapter);
        host.prefs().SetInt("coin_num", 4);
        host.prefs().SetInt("die_num", 9);
        engine::Ref<engine::GameObject> player = game::PlayerOne::Instance->gameObject();
        ASSERT_TRUE(game::SoundManager::Instance->audioSourceBg->isPlaying());

        Manager(r.chapter)->PushUIPanel("UISuccess");
        host.Frame(kDt);
        EXPECT_EQ(TextAt("UISuccess/Panel/Level")->text, "Level  " + std::to_string(r.chapter));
        EXPECT_EQ(TextAt("UISuccess/Panel/Coins")->text, "4");
        EXPECT_EQ(TextAt("UISuccess/Panel/Deaths")->text, "9");
        EXPECT_FALSE(game::SoundManager::Instance->audioSourceBg->isPlaying());

        log.Clear();
        ButtonAt("UISuccess/Panel/Next")->Click();
        EXPECT_EQ(host.prefs().GetInt("level_num"), r.next);
        EXPECT_EQ(host.prefs().GetInt("level_max_num"), std::max(3, r.next));
        EXPECT_EQ(host.prefs().GetString("level_name"), r.levelName);
        EXPECT_EQ(host.prefs().GetString("level_lock"), r.levelLock);
        const Lines& lines = log.Lines();
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::min(lines.size(), r.logged.size())), r.logged);

        // The next chapter opens on the next frame, once its record is known to be written.
        host.Frame(kDt);
        EXPECT_EQ(ReadText(data / r.file), r.record);
        EXPECT_EQ(host.SceneName(), r.scene);
        EXPECT_EQ(static_cast<bool>(player), r.playerKept);
    }
}

TEST_F(ResultPanels, CompletingChapterFourOpensTheEnding) {
    LoadChapter(4);
    game::SceneFourUIManager::Instance()->PushUIPanel("UISuccess");
    host.Frame(kDt);
    EXPECT_EQ(TextAt("UISuccess/Panel/Level")->text, "Level  4");
    const auto prefs = host.prefs().All();

    ButtonAt("UISuccess/Panel/Next")->Click();
    EXPECT_EQ(host.prefs().All(), prefs) << "no progress key changes";
    EXPECT_FALSE(std::filesystem::exists(data / "LevelFour.json"));
    host.Frame(kDt);
    EXPECT_EQ(host.SceneName(), "Ending");
    host.Frame(kDt);
    EXPECT_EQ(host.prefs().GetInt("game_finished"), 1);
}

TEST_F(ResultPanels, TheSuccessPanelRecordsEachRunAgainstTheChaptersBest) {
    struct Try {
        int deaths;
        int frames;           // played before the goal
        const char* opening;  // the record line
        int bestDeaths;
        int bestFrames;  // the best time after this run, in frames
    };
    const Try tries[] = {
        {3, 120, "First clear: 0:02.0, 3 deaths", 3, 120},
        {1, 240, "New fewest deaths! 0:04.0, 1 death", 1, 120},
        {5, 60, "New best time! 0:01.0, 5 deaths", 1, 60},
        {0, 30, "New best time and fewest deaths! 0:00.5, 0 deaths", 0, 30},
        // Nothing beaten: the line says what the best is.
        {2, 90, "0:01.5, 2 deaths  (best 0:00.5, 0)", 0, 30},
    };
    for (const Try& t : tries) {
        SCOPED_TRACE(t.opening);
        LoadChapter(2);  // the play panel's entry begins a run; its first frame is not counted
        host.prefs().SetInt("die_num", host.prefs().GetInt("die_num") + t.deaths);
        for (int f = 0; f < t.frames; ++f) host.Frame(kDt);
        game::SceneTwoUIManager::Instance()->PushUIPanel("UISuccess");
        host.Frame(kDt);
        EXPECT_EQ(TextAt("UISuccess/Panel/Record")->text, t.opening);
        EXPECT_EQ(host.prefs().GetInt("best_deaths_2"), t.bestDeaths);
        EXPECT_NEAR(host.prefs().GetInt("best_ms_2"), t.bestFrames * 1000 / 60, 20);
        EXPECT_EQ(host.prefs().GetInt("run_chapter"), 0) << "the run is over";

        // The panel shown again in the same scene counts nothing more.
        host.prefs().SetInt("coin_num", 7);
        game::SceneTwoUIManager::Instance()->PopUIPanel();
        game::SceneTwoUIManager::Instance()->PushUIPanel("UISuccess");
        EXPECT_EQ(host.prefs().GetInt("best_deaths_2"), t.bestDeaths);
        EXPECT_EQ(host.prefs().GetInt("finish_coins_2"), 0);
    }
}

TEST_F(ResultPanels, ACheckpointThatCannotBeWrittenKeepsTheScene) {
    LoadChapter(1);
    game::UIManager::Instance()->PushUIPanel("UISuccess");
    host.Frame(kDt);
    log.Clear();
    {
        datatest::FileSizeLimit limit(20);  // the record is longer: its write fails
        ASSERT_TRUE(limit.Ok());
        ButtonAt("UISuccess/Panel/Next")->Click();
        host.Frame(kDt);  // the outcome of the write arrives as the next frame begins
    }
    EXPECT_TRUE(Contains(log.Lines(), "重置第二关数据异常啦"));
    EXPECT_EQ(host.prefs().GetInt("level_num"), 2);  // the keys were rewritten all the same
    EXPECT_FALSE(std::filesystem::exists(data / "LevelTwo.json"));

    // The button is spent for this entry.
    log.Clear();
    ButtonAt("UISuccess/Panel/Next")->Click();
    EXPECT_TRUE(log.Lines().empty());
    host.Frame(kDt);
    EXPECT_EQ(host.SceneName(), "Chapter");
}

}  // namespace
