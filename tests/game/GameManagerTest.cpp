// The level timer: seeding of "hqNum", "timeNum" and "PlayerPosition", the player made at the
// stored position, and the counting of seconds once the flag is set, paused or not, over long runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/player/PlayerOne.h"
#include "game/progress/GameManager.h"
#include "support/HostConfig.h"

namespace {

using engine::Json;
using Lines = std::vector<std::string>;

constexpr float kDt = 1 / 60.f;

class LevelTimer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    void SetUp() override {
        testhost::DropCarriedPlayer(host);  // a player of an earlier test outlives its scene
    }

    // A manager with the game's player template (or none) and a text for the count; the first
    // frame runs its start.
    void Load(bool withPlayer = true) {
        Json component = {{"type", "GameManager"}, {"timeText", "Time"}};
        if (withPlayer) component["playerTemplate"] = "templates/Player";
        Json objects = {
            {{"name", "Time"}, {"components", {{{"type", "Text"}}}}},
            {{"name", "GameManager"}, {"components", {component}}},
        };
        host.LoadSceneFromJson(Json{{"objects", objects}}, "Timer");
        log.Clear();
        host.Frame(kDt);
        manager = game::GameManager::Instance.get();
        ASSERT_NE(manager, nullptr);
    }
    void Seconds(double s) {
        for (long i = 0, n = static_cast<long>(s * 60 + 0.5); i < n; ++i) host.Frame(kDt);
    }
    int Count() { return host.prefs().GetInt("timeNum"); }
    std::string Shown() { return host.FindByPath("Time")->GetComponent<engine::Text>()->text; }
    engine::Vec3 Placed() { return manager->player()->transform().position(); }
    bool Logged(const std::string& line) {
        return std::find(log.Lines().begin(), log.Lines().end(), line) != log.Lines().end();
    }

    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
    engine::LogCapture log;
    game::GameManager* manager = nullptr;
};

TEST_F(LevelTimer, FirstRunSeedsTheStoreAndPlacesThePlayerAtTheDefault) {
    Load();
    EXPECT_EQ(host.prefs().GetString("hqNum"), "250");
    EXPECT_TRUE(host.prefs().HasKey("timeNum"));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(host.prefs().GetString("PlayerPosition"), "-148&0.3&0");
    ASSERT_NE(manager->player(), nullptr);
    EXPECT_NE(manager->player()->GetComponent<game::PlayerOne>(), nullptr);
    EXPECT_FLOAT_EQ(Placed().x, -148.f);
    EXPECT_NEAR(Placed().y, 0.3f, 0.02f);  // one physics step of falling at most
    EXPECT_TRUE(Logged("False"));
}

TEST_F(LevelTimer, SeedsNeverOverwriteStoredValues) {
    host.prefs().SetString("hqNum", "999");
    host.prefs().SetInt("timeNum", 41);
    host.prefs().SetString("PlayerPosition", "12.5&-3&7");
    Load();
    EXPECT_EQ(host.prefs().GetString("hqNum"), "999");
    EXPECT_EQ(Count(), 41);
    EXPECT_EQ(host.prefs().GetString("PlayerPosition"), "12.5&-3&7");
    EXPECT_FLOAT_EQ(Placed().x, 12.5f);
    EXPECT_NEAR(Placed().y, -3.f, 0.02f);
    EXPECT_EQ(Placed().z, 0.f);
    EXPECT_TRUE(Logged("True"));
    EXPECT_TRUE(Logged("12.5"));
    EXPECT_TRUE(Logged("-3"));
}

TEST_F(LevelTimer, AStoredPositionThatIsNoPairOfNumbersGivesTheDefaultAndIsKept) {
    for (const char* text : {"", "5", "abc&1&0", "1&y&0", "1,5&2&0", "&&"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        host.prefs().SetString("PlayerPosition", text);
        Load();
        size_t failures = std::count_if(log.Lines().begin(), log.Lines().end(),
                                        [](const std::string& l) { return l.find("PlayerPosition") != std::string::npos; });
        EXPECT_EQ(failures, 1u);
        EXPECT_FLOAT_EQ(Placed().x, -148.f);
        EXPECT_NEAR(Placed().y, 0.3f, 0.02f);
        EXPECT_EQ(host.prefs().GetString("PlayerPosition"), text);
        host.Destroy(manager->player());
        host.Frame(0);
    }
}

TEST_F(LevelTimer, CountsOneASecondFromTheStoredValueOnceTheFlagIsSet) {
    host.prefs().SetInt("timeNum", 100);
    Load();
    Seconds(1.9);  // the flag comes two seconds after the first frame
    EXPECT_FALSE(manager->timePause);
    EXPECT_EQ(Count(), 100);
    Seconds(0.2);
    ASSERT_TRUE(manager->timePause);
    Seconds(10);
    EXPECT_NEAR(Count(), 110, 1);
    EXPECT_EQ(Shown(), std::to_string(Count()));
}

TEST_F(LevelTimer, NothingCountsAtTimeScaleZero) {
    Load();
    Seconds(3);
    const int before = Count();
    host.time().timeScale = 0;
    Seconds(20);
    EXPECT_EQ(Count(), before);
    host.time().timeScale = 1;
    Seconds(5);
    EXPECT_NEAR(Count(), before + 5, 1);
}

TEST_F(LevelTimer, ThePlayerCanStartTheCountEarly) {
    Load();
    ASSERT_TRUE(game::PlayerOne::Instance);
    game::PlayerOne::Instance->TimePause();
    EXPECT_TRUE(manager->timePause);
    Seconds(1.5);
    EXPECT_EQ(Count(), 1);
}

// One counter for the manager's life: over ten minutes the scheduler holds as many sequences
// and delayed calls as after the first seconds, and the count kept pace. (No player: the
// counting alone is what is looked at, and the run stays quick.)
TEST_F(LevelTimer, TheNumberOfLiveSequencesStaysFlatOverTenMinutes) {
    Load(false);
    EXPECT_EQ(manager->player(), nullptr);
    Seconds(3);
    const size_t sequences = host.liveSequences(), invokes = host.pendingInvokes();
    EXPECT_LE(sequences, 2u);
    Seconds(600);
    EXPECT_EQ(host.liveSequences(), sequences);
    EXPECT_EQ(host.pendingInvokes(), invokes);
    EXPECT_NEAR(Count(), 601, 1);
}

}  // namespace
