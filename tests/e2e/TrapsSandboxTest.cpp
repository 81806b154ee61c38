// The trap sandbox through the real game binary: a scripted run bumps the coin block twice, takes
// both lying coins, springs the falling wall and dies under the dropping block; then the section's
// reset puts the coin count and every piece back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Chapter one's first checkpoint, as the chapter select leaves it: its layout holds the wall and
// the dropping block of the sandbox.
constexpr const char* kNodeOne =
    R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})";
constexpr const char* kGroup = "PlayingOne/Map/ResetObjectTwo/";

class TrapsSandbox : public ::testing::Test {
protected:
    TrapsSandbox() {
        fs::create_directories(dataDir());
        datatest::WriteText(dataDir() / "LevelOne.json", kNodeOne);
        gamerun::SeedPreferences(dataDir(), {{"level_num", 1}});
    }
    fs::path dataDir() const { return dir_ / "data"; }

    // The scripted run up to `frames`, on a copy of the data folder (each run starts afresh);
    // `replayText` replaces the committed script.
    json RunTo(int frames, std::string* log = nullptr, const std::string& replayText = "") {
        const std::string tag = "run" + std::to_string(++runs_);
        const fs::path data = dir_ / ("data-" + tag);
        fs::copy(dataDir(), data, fs::copy_options::recursive);
        fs::path replay = fs::path(TRAPLINE_TEST_FIXTURES).parent_path() / "e2e" / "data" / "traps.replay";
        if (!replayText.empty()) {
            replay = dir_ / (tag + ".replay");
            datatest::WriteText(replay, replayText);
        }
        gamerun::Result r = gamerun::Run("Traps", frames, data, replay, dir_.Path(), tag);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_FALSE(r.dump.is_null());
        if (log) *log = r.log;
        return r.dump;
    }
    static json Piece(const json& dump, const std::string& name) {
        json o = gamerun::Object(dump, kGroup + name);
        EXPECT_FALSE(o.is_null()) << name;
        return o;
    }
    static float X(const json& o) { return o["position"][0].get<float>(); }
    static float Y(const json& o) { return o["position"][1].get<float>(); }
    static int Coins(const json& dump) { return dump["prefs"].value("coin_num", -1); }
    static int Deaths(const std::string& log) {
        int n = 0;
        for (size_t at = log.find("开始死亡了"); at != std::string::npos; at = log.find("开始死亡了", at + 1)) ++n;
        return n;
    }

    datatest::TempFolder dir_;
    int runs_ = 0;
};

TEST_F(TrapsSandbox, TheRunSpringsEveryTrapAndTheResetPutsThemBack) {
    // Mid second bump: the block hops again, the first bump's coin is all it gave.
    {
        const json d = RunTo(235);
        EXPECT_GT(Y(Piece(d, "coinBlock")), 2.005f);
        EXPECT_EQ(Piece(d, "coinBlock")["sprite"], "sprites/blocks#used");
        EXPECT_EQ(Coins(d), 1);
    }
    // Dead under the dropping block, before the reset.
    {
        std::string log;
        const json d = RunTo(1440, &log);
        EXPECT_EQ(Coins(d), 4);  // two block coins and two lying coins
        EXPECT_FALSE(Piece(d, "coinOne")["active"].get<bool>());
        EXPECT_FALSE(Piece(d, "coinTwo")["active"].get<bool>());
        const json wall = Piece(d, "fallwall");
        EXPECT_LT(Y(wall), -2.f);  // fell into its pit
        EXPECT_EQ(Piece(d, "revealBlock")["sprite"], "sprites/blocks#used");
        const json block = Piece(d, "gobanner");
        EXPECT_TRUE(block["active"].get<bool>());
        EXPECT_LT(Y(block), 0.6f);  // dropped onto the player
        EXPECT_EQ(Deaths(log), 1);
        EXPECT_TRUE(gamerun::Object(d, "PlayingOne/MapManager").is_object());
    }
    // After the reset, and a second of holding still.
    {
        const json d = RunTo(1520);
        EXPECT_EQ(Coins(d), 2);  // the lying coins are counted off; the block coins stay counted
        EXPECT_TRUE(Piece(d, "coinOne")["active"].get<bool>());
        EXPECT_TRUE(Piece(d, "coinTwo")["active"].get<bool>());
        for (const char* b : {"coinBlock", "revealBlock"}) EXPECT_EQ(Piece(d, b)["sprite"], "sprites/blocks#bonus1") << b;
        const json wall = Piece(d, "fallwall");
        EXPECT_NEAR(X(wall), 34.5f, 0.05f);
        EXPECT_NEAR(Y(wall), 0.5f, 0.05f);
        const json block = Piece(d, "gobanner");
        EXPECT_FALSE(block["active"].get<bool>());
        EXPECT_NEAR(X(block), 64.5f, 1e-3f);
        EXPECT_NEAR(Y(block), 0.75f, 1e-3f);
        EXPECT_TRUE(Piece(d, "mushroomGreen")["active"].get<bool>());
        EXPECT_FALSE(Piece(d, "jingji6")["active"].get<bool>());
        EXPECT_TRUE(Piece(d, "sinkingPiece")["active"].get<bool>());
    }
}

TEST_F(TrapsSandbox, TheBoardShuttlesAcrossThePitAndTheFloorBeyondSinksAway) {
    // Wait at the pit's edge and watch the board: it goes back and forth between its markers
    // at 4 units a second. Sink sends the floor beyond the pit down until it is gone below y -6.
    const std::string wait = "0 joystick 1 0\n1190 joystick 0 0\n";
    const json early = RunTo(1250, nullptr, wait);
    const json later = RunTo(1310, nullptr, wait);  // one second on, still heading right
    EXPECT_TRUE(gamerun::Object(early, std::string(kGroup) + "areaA").is_null());  // taken as bounds
    EXPECT_NEAR(X(Piece(later, "board")) - X(Piece(early, "board")), 4.f, 0.05f);
    const json turning = RunTo(1400, nullptr, wait);  // at the right marker
    for (const json* d : {&early, &later, &turning}) {
        const float board = X(Piece(*d, "board"));
        EXPECT_GT(board, 75.f);
        EXPECT_LT(board, 84.9f);
    }
    std::string log;
    const json d = RunTo(1500, &log, wait + "1250 click Canvas/SinkButton\n");
    EXPECT_FALSE(Piece(d, "sinkingPiece")["active"].get<bool>());
    EXPECT_LE(Y(Piece(d, "sinkingPiece")), -6.f + 1e-3f);
    EXPECT_EQ(Deaths(log), 0);  // the player waited on firm ground
}

TEST_F(TrapsSandbox, TheGreenMushroomLeftOfTheStartIsBaitBetweenTwoThorns) {
    std::string log;
    const json d = RunTo(260, &log, "0 joystick -1 0\n165 joystick 0 0\n");
    EXPECT_FALSE(Piece(d, "mushroomGreen")["active"].get<bool>());
    EXPECT_TRUE(Piece(d, "jingji6")["active"].get<bool>());
    EXPECT_TRUE(Piece(d, "jingji7")["active"].get<bool>());
    EXPECT_EQ(Deaths(log), 1);  // they come up right beside the player
}

}  // namespace
