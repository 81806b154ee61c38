// Chapter one played through the real game binary: the golden runs from each checkpoint reach
// the goal house without a death, and no jump of the golden run from the start needs a take-off
// window under 0.3 units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::Tour;

const chaptertour::Chapter kChapterOne{"SceneOne", 1, "LevelOne", "1", "PlayingOne"};
const Checkpoint kStart{"NodeOne", -7.17, 0, 0};
const Checkpoint kNodeTwo{"NodeTwo", 56, 0, 0};
const Checkpoint kNodeThree{"NodeThree", 101, 2, 0};

TEST(ChapterOneGolden, FromEveryCheckpointTheRunReachesTheHouseWithoutADeath) {
    struct Case {
        Checkpoint at;
        const char* replay;
        long frames;
    };
    const Case cases[] = {
        {kStart, "chapter1_golden_one.replay", 2760},
        {kNodeTwo, "chapter1_golden_two.replay", 1370},
        {kNodeThree, "chapter1_golden_three.replay", 450},
    };
    datatest::TempFolder dir;
    Tour tour(kChapterOne, dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        gamerun::Result r = tour.Run(c.at, chaptertour::ReadReplay(c.replay), c.frames);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(r.log.find("找不到场景对象"), std::string::npos) << "a path of the chapter is missing";
        EXPECT_EQ(chaptertour::Deaths(r.log), 0);
        EXPECT_NE(r.log.find("成功场景：DoOnEntering"), std::string::npos) << "the house was not reached";
    }
}

TEST(ChapterOneGolden, EveryJumpOfTheRunFromTheStartHasATakeOffWindowOfAtLeastAThirdOfAUnit) {
    datatest::TempFolder dir;
    Tour tour(kChapterOne, dir.Path());
    const std::string replay = chaptertour::ReadReplay("chapter1_golden_one.replay");
    // Eight frames either way cover 0.8 units; TRAPLINE_SWEEP_REACH widens the sweep by hand.
    const char* wide = std::getenv("TRAPLINE_SWEEP_REACH");
    const int reach = wide ? std::atoi(wide) : 8;
    const size_t jumps = chaptertour::Jumps(chaptertour::ParseReplay(replay)).size();
    ASSERT_GT(jumps, 10u);
    for (size_t j = 0; j < jumps; ++j) {
        std::string detail;
        const double window = tour.TakeOffWindow(kStart, replay, j, reach, 90, 6, &detail);
        if (wide) std::cout << detail << ": window " << window << "\n";
        EXPECT_GE(window, 0.3) << detail;
    }
}

}  // namespace
