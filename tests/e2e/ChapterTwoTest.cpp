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

// A trap tour: one replay springs the section's traps one after another and dies by each; the
// section's dump after every respawn equals the one taken on entering it. Objects that move on
// their own (monsters, bees, the shooter) are compared by their active flags only: they walk
// from the scene's start and again from each reset. Checkpoint objects go for good once touched.
struct TourStop {
    long frame;
    int deaths;     // deaths so far
    int coins;      // "coin_num"
    bool respawned; // the player is back and the section must be as entered
};

struct TrapTour {
    const char* name;
    Checkpoint from;
    const char* replay;
    std::vector<std::string> section;   // path prefixes of what a respawn must put back
    std::vector<std::string> moving;    // paths compared by active flags only
    std::vector<std::string> oneTime;   // checkpoint objects, left out
    std::vector<TourStop> stops;
};

json Comparable(const json& section, const TrapTour& t) {
    json out = json::array();
    for (json o : section) {
        const std::string path = o["path"];
        auto under = [&](const std::vector<std::string>& list) {
            for (const std::string& p : list)
                if (path.rfind(p, 0) == 0) return true;
            return false;
        };
        if (under(t.oneTime)) continue;
        if (under(t.moving)) o.erase("position"), o.erase("sprite");
        out.push_back(o);
    }
    return out;
}

class ChapterTwoTour : public ::testing::TestWithParam<TrapTour> {
protected:
    datatest::TempFolder dir_;
};

TEST_P(ChapterTwoTour, EveryRespawnPutsTheSectionBack) {
    const TrapTour& t = GetParam();
    Tour tour(kTwo, dir_.Path());
    const std::string replay = chaptertour::ReadReplay(t.replay);
    const gamerun::Result entry = tour.Run(t.from, replay, 2, "entry");
    ASSERT_EQ(entry.exitCode, 0) << entry.errors;
    const json entered = Comparable(Tour::Section(entry.dump, t.section), t);
    ASSERT_FALSE(entered.empty());
    for (const TourStop& stop : t.stops) {
        SCOPED_TRACE("frame " + std::to_string(stop.frame));
        const gamerun::Result r = tour.Run(t.from, replay, stop.frame);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(r.log.find("找不到场景对象"), std::string::npos) << "a path of the chapter is missing";
        EXPECT_EQ(chaptertour::Deaths(r.log), stop.deaths);
        EXPECT_EQ(r.dump["prefs"].value("coin_num", 0), stop.coins);
        if (!stop.respawned) continue;
        EXPECT_TRUE(chaptertour::Object(r.dump, "Player")["activeInHierarchy"]);
        EXPECT_EQ(Comparable(Tour::Section(r.dump, t.section), t), entered);
    }
}

const std::string kMap = "PlayingTwo/Map/";

INSTANTIATE_TEST_SUITE_P(
    Sections, ChapterTwoTour,
    ::testing::Values(
        TrapTour{"SectionOne", kNodeOne, "chapter2_tour_one.replay",
                 // Not the container: the shooter keeps firing into it after every respawn.
                 {kMap + "ResetObject/"},
                 {kMap + "ResetObject/snake1", kMap + "ResetObject/flappy"},
                 {kMap + "ResetObject/FlagNodeTwo"},
                 // the missile; back at the start; the three coins taken; the knife; back again
                 {{300, 1, 0, false}, {650, 1, 0, true}, {1400, 1, 3, false}, {1800, 2, 0, true}}},
        TrapTour{"SectionTwo", kNodeTwo, "chapter2_tour_two.replay",
                 {kMap + "ResetObjectTwo/", "PlayingTwo/MapManager"},
                 {kMap + "ResetObjectTwo/zhu1", kMap + "ResetObjectTwo/snake2", kMap + "ResetObjectTwo/bee1"},
                 {kMap + "ResetObjectTwo/MushroomNodeTwo", kMap + "ResetObjectTwo/FlagNodeThree"},
                 // the pillar; back at x 31; the knife; back at x 42, past the mushroom
                 {{250, 1, 0, false}, {550, 1, 0, true}, {1295, 1, 3, false}, {1650, 2, 0, true}}},
        TrapTour{"SectionThree", kNodeThree, "chapter2_tour_three.replay",
                 {kMap + "ResetObjectThree/", "PlayingTwo/Grid/TilemapTwo", "PlayingTwo/MapManager"},
                 {kMap + "ResetObjectThree/slime2", kMap + "ResetObjectThree/bee2"},
                 {kMap + "ResetObjectThree/FlagNodeThreeAgain"},
                 // the brick cannon's ball; back at x 76; the thorns; back at x 101; the timed shell
                 {{400, 1, 0, false}, {750, 1, 0, true}, {1620, 2, 0, false}, {1900, 2, 0, true},
                  {2830, 3, 0, false}, {3100, 3, 0, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
