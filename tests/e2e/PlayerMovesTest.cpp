// The real game binary, headless, in SceneOne: replays walk and jump the player, and the dump
// shows where it went.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kStartX = -7.17f;

class PlayerMovesTest : public ::testing::Test {
protected:
    // Runs SceneOne for `frames` frames with the replay text; returns the dump, or null on failure.
    json Run(const std::string& replay, int frames) {
        const fs::path replayFile = dir_ / ("replay" + std::to_string(runs_) + ".txt");
        const std::string run = std::to_string(runs_++);
        datatest::WriteText(replayFile, replay);
        gamerun::Result r = gamerun::Run("SceneOne", frames, dir_ / ("data" + run), replayFile, dir_.Path(), run);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        log_ = r.log;
        EXPECT_FALSE(r.dump.is_null());
        return r.dump;
    }

    // The dumped object at `path`, or null.
    static json Object(const json& dump, const std::string& path) { return gamerun::Object(dump, path); }
    static float X(const json& o) { return o["position"][0].get<float>(); }
    static float Y(const json& o) { return o["position"][1].get<float>(); }

    datatest::TempFolder dir_;
    std::string log_;
    int runs_ = 0;
};

TEST_F(PlayerMovesTest, StickRightForOneSecondWalksAboutThreeUnits) {
    // Frames 30 to 89: one second with the stick fully right.
    json dump = Run("30 joystick 1 0\n", 90);
    json player = Object(dump, "Player");
    ASSERT_FALSE(player.is_null());
    EXPECT_EQ(dump["scene"], "SceneOne");
    EXPECT_EQ(player["tag"], "Player");
    EXPECT_NEAR(X(player) - kStartX, 3.f, 0.15f);
    EXPECT_NEAR(Y(player), -0.55f, 0.02f);  // on the floor (top at -1, radius 0.45)
    EXPECT_FLOAT_EQ(player["velocity"][0].get<float>(), 3.f);
    EXPECT_FLOAT_EQ(player["scale"][0].get<float>(), 1.f);
    EXPECT_EQ(log_.find("Error"), std::string::npos) << log_;

    // Left: the sprite mirrors.
    json left = Object(Run("30 joystick -1 0\n", 90), "Player");
    EXPECT_NEAR(X(left) - kStartX, -3.f, 0.15f);
    EXPECT_FLOAT_EQ(left["scale"][0].get<float>(), -1.f);
}

TEST_F(PlayerMovesTest, AJumpRisesAboutTwoUnitsAndLands) {
    const std::string jump = "30 key Space down\n31 key Space up\n";
    const float restY = Y(Object(Run("", 30), "Player"));
    // The top of the arc is about 0.65 s after the jump.
    json apex = Object(Run(jump, 30 + 40), "Player");
    EXPECT_NEAR(Y(apex) - restY, 2.f, 0.15f);
    EXPECT_NEAR(apex["velocity"][1].get<float>(), 0.f, 0.4f);
    EXPECT_FLOAT_EQ(X(apex), kStartX);  // straight up
    json landed = Object(Run(jump, 30 + 120), "Player");
    EXPECT_NEAR(Y(landed), restY, 0.01f);
    EXPECT_NEAR(landed["velocity"][1].get<float>(), 0.f, 0.01f);
}

TEST_F(PlayerMovesTest, TheJumpButtonGivesAGroundJumpAndOneAirJump) {
    const float restY = Y(Object(Run("", 30), "Player"));
    // Ground jump at frame 30, air jump half a second later while still rising.
    json high = Object(Run("30 button JumpButton\n60 button JumpButton\n", 100), "Player");
    EXPECT_GT(Y(high) - restY, 3.5f);
    // A third press in the air does nothing more.
    json third = Object(Run("30 button JumpButton\n60 button JumpButton\n80 button JumpButton\n", 100), "Player");
    EXPECT_FLOAT_EQ(Y(third), Y(high));
}

}  // namespace
