// From the title into chapter one through the real game binary, with taps where a player's thumb
// goes: pause with the on-screen button, the counters and the frozen game, continue, pause again
// with the P key, home: the title shows and the chapter's play panel was popped on the way.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

using nlohmann::json;

// Taps at the controls' places on the runner's 960 x 540 screen (origin bottom-left): the pause
// button in the top-right corner, continue and home on the centred pause panel.
constexpr const char* kToChapterOne =
    "1 press StartController.beginGame\n"
    "3 click Canvas/BgPanel/Panel/LevelOne\n"
    "3 press StartMenu.ok\n"
    "20 key Right down\n"
    "40 touch 912 492\n";  // pause
constexpr const char* kOnToHome =
    "70 touch 380 344\n"   // continue
    "90 key P down\n"      // pause again
    "91 key P up\n"
    "110 touch 580 344\n";  // home

bool Active(const json& o) { return !o.is_null() && o.value("activeInHierarchy", false); }

TEST(PauseAndHomeTest, PauseContinuePauseAgainAndHomeFromChapterOne) {
    datatest::TempFolder dir;
    datatest::WriteText(dir / "paused.replay", kToChapterOne);
    datatest::WriteText(dir / "home.replay", std::string(kToChapterOne) + kOnToHome);

    // Paused: the panel and the counters show and game time stands still.
    gamerun::Result early = gamerun::Run("Start", 45, dir / "a", dir / "paused.replay", dir.Path(), "early");
    gamerun::Result paused = gamerun::Run("Start", 65, dir / "b", dir / "paused.replay", dir.Path(), "paused");
    ASSERT_EQ(paused.exitCode, 0) << paused.errors;
    ASSERT_FALSE(paused.dump.is_null());
    EXPECT_EQ(paused.log.find("replay line"), std::string::npos) << paused.log;
    EXPECT_EQ(paused.dump.value("scene", ""), "SceneOne");
    EXPECT_EQ(paused.dump.value("timeScale", -1.0), 0.0);
    EXPECT_TRUE(Active(gamerun::Object(paused.dump, "GamePanelHome/PanelGame")));
    EXPECT_TRUE(Active(gamerun::Object(paused.dump, "GamePanelHome/Counters/Coins")));
    EXPECT_TRUE(Active(gamerun::Object(paused.dump, "GamePanelHome/Counters/Deaths")));
    EXPECT_EQ(paused.dump.value("time", -1.0), early.dump.value("time", -2.0));
    EXPECT_EQ(gamerun::Object(paused.dump, "Player")["position"], gamerun::Object(early.dump, "Player")["position"]);

    gamerun::Result home = gamerun::Run("Start", 115, dir / "c", dir / "home.replay", dir.Path(), "home");
    ASSERT_EQ(home.exitCode, 0) << home.errors;
    ASSERT_FALSE(home.dump.is_null());
    EXPECT_EQ(home.log.find("replay line"), std::string::npos) << home.log;
    EXPECT_EQ(home.dump.value("scene", ""), "Start");
    EXPECT_EQ(home.dump.value("timeScale", -1.0), 1.0);
    EXPECT_FALSE(gamerun::Object(home.dump, "Canvas/BeginButton").is_null());
    // Chapter one's manager popped its play panel before the title replaced the scene.
    const size_t pop = home.log.find("-----------------开始出栈了");
    ASSERT_NE(pop, std::string::npos) << home.log;
    EXPECT_NE(home.log.find("游戏场景PlayingOne：DoOnExiting", pop), std::string::npos) << home.log;
}

// The window going away mid-run leaves the chapter paused, so the player comes back to the panel.
TEST(PauseAndHomeTest, GoingToTheBackgroundShowsThePausePanel) {
    datatest::TempFolder dir;
    datatest::WriteText(dir / "away.replay", "10 key Right down\n30 background\n");
    gamerun::Result run = gamerun::Run("SceneOne", 60, dir / "data", dir / "away.replay", dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_FALSE(run.dump.is_null());
    EXPECT_EQ(run.dump.value("timeScale", -1.0), 0.0);
    EXPECT_TRUE(Active(gamerun::Object(run.dump, "GamePanelHome/PanelGame")));
    EXPECT_NEAR(run.dump.value("time", -1.0), 31 / 60.0, 1e-3);  // frames 0 to 30, none after
}

}  // namespace
