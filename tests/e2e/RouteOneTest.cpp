// Chapter one's route in the RouteOne test ground (the chapter scene itself), through the real
// game binary: the golden run crosses every pit, step and trap to the goal house, and walking straight on drops the player into the
// first pit, down to its DeathLine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The full run, kept beside this test.
using gamerun::RouteReplay;

class RouteOneTest : public ::testing::Test {
protected:
    // Runs RouteOne for `frames` frames with the replay file; returns the dump, or null on failure.
    json Run(const fs::path& replay, int frames) {
        const std::string run = std::to_string(runs_++);
        gamerun::Result r = gamerun::Run("RouteOne", frames, dir_ / ("data" + run), replay, dir_.Path(), run);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_FALSE(r.dump.is_null());
        return r.dump;
    }

    static json Object(const json& dump, const std::string& path) { return gamerun::Object(dump, path); }

    datatest::TempFolder dir_;
    int runs_ = 0;
};

TEST_F(RouteOneTest, TheScriptedRunCrossesEverySectionOnTheFloor) {
    // Points along the same run: past the NodeTwo respawn (56), past the NodeThree respawn (101),
    // and at the end, at the goal house. Every stop is on the route (standing y is about -0.55),
    // never in a pit.
    struct Stop {
        int frames;
        float minX;
        const char* where;
    };
    const Stop stops[] = {
        {1400, 56.f, "section two"},
        {2400, 101.f, "section three"},
        {2690, 110.f, "the goal area"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.where);
        json player = Object(Run(RouteReplay(), s.frames), "Player");
        ASSERT_FALSE(player.is_null());
        const float x = player["position"][0].get<float>();
        const float y = player["position"][1].get<float>();
        EXPECT_GT(x, s.minX);
        EXPECT_GT(y, -2.f);
    }
}

TEST_F(RouteOneTest, WalkingOnWithoutJumpingFallsIntoTheFirstPitOntoItsDeathLine) {
    const fs::path walk = dir_ / "walk.replay";
    datatest::WriteText(walk, "0 joystick 1 0\n");
    // 3.5 s: off the edge at x 0 about 2.5 s in, then a second of falling, sliding down the pit's
    // far wall rather than hanging on it.
    json dump = Run(walk, 212);
    json player = Object(dump, "Player");
    json line = Object(dump, "PlayingOne/Map/Pits/DeathLine1");
    ASSERT_FALSE(player.is_null());
    ASSERT_FALSE(line.is_null());
    EXPECT_EQ(line["tag"], "DeathLine");
    EXPECT_TRUE(line["trigger"].get<bool>());
    // Held where the line met it, deep in the pit.
    EXPECT_LT(player["position"][1].get<float>(), -4.5f);
    const json& p = player["bounds"];
    const json& d = line["bounds"];
    const bool overlap = p[0].get<float>() < d[2].get<float>() && d[0].get<float>() < p[2].get<float>() &&
                         p[1].get<float>() < d[3].get<float>() && d[1].get<float>() < p[3].get<float>();
    EXPECT_TRUE(overlap) << "player " << p.dump() << ", death line " << d.dump();
}

}  // namespace
