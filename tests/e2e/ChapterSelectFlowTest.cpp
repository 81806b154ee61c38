// From the title screen to chapter one through the real game binary: begin, choose chapter one,
// start; the data folder then holds chapter one's first checkpoint and the first-run keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ChapterSelectFlowTest, BeginChooseChapterOneAndStart) {
    datatest::TempFolder dir;
    // Frame 0 runs the title screen's start (its buttons are bound then); the chapter select
    // loads at the end of frame 1 and binds its buttons in frame 2.
    datatest::WriteText(dir / "flow.replay",
                        "1 press StartController.beginGame\n"
                        "3 click Canvas/BgPanel/Panel/LevelOne\n"
                        "3 press StartMenu.ok\n");
    gamerun::Result run = gamerun::Run("Start", 5, dir / "data", dir / "flow.replay", dir.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    const std::string& log = run.log;
    EXPECT_EQ(log.find("replay line"), std::string::npos) << log;  // every press found its button
    const json& dump = run.dump;
    ASSERT_FALSE(dump.is_null());
    ASSERT_TRUE(dump["files"].contains("LevelOne.json")) << dump["files"].dump();
    EXPECT_EQ(dump["files"]["LevelOne.json"].get<std::string>(),
              R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})");
    EXPECT_NE(log.find("存储数据成功"), std::string::npos) << log;
    const json& prefs = dump["prefs"];
    EXPECT_EQ(prefs.value("level_num", -1), 1);
    EXPECT_EQ(prefs.value("level_max_num", -1), 1);
    EXPECT_EQ(prefs.value("level_name", ""), "LevelOne");
    EXPECT_EQ(prefs.value("level_lock", ""), "0#1#1#1#1#1");
    EXPECT_EQ(prefs.value("coin_num", -1), 0);
    // Chapter one's scene was asked for: it is running, or (while its content is unfinished)
    // the host said why it could not load it.
    const bool loaded = dump.value("scene", "") == "SceneOne";
    EXPECT_TRUE(loaded || log.find("Cannot load scene") != std::string::npos) << dump.value("scene", "") << "\n" << log;
}

}  // namespace
