// A death and its respawn in chapter one, through the real game binary: walking right from the
// start drops the player into the first pit, the failure panel counts the death and replays by
// itself, and the player stands again at the checkpoint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the chapter select leaves behind when it starts chapter one: the chapter number and the
// chapter's first checkpoint.
constexpr const char* kNodeOne =
    R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})";

class DeathRespawnTest : public ::testing::Test {
protected:
    DeathRespawnTest() {
        fs::create_directories(dataDir());
        datatest::WriteText(dataDir() / "LevelOne.json", kNodeOne);
        gamerun::SeedPreferences(dataDir(), {{"level_num", 1}, {"level_max_num", 1}});
    }

    fs::path dataDir() const { return dir_ / "data"; }

    // Runs SceneOne for `frames` frames with the replay text; returns the dump (null on failure)
    // and fills `logLines`.
    json Run(const std::string& replay, int frames, std::vector<std::string>& logLines) {
        const fs::path replayFile = dir_ / "run.replay";
        datatest::WriteText(replayFile, replay);
        gamerun::Result r = gamerun::Run("SceneOne", frames, dataDir(), replayFile, dir_.Path());
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        std::istringstream lines(r.log);
        for (std::string l; std::getline(lines, l);) logLines.push_back(l);
        EXPECT_FALSE(r.dump.is_null());
        return r.dump;
    }

    static json Object(const json& dump, const std::string& path) { return gamerun::Object(dump, path); }

    static int Count(const std::vector<std::string>& lines, const std::string& prefix) {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    datatest::TempFolder dir_;
};

TEST_F(DeathRespawnTest, APitDeathReplaysByItselfBackToTheCheckpoint) {
    // Walk right off the start floor (its edge is at x 0) and let go over the pit. The player
    // reaches the pit's DeathLine about 3.5 s in; the countdown replays 2.75 s after the failure
    // panel shows; then a second and a half to land on the floor at the checkpoint.
    std::vector<std::string> log;
    const json dump = Run("0 joystick 1 0\n160 joystick 0 0\n", 480, log);

    EXPECT_EQ(Count(log, "开始死亡了"), 1);
    EXPECT_EQ(Count(log, "失败场景：DoOnEntering"), 1);
    EXPECT_EQ(Count(log, "失败场景：DoOnExiting"), 1);
    EXPECT_EQ(Count(log, "游戏场景PlayingOne暂停：DoOnPausing"), 1);
    EXPECT_EQ(Count(log, "游戏场景PlayingOne：DoOnResuming"), 1);
    EXPECT_EQ(Count(log, "更新的节点：ResetObject"), 1);  // NodeOne: the first group is the one
    EXPECT_EQ(Count(log, "更新的节点结果：True"), 1);
    ASSERT_TRUE(dump.contains("prefs"));
    EXPECT_EQ(dump["prefs"]["die_num"], 1);

    const json player = Object(dump, "Player");
    ASSERT_FALSE(player.is_null());
    EXPECT_TRUE(player["activeInHierarchy"].get<bool>());
    EXPECT_NEAR(player["position"][0].get<float>(), -7.17f, 0.1f);
    EXPECT_NEAR(player["position"][1].get<float>(), -0.55f, 0.1f);
    const json panel = Object(dump, "PlayingOne");
    ASSERT_FALSE(panel.is_null());
    EXPECT_TRUE(panel["active"].get<bool>());
    EXPECT_FALSE(Object(dump, "UILose")["active"].get<bool>());
}

}  // namespace
