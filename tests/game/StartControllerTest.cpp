// The title screen on the shipped "Start" scene: first-run seeding of the progress keys, keys
// already there left alone, and its two buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/StartController.h"
#include "game/player/PlayerOne.h"
#include "game/progress/SaveJsonFile.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace {

using datatest::TempFolder;

class StartControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    // Loads the title screen and runs its first frame (the controller's start).
    void OpenTitle() {
        host.LoadSceneNow("Start");
        host.Frame(1 / 60.f);
    }

    engine::Button* ButtonOf(engine::Ref<engine::Button> game::StartController::*field) {
        auto* c = host.FindObjectOfType<game::StartController>();
        return c ? (c->*field).get() : nullptr;
    }

    datatest::QuietLog quiet;
    TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
    engine::Preferences& prefs = host.prefs();
};

TEST_F(StartControllerTest, FirstRunSeedsTheProgressKeys) {
    OpenTitle();
    EXPECT_EQ(prefs.GetInt("level_num", -1), 1);
    EXPECT_EQ(prefs.GetInt("level_max_num", -1), 1);
    EXPECT_EQ(prefs.GetString("level_name"), "LevelOne");
    EXPECT_EQ(prefs.GetString("level_lock"), "0#1#1#1#1#1");
    EXPECT_TRUE(prefs.HasKey("coin_num"));
    EXPECT_EQ(prefs.GetInt("coin_num", -1), 0);
    EXPECT_FALSE(prefs.HasKey("die_num"));
    EXPECT_EQ(prefs.All().size(), 5u);  // nothing but the five keys
}

TEST_F(StartControllerTest, KeysAlreadyThereAreNeverOverwritten) {
    // A player well into the game, and a store that holds only some of the keys.
    OpenTitle();
    prefs.SetInt("level_num", 3);
    prefs.SetInt("level_max_num", 4);
    prefs.SetString("level_name", "LevelThree");
    prefs.SetString("level_lock", "0#0#0#0#1#1");
    prefs.SetInt("coin_num", 12);
    OpenTitle();
    EXPECT_EQ(prefs.GetInt("level_num"), 3);
    EXPECT_EQ(prefs.GetInt("level_max_num"), 4);
    EXPECT_EQ(prefs.GetString("level_name"), "LevelThree");
    EXPECT_EQ(prefs.GetString("level_lock"), "0#0#0#0#1#1");
    EXPECT_EQ(prefs.GetInt("coin_num"), 12);

    prefs.DeleteAll();
    prefs.SetInt("level_max_num", 2);
    prefs.SetInt("coin_num", 5);
    OpenTitle();
    EXPECT_EQ(prefs.GetInt("level_num"), 1);
    EXPECT_EQ(prefs.GetInt("level_max_num"), 2);
    EXPECT_EQ(prefs.GetString("level_name"), "LevelOne");
    EXPECT_EQ(prefs.GetString("level_lock"), "0#1#1#1#1#1");
    EXPECT_EQ(prefs.GetInt("coin_num"), 5);
}

TEST_F(StartControllerTest, BeginOpensTheChapterSelectAndQuitClosesTheGame) {
    OpenTitle();
    // The title tune plays on the title.
    engine::AudioSource* tune = host.FindByPath("TitleSound/Bg")->GetComponent<engine::AudioSource>();
    EXPECT_TRUE(tune->isPlaying());
    EXPECT_EQ(tune->clip, "sounds/title");
    engine::Button* quit = ButtonOf(&game::StartController::quitGame);
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(host.QuitRequested());
    quit->Click();
    EXPECT_TRUE(host.QuitRequested());

    engine::Button* begin = ButtonOf(&game::StartController::beginGame);
    ASSERT_NE(begin, nullptr);
    EXPECT_NE(begin, quit);
    begin->Click();
    EXPECT_EQ(host.SceneName(), "Start");  // the load waits for the end of the frame
    host.Frame(1 / 60.f);
    EXPECT_EQ(host.SceneName(), "StartMenu");
}

// A host that cannot close itself (a browser page) offers no Quit; the rest of the title stays.
TEST_F(StartControllerTest, QuitIsNotOfferedWhereTheGameCannotQuit) {
    host.SetCanQuit(false);
    OpenTitle();
    engine::Button* quit = ButtonOf(&game::StartController::quitGame);
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(quit->gameObject()->activeInHierarchy());
    engine::Button* begin = ButtonOf(&game::StartController::beginGame);
    ASSERT_NE(begin, nullptr);
    EXPECT_TRUE(begin->gameObject()->activeInHierarchy());
}

// Every file of the data folder with its bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = datatest::ReadText(entry.path());
    return files;
}

TEST_F(StartControllerTest, ContinueShowsOnlyOnceAChapterWasStarted) {
    auto shown = [&] {
        engine::Button* b = ButtonOf(&game::StartController::continueGame);
        return b && b->gameObject()->activeSelf();
    };
    OpenTitle();  // first run: no checkpoint anywhere
    EXPECT_FALSE(shown());
    ASSERT_NE(ButtonOf(&game::StartController::continueGame), nullptr);

    // A checkpoint of another chapter than the one in "level_num" does not count.
    ASSERT_TRUE(game::SaveJsonFile::WriteJsonContent(testrecords::Record("LevelTwo", "NodeOne", "2", -8, 0, 0),
                                                     "LevelTwo.json"));
    OpenTitle();
    EXPECT_FALSE(shown());
    prefs.SetInt("level_num", 2);
    OpenTitle();
    EXPECT_TRUE(shown());
    // A damaged file or a number without a chapter hides it again.
    datatest::WriteText(data / "LevelTwo.json", "{not json");
    OpenTitle();
    EXPECT_FALSE(shown());
    prefs.SetInt("level_num", 5);
    EXPECT_FALSE(game::StartController::CanContinue());
}

TEST_F(StartControllerTest, ContinueLoadsTheChapterAtItsCheckpointAndWritesNothing) {
    OpenTitle();
    prefs.SetInt("level_max_num", 2);
    ASSERT_TRUE(game::SaveJsonFile::WriteJsonContent(testrecords::Record("LevelOne", "NodeTwo", "1", 56, -1, 0),
                                                     "LevelOne.json"));
    OpenTitle();
    host.data().Flush();  // the preference saves so far are on disk
    const auto keysBefore = prefs.All();
    const auto filesBefore = FilesIn(data.Path());

    engine::Button* resume = ButtonOf(&game::StartController::continueGame);
    ASSERT_NE(resume, nullptr);
    ASSERT_TRUE(resume->gameObject()->activeSelf());
    resume->Click();
    host.Frame(1 / 60.f);
    EXPECT_EQ(host.SceneName(), "SceneOne");
    EXPECT_EQ(prefs.All(), keysBefore);
    host.data().Flush();
    EXPECT_EQ(FilesIn(data.Path()), filesBefore);

    // The chapter's play panel puts the player at the stored checkpoint, not at the start.
    for (int i = 0; i < 3; ++i) host.Frame(1 / 60.f);
    ASSERT_NE(game::PlayerOne::Instance.get(), nullptr);
    EXPECT_NEAR(game::PlayerOne::Instance->transform().position().x, 56, 0.5);
    EXPECT_EQ(game::SaveJsonFile::ReadJsonObject<game::GuanKaBean>("LevelOne.json"),
              testrecords::Record("LevelOne", "NodeTwo", "1", 56, -1, 0));
}

// Chapter four brings its own body: a player carried over from an earlier chapter does not come
// along, as when the success panel opens that chapter.
TEST_F(StartControllerTest, ContinueIntoChapterFourLeavesTheCarriedPlayerBehind) {
    OpenTitle();
    prefs.SetInt("level_num", 4);
    ASSERT_TRUE(game::SaveJsonFile::WriteJsonContent(testrecords::Record("LevelFour", "NodeOne", "4", 7, 1, 0),
                                                     "LevelFour.json"));
    OpenTitle();
    engine::GameObject* carried = host.CreateObject("Carried");
    carried->tag = "Player";
    host.DontDestroyOnLoad(carried);
    ButtonOf(&game::StartController::continueGame)->Click();
    host.Frame(1 / 60.f);
    EXPECT_EQ(host.SceneName(), "SceneFour");
    EXPECT_EQ(host.FindByName("Carried"), nullptr);
}

}  // namespace


namespace {

// The closing screen after the last chapter sums up the whole game and marks it finished; the
// title then says so, and Continue still leads into the last chapter played.
TEST_F(StartControllerTest, TheEndingSumsUpTheGameAndTheTitleMarksItFinished) {
    OpenTitle();
    auto* tagline = host.FindByPath("Canvas/TitlePanel/Tagline")->GetComponent<engine::Text>();
    const std::string unfinished = tagline->text;
    EXPECT_NE(unfinished, game::StartController::kFinishedLine);

    prefs.SetInt("die_num", 57);
    prefs.SetInt("game_ms", 3723400);
    for (int chapter = 1; chapter <= 4; ++chapter) prefs.SetInt("finish_coins_" + std::to_string(chapter), chapter);
    host.LoadSceneNow("Ending");
    host.Frame(1 / 60.f);
    auto text = [&](const char* path) { return host.FindByPath(path)->GetComponent<engine::Text>()->text; };
    EXPECT_EQ(text("Canvas/Panel/Deaths"), "57");
    EXPECT_EQ(text("Canvas/Panel/Coins"), "10");
    EXPECT_EQ(text("Canvas/Panel/Time"), "1:02:03");
    EXPECT_EQ(prefs.GetInt("game_finished"), 1);

    host.FindByPath("Canvas/Panel/Back")->GetComponent<engine::Button>()->Click();
    host.Frame(1 / 60.f);
    ASSERT_EQ(host.SceneName(), "Start");
    host.Frame(1 / 60.f);
    tagline = host.FindByPath("Canvas/TitlePanel/Tagline")->GetComponent<engine::Text>();
    EXPECT_EQ(tagline->text, game::StartController::kFinishedLine);
}

}  // namespace
