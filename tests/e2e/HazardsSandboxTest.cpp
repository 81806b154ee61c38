// The Hazards sandbox through the real game binary: walking right, the player spends the beetle
// and the snake it runs into (whether it lives is the contact tables' call), then dies under a
// fire drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path WalkReplay() { return fs::path(TRAPLINE_TEST_FIXTURES).parent_path() / "e2e" / "data" / "hazards_walk.replay"; }

class HazardsSandboxTest : public ::testing::Test {
protected:
    json Run(int frames, std::vector<std::string>& log) {
        const std::string run = std::to_string(runs_++);
        gamerun::Result r = gamerun::Run("Hazards", frames, dir_ / ("data" + run), WalkReplay(), dir_.Path(), run);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        std::istringstream lines(r.log);
        for (std::string l; std::getline(lines, l);) log.push_back(l);
        return r.dump;
    }
    static bool Active(const json& dump, const std::string& path) {
        json o = gamerun::Object(dump, path);
        EXPECT_FALSE(o.is_null()) << "no " << path << " in the dump";
        return !o.is_null() && o.value("active", false);
    }
    static int Count(const std::vector<std::string>& log, const std::string& prefix) {
        int n = 0;
        for (const auto& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    datatest::TempFolder dir_;
    int runs_ = 0;
};

TEST_F(HazardsSandboxTest, WalkingRightSpendsTheBeetleAndTheSnakeThenAFireDropKills) {
    // Two seconds in: the beetle is spent, the snake still walks, nobody has died.
    std::vector<std::string> early;
    const json first = Run(120, early);
    ASSERT_FALSE(first.is_null());
    EXPECT_FALSE(Active(first, "monone"));
    EXPECT_TRUE(Active(first, "snake"));
    EXPECT_EQ(Count(early, "开始死亡了"), 0);

    // Ten seconds in: the snake is spent too, and the player has died once, of the drop.
    std::vector<std::string> log;
    const json last = Run(600, log);
    ASSERT_FALSE(last.is_null());
    EXPECT_FALSE(Active(last, "monone"));
    EXPECT_FALSE(Active(last, "snake"));
    EXPECT_EQ(Count(log, "开始死亡了"), 1);
    // The contacts the player logged, in order: beetle, snake, then the drop that killed.
    std::vector<std::string> touched;
    for (const auto& l : log)
        if (l == "MonsterOne" || l == "MonsterTwoSnake" || l == "Huoyan") touched.push_back(l);
    ASSERT_FALSE(touched.empty());
    EXPECT_EQ(touched.front(), "MonsterOne");
    EXPECT_NE(std::find(touched.begin(), touched.end(), "MonsterTwoSnake"), touched.end());
    EXPECT_EQ(touched.back(), "Huoyan");
    json player = gamerun::Object(last, "Player");
    ASSERT_FALSE(player.is_null());
    const float x = player["position"][0].get<float>();
    EXPECT_GT(x, 10.6f) << "the player should stand under the drop spawner at 11.4";
    EXPECT_LT(x, 12.f);
    // The monsters further on are untouched.
    for (const char* p : {"zhu", "spriteone", "doghut"}) EXPECT_TRUE(Active(last, p)) << p;
}

}  // namespace
