// The chapter select on the shipped "StartMenu" scene: which chapters show open, which presses
// take the selection, and what starting a chapter writes and loads. The chapter scenes are
// stand-ins here (empty scenes of the same names), so a load can be seen to happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/StartMenu.h"
#include "support/HostConfig.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadText;
using datatest::TempFolder;
using datatest::WriteText;
using Lines = std::vector<std::string>;

// Frames put in the menu's sprite list before it starts, so that every frame the menu sets
// can be told from the look the scene was drawn with.
const char* kPlain = "sprites/ui_icons#coin";
const char* kSelected = "sprites/ui_icons#skull";
// The look the scene is drawn with.
const char* kDrawnSelected = "sprites/ui_chapter#selected";
const char* kDrawnPlain = "sprites/ui_chapter#plain";

// The screen shows the four chapters there are; five and six are reached only through their
// operations (a store or a script that names them).
const char* kButtons[] = {"LevelOne", "LevelTwo", "LevelThree", "LevelFour"};

const char* kNodeThreeOfThree =
    R"({"type":"LevelThree","name":"NodeThree","tag":"3","x":120.5,"y":-1.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})";

fs::path RepoContent() { return fs::path(TRAPLINE_TEST_FIXTURES).parent_path().parent_path() / "content"; }

class StartMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    StartMenuTest() {
        // The two shipped screens with the shipped sprites, and empty chapter scenes.
        fs::create_directories(content / "scenes");
        for (const char* scene : {"Start", "StartMenu"})
            fs::copy_file(RepoContent() / "scenes" / (std::string(scene) + ".json"),
                          content / "scenes" / (std::string(scene) + ".json"));
        fs::create_directory_symlink(RepoContent() / "sprites", content / "sprites");
        fs::create_directory_symlink(RepoContent() / "templates", content / "templates");
        fs::create_directory_symlink(RepoContent() / "sounds", content / "sounds");
        fs::copy_file(RepoContent() / "project.json", content / "project.json");
        for (const char* scene : {"SceneOne", "SceneTwo", "SceneThree", "SceneFour"})
            WriteText(content / "scenes" / (std::string(scene) + ".json"), R"({"objects": []})");
    }

    // Opens the chapter select with this "level_max_num" (none when negative) and runs its
    // first frame, the menu's start.
    game::StartMenu& Open(int maxNum) {
        if (maxNum >= 0) host.prefs().SetInt("level_max_num", maxNum);
        host.LoadSceneNow("StartMenu");
        menu = host.FindObjectOfType<game::StartMenu>();
        EXPECT_NE(menu, nullptr);
        menu->spritesArray = {engine::SpriteRef{kPlain}, engine::SpriteRef{kSelected}};
        host.Frame(1 / 60.f);
        return *menu;
    }

    // Presses chapter k's button (1..4), or for 5 and 6 runs what their button would.
    void Press(int chapter) {
        if (chapter > 4) {
            EXPECT_TRUE(menu->CallOperation(chapter == 5 ? "StartLevelFive" : "StartLevelSix"));
            return;
        }
        Click("Canvas/BgPanel/Panel/" + std::string(kButtons[chapter - 1]));
    }
    void Click(const std::string& path) {
        engine::GameObject* o = host.FindByPath(path);
        ASSERT_NE(o, nullptr) << path;
        auto* b = o->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    void PressStart() { Click("Canvas/BgPanel/Panel/Ok"); }

    // The frames of chapters 1..4 as shown now.
    Lines Frames() {
        Lines out;
        for (int k = 1; k <= 4; ++k) {
            engine::GameObject* o = host.FindByPath(game::StartMenu::ChapterButtonPath(k));
            auto* img = o ? o->GetComponent<engine::Image>() : nullptr;
            out.push_back(img ? img->sprite.name : "(no image)");
        }
        return out;
    }
    // Whether the lock images of chapters 2, 3 and 4 show.
    std::vector<bool> Locks() {
        std::vector<bool> out;
        for (int k = 2; k <= 4; ++k) {
            engine::GameObject* o = host.FindByPath(game::StartMenu::LockImagePath(k));
            out.push_back(o && o->activeSelf());
        }
        return out;
    }

    datatest::QuietLog quiet;
    TempFolder data;
    TempFolder content;
    engine::Engine host{testhost::Config(data.Path(), content.Path())};
    engine::LogCapture log;
    game::StartMenu* menu = nullptr;
};

TEST_F(StartMenuTest, TheOpenChaptersShowAtStart) {
    struct Case {
        int maxNum;
        Lines frames;
        std::vector<bool> locks;  // chapters 2, 3, 4
    };
    const Case cases[] = {
        {1, {kDrawnSelected, kDrawnPlain, kDrawnPlain, kDrawnPlain}, {true, true, true}},
        {2, {kDrawnSelected, kPlain, kDrawnPlain, kDrawnPlain}, {false, true, true}},
        {3, {kDrawnSelected, kPlain, kPlain, kDrawnPlain}, {false, false, true}},
        // Chapter four can be started once reached, so it shows open too.
        {4, {kDrawnSelected, kPlain, kPlain, kPlain}, {false, false, false}},
        // No key at all: nothing is open, nothing changes.
        {-1, {kDrawnSelected, kDrawnPlain, kDrawnPlain, kDrawnPlain}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxNum);
        host.prefs().DeleteAll();
        host.prefs().SetString("level_lock", "0#0#1#1#1#1");
        game::StartMenu& m = Open(c.maxNum);
        EXPECT_EQ(Frames(), c.frames);
        EXPECT_EQ(Locks(), c.locks);
        EXPECT_EQ(m.maxNum, c.maxNum < 0 ? 0 : c.maxNum);
        EXPECT_EQ(m.lockLevel, "0#0#1#1#1#1");
        EXPECT_EQ(m.num, 1);
        EXPECT_EQ(m.levelName, "LevelOne");
    }
}

TEST_F(StartMenuTest, OnlyOpenChaptersTakeTheSelection) {
    game::StartMenu& m = Open(3);
    Press(3);
    EXPECT_EQ(m.num, 3);
    EXPECT_EQ(m.levelName, "LevelThree");
    EXPECT_EQ(Frames(), (Lines{kPlain, kPlain, kSelected, kPlain}));

    Press(4);  // above the highest open chapter: nothing changes, chapter three stays chosen
    EXPECT_EQ(m.num, 3);
    EXPECT_EQ(m.levelName, "LevelThree");
    EXPECT_EQ(Frames(), (Lines{kPlain, kPlain, kSelected, kPlain}));

    Press(2);
    EXPECT_EQ(m.num, 2);
    EXPECT_EQ(m.levelName, "LevelTwo");
    EXPECT_EQ(Frames(), (Lines{kPlain, kSelected, kPlain, kPlain}));

    Press(1);
    EXPECT_EQ(m.num, 1);
    EXPECT_EQ(m.levelName, "LevelOne");
    EXPECT_EQ(Frames(), (Lines{kSelected, kPlain, kPlain, kPlain}));
}

TEST_F(StartMenuTest, OnFirstRunOnlyChapterOneCanBeChosenAndStarted) {
    // From the title screen, as a new player would.
    host.LoadSceneNow("Start");
    host.Frame(1 / 60.f);
    Click("Canvas/BeginButton");
    host.Frame(1 / 60.f);
    ASSERT_EQ(host.SceneName(), "StartMenu");
    host.Frame(1 / 60.f);
    auto* m = host.FindObjectOfType<game::StartMenu>();
    ASSERT_NE(m, nullptr);

    Press(2);
    EXPECT_EQ(m->num, 1);
    Press(1);  // chapter one alone is open: the other buttons keep their look
    EXPECT_EQ(m->num, 1);
    EXPECT_EQ(Frames(), (Lines{kDrawnSelected, kDrawnPlain, kDrawnPlain, kDrawnPlain}));
    EXPECT_EQ(Locks(), (std::vector<bool>{true, true, true}));

    log.Clear();
    PressStart();
    const std::string record =
        R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})";
    EXPECT_EQ(log.Lines(), (Lines{host.data().RootText() + "/LevelOne.json", "False", "<<<<<<<<<<<<<<<<",
                                  ">>>>>>>>>>>>", record}));
    EXPECT_EQ(host.prefs().GetString("level_name"), "LevelOne");
    EXPECT_EQ(host.prefs().GetInt("level_num"), 1);
    EXPECT_EQ(host.prefs().GetInt("level_max_num"), 1);
    EXPECT_EQ(host.prefs().GetString("level_lock"), "0#1#1#1#1#1");
    // The write's outcome comes as the next frame begins, and the chapter opens in that frame.
    host.Frame(1 / 60.f);
    EXPECT_EQ(ReadText(data / "LevelOne.json"), record);
    ASSERT_GE(log.Lines().size(), 6u);
    EXPECT_EQ(log.Lines()[5], "存储数据成功");
    EXPECT_EQ(host.SceneName(), "SceneOne");
}

TEST_F(StartMenuTest, StartingAChapterResetsItsCheckpointToTheFirstOne) {
    struct Row {
        int chapter;
        const char* file;
        const char* scene;
        const char* record;
    };
    const Row rows[] = {
        {1, "LevelOne.json", "SceneOne",
         R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        {2, "LevelTwo.json", "SceneTwo",
         R"({"type":"LevelTwo","name":"NodeOne","tag":"2","x":-8.0,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        {3, "LevelThree.json", "SceneThree",
         R"({"type":"LevelThree","name":"NodeOne","tag":"3","x":-6.0,"y":-3.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
        {4, "LevelFour.json", "SceneFour",
         R"({"type":"LevelFour","name":"NodeOne","tag":"4","x":-6.0,"y":2.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})"},
    };
    // Chapter three has been played up to its third checkpoint.
    WriteText(data / "LevelThree.json", kNodeThreeOfThree);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chapter);
        host.prefs().SetInt("level_num", 1);
        Open(4);
        Press(r.chapter);
        log.Clear();
        PressStart();
        ASSERT_GE(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[1], r.chapter == 3 ? "True" : "False");  // chapter three's file was there
        EXPECT_EQ(host.prefs().GetInt("level_num"), r.chapter);
        EXPECT_EQ(host.prefs().GetString("level_name"), kButtons[r.chapter - 1]);
        EXPECT_EQ(host.prefs().GetInt("level_max_num"), 4);  // never changed here
        host.Frame(1 / 60.f);
        EXPECT_EQ(ReadText(data / r.file), r.record);
        ASSERT_GE(log.Lines().size(), 6u);
        EXPECT_EQ(log.Lines()[5], "存储数据成功");
        EXPECT_EQ(host.SceneName(), r.scene);
    }
}

TEST_F(StartMenuTest, TheScreenShowsOnlyTheFourChapters) {
    Open(4);
    for (const char* spare : {"LevelFive", "LevelSix"})
        EXPECT_EQ(host.FindByPath("Canvas/BgPanel/Panel/" + std::string(spare)), nullptr) << spare;
    int tiles = 0;
    for (const char* tile : kButtons)
        if (engine::GameObject* o = host.FindByPath("Canvas/BgPanel/Panel/" + std::string(tile)))
            tiles += o->activeInHierarchy() && o->GetComponent<engine::Button>() ? 1 : 0;
    EXPECT_EQ(tiles, 4);
}

TEST_F(StartMenuTest, ChaptersFiveAndSixTakeTheSelectionButDoNotStart) {
    for (int chapter : {5, 6}) {
        SCOPED_TRACE(chapter);
        fs::remove(data / "LevelTwo.json");
        host.prefs().SetInt("level_num", 2);
        host.prefs().SetString("level_name", "LevelTwo");
        game::StartMenu& m = Open(3);
        Press(2);
        Press(chapter);
        EXPECT_EQ(m.num, chapter);
        EXPECT_EQ(m.levelName, chapter == 5 ? "LevelFive" : "LevelSix");
        EXPECT_EQ(Frames(), (Lines{kPlain, kSelected, kPlain, kPlain}));  // no frame moves

        log.Clear();
        PressStart();
        host.Frame(1 / 60.f);
        EXPECT_EQ(host.SceneName(), "StartMenu");
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(host.prefs().GetInt("level_num"), 2);
        EXPECT_EQ(host.prefs().GetString("level_name"), "LevelTwo");
        EXPECT_FALSE(fs::exists(data / "LevelTwo.json"));

        // Choosing an open chapter again makes the start button work again.
        Press(2);
        PressStart();
        host.Frame(1 / 60.f);
        EXPECT_EQ(host.SceneName(), "SceneTwo");
    }
}

TEST_F(StartMenuTest, AnExtraChapterLetThroughByTheStoreIsOnlyAFailedLoad) {
    // A store that claims chapter five is open (no build of the game writes this).
    game::StartMenu& m = Open(5);
    Press(5);
    ASSERT_EQ(m.num, 5);
    log.Clear();
    PressStart();
    EXPECT_EQ(host.prefs().GetInt("level_num"), 5);
    EXPECT_EQ(host.prefs().GetString("level_name"), "LevelFive");
    host.Frame(1 / 60.f);
    EXPECT_EQ(host.SceneName(), "StartMenu");  // there is no "SceneFive": the screen stays
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("Cannot load scene", 0), 0u) << log.Lines()[0];
    host.data().Flush();  // the preference save of that frame is on disk
    for (const auto& e : fs::directory_iterator(data.Path())) {
        if (e.path().filename() != engine::DataFolder::kLockName) {
            EXPECT_EQ(e.path().extension(), ".store") << "no checkpoint file for chapter five: " << e.path();
        }
    }
}

TEST_F(StartMenuTest, AFailedCheckpointWriteKeepsTheScreen) {
    const char* lines[] = {"重置第一关数据异常啦", "重置第二关数据异常啦", "重置第三关数据异常啦",
                           "重置第四关数据异常啦"};
    for (int chapter = 1; chapter <= 4; ++chapter) {
        SCOPED_TRACE(chapter);
        Open(4);
        Press(chapter);
        log.Clear();
        {
            datatest::FileSizeLimit limit(10);  // no record fits: the write fails
            ASSERT_TRUE(limit.Ok());
            PressStart();
            host.Frame(1 / 60.f);  // the outcome of the write arrives as the next frame begins
        }
        // (The preference save at the end of that frame fails under the limit too.)
        EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), lines[chapter - 1]), log.Lines().end());
        int failures = 0;
        for (const std::string& l : log.Lines()) failures += l.rfind("存储数据失败", 0) == 0;
        EXPECT_EQ(failures, 2);
        EXPECT_FALSE(fs::exists(data / (std::string(kButtons[chapter - 1]) + ".json")));
        // The keys were written before the record.
        EXPECT_EQ(host.prefs().GetInt("level_num"), chapter);
        EXPECT_EQ(host.prefs().GetString("level_name"), kButtons[chapter - 1]);
        host.Frame(1 / 60.f);
        EXPECT_EQ(host.SceneName(), "StartMenu");
    }
}

TEST_F(StartMenuTest, CloseGoesBackToTheTitleScreen) {
    Open(2);
    Press(2);
    Click("Canvas/BgPanel/Panel/Close");
    host.Frame(1 / 60.f);
    EXPECT_EQ(host.SceneName(), "Start");
    EXPECT_FALSE(fs::exists(data / "LevelTwo.json"));
    EXPECT_EQ(host.prefs().GetInt("level_num"), 0);  // nothing was started
}

// A tap on a locked chapter is refused out loud: its button shakes for a moment and comes back
// to its place, and the locked sound plays. An open chapter does neither.
TEST_F(StartMenuTest, ALockedChapterShakesAndBuzzes) {
    game::StartMenu& m = Open(2);
    engine::UIRect* three = host.FindByPath(game::StartMenu::ChapterButtonPath(3))->GetComponent<engine::UIRect>();
    engine::AudioSource* buzz = host.FindByPath("TitleSound/Locked")->GetComponent<engine::AudioSource>();
    const float home = three->offset.x;
    Press(2);
    EXPECT_EQ(m.shakingChapter(), 0);
    EXPECT_FALSE(buzz->isPlaying());

    Press(3);
    EXPECT_EQ(m.shakingChapter(), 3);
    EXPECT_TRUE(buzz->isPlaying());
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
        host.Frame(1 / 60.f);
        furthest = std::max(furthest, std::abs(three->offset.x - home));
    }
    EXPECT_GT(furthest, 2.f);
    EXPECT_EQ(m.shakingChapter(), 0);
    EXPECT_FLOAT_EQ(three->offset.x, home);
    EXPECT_EQ(m.num, 2);  // the selection stays
}

}  // namespace

namespace {

TEST_F(StartMenuTest, AFinishedChapterShowsItsBestResultOnItsTile) {
    host.prefs().SetInt("best_deaths_2", 3);
    host.prefs().SetInt("best_ms_2", 83450);
    host.prefs().SetInt("best_deaths_4", 0);
    host.prefs().SetInt("best_ms_4", 41000);
    host.prefs().SetInt("best_deaths_3", 7);  // half a result (a hand-edited store): not shown
    Open(4);
    Lines lines;
    for (int k = 1; k <= 4; ++k) {
        engine::GameObject* o = host.FindByPath(game::StartMenu::ChapterButtonPath(k) + "/Best");
        ASSERT_NE(o, nullptr) << k;
        lines.push_back(o->GetComponent<engine::Text>()->text);
    }
    EXPECT_EQ(lines, (Lines{"", "\u26203  1:23.4", "", "\u26200  0:41.0"}));
}

}  // namespace
