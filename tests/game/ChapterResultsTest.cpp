// What the game keeps of runs through a chapter: a run begun, its time and deaths counted, its
// finish weighed against the chapter's best, and the time written as players read it.
#include <gtest/gtest.h>

#include <limits>

#include "engine/DataTestSupport.h"
#include "engine/data/Preferences.h"
#include "game/progress/ChapterResults.h"

namespace {

using namespace game;

class ChapterResultsTest : public ::testing::Test {
protected:
    ChapterResultsTest() { prefs.Open(data.Path() / "preferences.store"); }
    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Preferences prefs;
};

TEST_F(ChapterResultsTest, ARunCountsItsOwnTimeAndDeathsAndEndsAtItsFinish) {
    prefs.SetInt("die_num", 40);
    results::BeginRun(prefs, 3);
    results::AddPlayTime(prefs, 3, 1500);
    results::AddPlayTime(prefs, 2, 700);  // another chapter's time counts for the game only
    results::AddPlayTime(prefs, 3, -50);  // ignored
    prefs.SetInt("die_num", 44);
    results::EnsureRun(prefs, 3);  // picked up again (Continue): the run goes on
    results::AddPlayTime(prefs, 3, 500);

    const auto r = results::FinishRun(prefs, 3, 6);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->deaths, 4);
    EXPECT_EQ(r->ms, 2000);
    EXPECT_EQ(r->coins, 6);
    EXPECT_TRUE(r->firstFinish);
    EXPECT_FALSE(r->newBest());
    EXPECT_EQ(prefs.GetInt("game_ms"), 2700);
    EXPECT_EQ(prefs.GetInt("finish_coins_3"), 6);
    ASSERT_TRUE(results::BestOf(prefs, 3));
    EXPECT_EQ(results::BestOf(prefs, 3)->deaths, 4);
    EXPECT_EQ(results::BestOf(prefs, 3)->ms, 2000);
    EXPECT_FALSE(results::BestOf(prefs, 2));

    // Finished already, or a goal of a chapter not under way: nothing is counted.
    const auto before = prefs.All();
    EXPECT_FALSE(results::FinishRun(prefs, 3, 9));
    EXPECT_FALSE(results::FinishRun(prefs, 1, 9));
    EXPECT_EQ(prefs.All(), before);
}

TEST_F(ChapterResultsTest, SumsStopAtTheLargestIntAndAHandEditedStoreNeverGivesLessThanNothing) {
    prefs.SetInt("game_ms", std::numeric_limits<int>::max() - 10);
    results::BeginRun(prefs, 1);
    results::AddPlayTime(prefs, 1, 1000);
    EXPECT_EQ(prefs.GetInt("game_ms"), std::numeric_limits<int>::max());
    prefs.SetInt("run_die_start", 99);  // above "die_num"
    const auto r = results::FinishRun(prefs, 1, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->deaths, 0);
}

TEST(ChapterResultsFormat, TimeReadsAsMinutesSecondsAndTenths) {
    struct Case {
        int ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00.0"},        {99, "0:00.0"},      {7300, "0:07.3"},   {83450, "1:23.4"},
        {599999, "9:59.9"},   {3599900, "59:59.9"}, {3723400, "1:02:03"}, {-5, "0:00.0"},
        {std::numeric_limits<int>::max(), "596:31:23"},
    };
    for (const Case& c : cases) EXPECT_EQ(results::FormatTime(c.ms), c.text) << c.ms;
}

}  // namespace
