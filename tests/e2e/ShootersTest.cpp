// The Shooters sandbox through the real game binary: the knife drops on a player who walks under
// it and hangs again after the section's reset; a shell and a missile each kill the player in
// their own run.
#include <gtest/gtest.h>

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

const std::string kDeathLine = "开始死亡了》》》》》》》》》》》》》》》》》》》》》》》False";

class ShootersTest : public ::testing::Test {
protected:
    ShootersTest() {
        // Chapter one, so the resets read the knife's place from chapter one's first layout.
        fs::create_directories(dataDir());
        gamerun::SeedPreferences(dataDir(), {{"level_num", 1}});
    }
    fs::path dataDir() const { return dir_ / "data"; }
    static fs::path Replay(const std::string& name) {
        return fs::path(TRAPLINE_TEST_FIXTURES).parent_path() / "e2e" / "data" / name;
    }
    // Runs the sandbox; fills `lines` with the log.
    json Run(const std::string& replay, int frames, std::vector<std::string>& lines) {
        const std::string tag = "run" + std::to_string(runs_++);
        gamerun::Result r = gamerun::Run("Shooters", frames, dataDir(), Replay(replay), dir_.Path(), tag);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_FALSE(r.dump.is_null());
        std::istringstream in(r.log);
        lines.clear();
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return r.dump;
    }
    // The log lines before the first death, and whether there was one.
    static std::vector<std::string> BeforeDeath(const std::vector<std::string>& lines, bool& died) {
        std::vector<std::string> out;
        died = false;
        for (const std::string& l : lines) {
            if (l == kDeathLine) {
                died = true;
                break;
            }
            out.push_back(l);
        }
        return out;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static float X(const json& o) { return o["position"][0].get<float>(); }
    static float Y(const json& o) { return o["position"][1].get<float>(); }

    datatest::TempFolder dir_;
    int runs_ = 0;
};

TEST_F(ShootersTest, WalkingUnderTheKnifeDropsItOnThePlayerAndTheResetHangsItAgain) {
    std::vector<std::string> lines;
    // Just before the Reset press: the knife has struck and is spent.
    json dump = Run("shooters_knife.replay", 275, lines);
    bool died = false;
    const std::vector<std::string> before = BeforeDeath(lines, died);
    ASSERT_TRUE(died);
    EXPECT_TRUE(Has(before, "Knife"));  // the player entered the trigger under the knife
    EXPECT_FALSE(Has(before, "Paodan") || Has(before, "Paodantwo") || Has(before, "Bee"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kDeathLine), 1);
    json knife = gamerun::Object(dump, "Map/ShootersKnife");
    ASSERT_FALSE(knife.is_null());
    EXPECT_FALSE(knife["active"].get<bool>());
    EXPECT_LT(Y(knife), 1.f);  // it fell onto the player's head
    EXPECT_FALSE(gamerun::Object(dump, "Map/ShootersFlappy")["active"].get<bool>());  // past x 24

    // After the press: hanging again, still, where chapter one's layout puts it.
    dump = Run("shooters_knife.replay", 340, lines);
    knife = gamerun::Object(dump, "Map/ShootersKnife");
    ASSERT_FALSE(knife.is_null());
    EXPECT_TRUE(knife["active"].get<bool>());
    EXPECT_FLOAT_EQ(X(knife), 31.f);
    EXPECT_FLOAT_EQ(Y(knife), 3.f);
}

TEST_F(ShootersTest, AShellFlyingRightKillsThePlayerInItsLane) {
    std::vector<std::string> lines;
    json dump = Run("shooters_shell.replay", 400, lines);
    bool died = false;
    const std::vector<std::string> before = BeforeDeath(lines, died);
    ASSERT_TRUE(died);
    EXPECT_TRUE(Has(before, "Paodantwo"));
    EXPECT_FALSE(Has(before, "Knife") || Has(before, "Bee"));
    json player = gamerun::Object(dump, "Player");
    EXPECT_LT(X(player), 8.f);  // past the stopper, in the lane
}

TEST_F(ShootersTest, TheShootersMissileKillsThePlayerWhoStepsIntoIt) {
    std::vector<std::string> lines;
    json dump = Run("shooters_missile.replay", 300, lines);
    bool died = false;
    const std::vector<std::string> before = BeforeDeath(lines, died);
    ASSERT_TRUE(died);
    // No shell, knife or bee touched the player first: the missile (untagged) did it at once.
    EXPECT_FALSE(Has(before, "Paodan") || Has(before, "Paodantwo") || Has(before, "Knife") || Has(before, "Bee"));
    json player = gamerun::Object(dump, "Player");
    EXPECT_GT(X(player), 20.f);
    EXPECT_LT(X(player), 24.f);  // still on the shooter's side
    EXPECT_TRUE(gamerun::Object(dump, "Map/ShootersFlappy")["active"].get<bool>());
}

}  // namespace
