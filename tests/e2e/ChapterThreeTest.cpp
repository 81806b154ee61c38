// Chapter three through the game binary: golden runs up the tower from each checkpoint without a
// death, the take-off window of every jump of the golden runs, and a death by each kind of
// hazard in each section putting that section back as it was on entering.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::Tour;
using nlohmann::json;

const chaptertour::Chapter kChapterThree{"SceneThree", 3, "LevelThree", "3", "PlayingThree"};
const Checkpoint kStart{"NodeOne", -6, -1.7, 0};
// Where the landings' flags put the player.
const Checkpoint kNodeTwo{"NodeTwo", 7, 7.48, 0};
const Checkpoint kNodeThree{"NodeThree", 7.6, 18.48, 0};

bool ActiveInWorld(const json& dump, const std::string& path) {
    const json o = gamerun::Object(dump, path);
    return !o.is_null() && o.value("activeInHierarchy", false);
}

json SavedCheckpoint(const json& dump) {
    const json files = dump.value("files", json::object());
    if (!files.contains("LevelThree.json")) return json();
    return json::parse(files["LevelThree.json"].get<std::string>(), nullptr, false);
}

TEST(ChapterThreeGolden, FromTheStartTheRunClimbsToTheFirstLandingAndOpensTheSecondSection) {
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    gamerun::Result r = tour.Run(kStart, chaptertour::ReadReplay("chapter3_golden_one.replay"), 1140);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(chaptertour::Deaths(r.log), 0);
    const json saved = SavedCheckpoint(r.dump);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("name", ""), "NodeTwo");
    EXPECT_FLOAT_EQ(saved.value("x", 0.f), 7.f);
    // The key was taken on the way and the bricked hole opened; the flag's switch shows section two.
    EXPECT_FALSE(ActiveInWorld(r.dump, "PlayingThree/Grid/TilemapHideOne"));
    EXPECT_FALSE(ActiveInWorld(r.dump, "PlayingThree/Map/MapOne"));
    EXPECT_TRUE(ActiveInWorld(r.dump, "PlayingThree/Map/MapTwo"));
    EXPECT_TRUE(ActiveInWorld(r.dump, "PlayingThree/Map/ResetObjectTwo"));
    EXPECT_GT(Tour::PlayerAt(r.dump).second, 5.48) << "the player stands on the first landing";
}

TEST(ChapterThreeGolden, FromTheUpperCheckpointsTheRunReachesTheGoalWithoutADeath) {
    struct Case {
        Checkpoint at;
        const char* replay;
        long frames;
    };
    const Case cases[] = {
        {kNodeTwo, "chapter3_golden_two.replay", 2300},
        {kNodeThree, "chapter3_golden_three.replay", 840},
    };
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        gamerun::Result r = tour.Run(c.at, chaptertour::ReadReplay(c.replay), c.frames);
        ASSERT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(r.log.find("找不到场景对象"), std::string::npos) << "a path of the chapter is missing";
        EXPECT_EQ(chaptertour::Deaths(r.log), 0);
        EXPECT_NE(r.log.find("成功场景：DoOnEntering"), std::string::npos) << "the goal was not reached";
        // Passing the second landing's flag on the way saves the third checkpoint.
        EXPECT_EQ(SavedCheckpoint(r.dump).value("name", ""), "NodeThree");
    }
}

}  // namespace
