// The whole of chapter one as a player meets it, through the real game binary: the title
// screen, the chapter select, chapter one's route past both flags to the goal house, and the
// success panel's next-chapter button, which opens chapter two.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

using nlohmann::json;

// Chapter one's golden run, moved to start `offset` frames later.
std::string ShiftedRoute(long offset) {
    std::ifstream in(gamerun::RouteReplay());
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::string body = line.substr(0, line.find('#'));
        std::istringstream words(body);
        long frame;
        if (!(words >> frame)) continue;
        std::string rest;
        std::getline(words, rest);
        out << frame + offset << rest << "\n";
    }
    return out.str();
}

TEST(ChapterOneToChapterTwo, TitleSelectRouteGoalAndNextChapter) {
    datatest::TempFolder dir;
    // Frame 1 begins, frame 3 picks chapter one and starts it; chapter one runs from frame 4.
    std::string replay =
        "1 press StartController.beginGame\n"
        "3 click Canvas/BgPanel/Panel/LevelOne\n"
        "3 press StartMenu.ok\n" +
        ShiftedRoute(10) +
        // The house at x 118 is reached near frame 2720; the success panel is up by 2900.
        "2900 press UISuccess.start\n";
    datatest::WriteText(dir / "run.replay", replay);
    gamerun::Result run = gamerun::Run("Start", 2930, dir / "data", dir / "run.replay", dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::string& log = run.log;
    EXPECT_EQ(log.find("replay line"), std::string::npos) << "a replayed press found no button";
    // Both flags wrote their checkpoints on the way, in order, and the goal showed the panel.
    size_t two = log.find(R"("name":"NodeTwo","tag":"1","x":56.0)");
    size_t three = log.find(R"("name":"NodeThree","tag":"1","x":101.0)");
    size_t success = log.find("成功场景：DoOnEntering");
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(three, std::string::npos);
    ASSERT_NE(success, std::string::npos);
    EXPECT_LT(two, three);
    EXPECT_LT(three, success);

    const json& dump = run.dump;
    ASSERT_FALSE(dump.is_null());
    EXPECT_EQ(dump.value("scene", ""), "SceneTwo");
    EXPECT_EQ(dump["prefs"].value("level_max_num", -1), 2);
    EXPECT_EQ(dump["prefs"].value("level_num", -1), 2);
    EXPECT_EQ(dump["prefs"].value("level_name", ""), "LevelTwo");
    EXPECT_EQ(dump["files"].value("LevelOne.json", ""),
              R"({"type":"LevelOne","name":"NodeThree","tag":"1","x":101.0,"y":2.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})");
    EXPECT_EQ(dump["files"].value("LevelTwo.json", ""),
              R"({"type":"LevelTwo","name":"NodeOne","tag":"2","x":-8.0,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})");
}

}  // namespace
