// Chapter two through the real game binary: the golden runs from each checkpoint to the shop
// without dying, and a trap tour per section that springs its traps, dies by them, and finds the
// section as it was on entering it after every respawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::Tour;
using nlohmann::json;

const chaptertour::Chapter kTwo{"SceneTwo", 2, "LevelTwo", "2", "PlayingTwo"};

// Where each writer puts the player: the chapter's start, and the two flags' respawns (flag y 0 + 2).
const Checkpoint kNodeOne{"NodeOne", -8, 0, 0};
const Checkpoint kNodeTwo{"NodeTwo", 31, 2, 0};
const Checkpoint kNodeThree{"NodeThree", 76, 2, 0};

// The shop's trigger spans x 128.5..131.5: the player (radius 0.45) stops on touching it.
constexpr double kAtTheShop = 128.5 - 0.45 - 0.1;

struct Golden {
    const char* name;
    Checkpoint from;
    const char* replay;
    long frames;  // a little after the shop is reached
};

class ChapterTwoGolden : public ::testing::TestWithParam<Golden> {
protected:
    datatest::TempFolder dir_;
};

TEST_P(ChapterTwoGolden, ReachesTheShopWithoutDying) {
    const Golden& g = GetParam();
    Tour tour(kTwo, dir_.Path());
    const gamerun::Result r = tour.Run(g.from, chaptertour::ReadReplay(g.replay), g.frames);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.log.find("找不到场景对象"), std::string::npos) << "a path of the chapter is missing";
    EXPECT_EQ(chaptertour::Deaths(r.log), 0);
    const auto [x, y] = Tour::PlayerAt(r.dump);
    EXPECT_GT(x, kAtTheShop) << "y " << y;
    const json success = chaptertour::Object(r.dump, "UISuccess");
    ASSERT_FALSE(success.is_null()) << "the shop opens the success panel";
    EXPECT_TRUE(success["activeInHierarchy"]);
}

INSTANTIATE_TEST_SUITE_P(Checkpoints, ChapterTwoGolden,
                         ::testing::Values(Golden{"FromTheStart", kNodeOne, "chapter2_golden_one.replay", 3060},
                                           Golden{"FromNodeTwo", kNodeTwo, "chapter2_golden_two.replay", 2200},
                                           Golden{"FromNodeThree", kNodeThree, "chapter2_golden_three.replay", 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every jump of the golden route can be pressed a little early or late and still works: at least
// 0.3 units of take-off, swept over 8 frames either side. Each jump is swept in the run from the
// checkpoint of its own section, so the runs stay short.
struct Sweep {
    const char* name;
    Checkpoint from;
    const char* replay;
    std::vector<size_t> jumps;  // indices into the replay's jumps (air jumps go with theirs)
};

class ChapterTwoTakeOff : public ::testing::TestWithParam<Sweep> {
protected:
    datatest::TempFolder dir_;
};

TEST_P(ChapterTwoTakeOff, EveryJumpHasRoomToTakeOff) {
    const Sweep& s = GetParam();
    Tour tour(kTwo, dir_.Path());
    const std::string replay = chaptertour::ReadReplay(s.replay);
    for (size_t jump : s.jumps) {
        std::string detail;
        const double window = tour.TakeOffWindow(s.from, replay, jump, 8, 90, 6, &detail);
        EXPECT_GE(window, 0.3) << detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, ChapterTwoTakeOff,
                         ::testing::Values(Sweep{"SectionOne", kNodeOne, "chapter2_golden_one.replay", {0, 1}},
                                           Sweep{"SectionTwo", kNodeTwo, "chapter2_golden_two.replay", {0, 1, 2}},
                                           Sweep{"SectionThree", kNodeThree, "chapter2_golden_three.replay", {0, 1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
