// The same game at the frame rates of real screens: golden runs recorded at 60 frames a second,
// placed by time with --replay-rate, reach their goal at other rates, and a trap tour dies at
// 120 Hz where it dies at 60.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::Tour;
using nlohmann::json;

const chaptertour::Chapter kOne{"SceneOne", 1, "LevelOne", "1", "PlayingOne"};
const chaptertour::Chapter kTwo{"SceneTwo", 2, "LevelTwo", "2", "PlayingTwo"};
const chaptertour::Chapter kThree{"SceneThree", 3, "LevelThree", "3", "PlayingThree"};
const chaptertour::Chapter kFour{"SceneFour", 4, "LevelFour", "4", "PlayingFour"};

// The runner options of a run at `hz` frames a second of a replay written at 60.
std::vector<std::string> AtRate(int hz) {
    char dt[32];
    std::snprintf(dt, sizeof dt, "%.9g", 1.0 / hz);
    return {"--dt", dt, "--replay-rate", "60"};
}
long Frames(long at60, int hz) { return at60 * hz / 60 + 1; }

struct Golden {
    const chaptertour::Chapter* chapter;
    Checkpoint from;
    const char* replay;
    long frames;             // at 60 Hz, a little after the goal
    std::vector<int> rates;  // frames a second it is played at
};

TEST(FrameRate, GoldenRunsReachTheGoalAtOtherFrameRates) {
    const Golden runs[] = {
        {&kOne, {"NodeOne", -7.17, 0, 0}, "chapter1_golden_one.replay", 2760, {60, 120, 144}},
        {&kOne, {"NodeTwo", 56, 0, 0}, "chapter1_golden_two.replay", 1370, {60, 120, 144}},
        {&kOne, {"NodeThree", 101, 2, 0}, "chapter1_golden_three.replay", 450, {30, 60, 120, 144}},
        {&kTwo, {"NodeOne", -8, 0, 0}, "chapter2_golden_one.replay", 3060, {60, 120}},
        {&kTwo, {"NodeTwo", 31, 2, 0}, "chapter2_golden_two.replay", 2200, {60}},
        {&kTwo, {"NodeThree", 76, 2, 0}, "chapter2_golden_three.replay", 1200, {30, 60, 120, 144}},
        {&kThree, {"NodeOne", -6, -3, 0}, "chapter3_golden_one.replay", 4000, {60, 120, 144}},
        {&kThree, {"NodeTwo", 7, 7.48, 0}, "chapter3_golden_two.replay", 2600, {30, 60, 120, 144}},
        {&kThree, {"NodeThree", 7.6, 18.48, 0}, "chapter3_golden_three.replay", 1000, {30, 60, 120, 144}},
        {&kFour, {"NodeOne", -6, 2, 0}, "chapter4_golden.replay", 2520, {30, 60, 120, 144}},
        {&kFour, {"NodeOne", 7, 1, 0}, "chapter4_golden_seven.replay", 2040, {30, 60, 120, 144}},
    };
    datatest::TempFolder dir;
    std::vector<std::future<void>> all;
    for (const Golden& g : runs)
        for (int hz : g.rates)
            all.push_back(std::async(std::launch::async, [&dir, &g, hz] {
                Tour tour(*g.chapter, dir.Path());
                const std::string tag = std::string(g.replay).substr(0, std::string(g.replay).find('.')) + "-" + std::to_string(hz);
                const gamerun::Result r =
                    tour.Run(g.from, chaptertour::ReadReplay(g.replay), Frames(g.frames, hz), tag, AtRate(hz));
                SCOPED_TRACE(tag);
                EXPECT_EQ(r.exitCode, 0) << r.errors;
                EXPECT_EQ(chaptertour::Deaths(r.log), 0);
                EXPECT_NE(r.log.find("成功场景：DoOnEntering"), std::string::npos) << "the goal was not reached";
            }));
    for (auto& f : all) f.get();
}

// One tour per chapter: the trap kills at 120 Hz where it kills at 60, as soon, and the player
// lies where it fell.
// Chapter four's golden run without its first jump: into the gap at x 10..12.
std::string WithoutFirstJump(const std::string& replay) {
    const auto lines = chaptertour::ParseReplay(replay);
    const auto jumps = chaptertour::Jumps(lines);
    std::vector<chaptertour::ReplayLine> kept;
    for (size_t i = 0; i < lines.size(); ++i)
        if (std::find(jumps[0].begin(), jumps[0].end(), i) == jumps[0].end()) kept.push_back(lines[i]);
    return chaptertour::WriteReplay(kept);
}

TEST(FrameRate, ATrapTourDiesAt120HzWhereItDiesAt60) {
    struct Case {
        const chaptertour::Chapter* chapter;
        Checkpoint from;
        const char* replay;
        bool withoutFirstJump;
        long died;  // at 60 Hz, the frame by which the failure panel is up
    } cases[] = {
        {&kOne, {"NodeOne", -7.17, 0, 0}, "chapter1_tour_knife_one.replay", false, 550},
        {&kTwo, {"NodeOne", -8, 0, 0}, "chapter2_tour_one.replay", false, 190},
        {&kThree, {"NodeOne", -6, -3, 0}, "chapter3_tour_1a.replay", false, 442},
        {&kFour, {"NodeOne", -6, 2, 0}, "chapter4_golden.replay", true, 182},
    };
    datatest::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        Tour tour(*c.chapter, dir.Path());
        const std::string text = chaptertour::ReadReplay(c.replay);
        const std::string replay = c.withoutFirstJump ? WithoutFirstJump(text) : text;
        std::pair<double, double> at[2];
        for (int i = 0; i < 2; ++i) {
            const int hz = i == 0 ? 60 : 120;
            SCOPED_TRACE(hz);
            // A quarter second before the death at 60 Hz, and just after it.
            const gamerun::Result before = tour.Run(c.from, replay, Frames(c.died - 15, hz), "before" + std::to_string(hz), AtRate(hz));
            const gamerun::Result after = tour.Run(c.from, replay, Frames(c.died + 2, hz), "after" + std::to_string(hz), AtRate(hz));
            EXPECT_EQ(chaptertour::Deaths(before.log), 0);
            EXPECT_EQ(chaptertour::Deaths(after.log), 1);
            at[i] = Tour::PlayerAt(after.dump);
        }
        EXPECT_NEAR(at[1].first, at[0].first, 0.25);
        EXPECT_NEAR(at[1].second, at[0].second, 0.25);
    }
}

}  // namespace
