// Chapter three through the game binary: golden runs up the tower from each checkpoint without a
// death, the take-off window of every jump of the golden runs, and a death by each kind of
// hazard in each section putting that section back as it was on entering.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(ChapterThreeGolden, FromTheStartTheRunFirstClimbsToTheFirstLandingAndOpensTheSecondSection) {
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

TEST(ChapterThreeGolden, FromEveryCheckpointTheRunReachesTheGoalWithoutADeath) {
    struct Case {
        Checkpoint at;
        const char* replay;
        long frames;
    };
    const Case cases[] = {
        {kStart, "chapter3_golden_one.replay", 3300},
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
        // Passing the second landing's flag on the way saved the third checkpoint.
        EXPECT_EQ(SavedCheckpoint(r.dump).value("name", ""), "NodeThree");
    }
}



// A section's state for the comparison on entering and after a respawn. The walking monsters are
// compared apart (a respawn puts them at their layout record but not back in their step), and an
// animation runs on through a respawn, so only the sheet of an animated sprite counts.
json SectionState(const json& dump, const std::vector<std::string>& prefixes) {
    json out = json::array();
    for (json o : Tour::Section(dump, prefixes)) {
        const std::string path = o["path"];
        const std::string name = path.substr(path.rfind('/') + 1);
        const bool monster = (name.rfind("dog", 0) == 0 || name.rfind("monone", 0) == 0) && name.find("Area") == std::string::npos;
        if (monster) o.erase("position");
        if (o["sprite"].is_string()) {
            const std::string sprite = o["sprite"];
            for (const char* sheet : {"sprites/dog", "sprites/beetle", "sprites/coin"})
                if (sprite.rfind(std::string(sheet) + "#", 0) == 0) o["sprite"] = sheet;
        }
        out.push_back(o);
    }
    return out;
}

int Count(const std::string& log, const std::string& line) {
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
}

struct TourCase {
    const char* name;
    Checkpoint at;
    const char* replay;
    long death;    // the frame of the death
    long respawn;  // the frame the respawn puts the player back
    std::vector<std::string> section;
    std::vector<std::string> takenBeforeDeath;  // gone when the player dies, back after the respawn
    std::vector<std::string> monsters;          // at their layout record on the respawn frame
};

constexpr const char* kResetLine = "开始重置玩家了";

TEST(ChapterThreeTour, EachSectionIsBackAsItWasOnEnteringAfterADeathByEachHazard) {
    const std::vector<std::string> one = {"PlayingThree/Map/ResetObject/", "PlayingThree/Grid/TilemapHideOne",
                                          "PlayingThree/MapManager", "PlayingThree/Map/MapOne"};
    const std::vector<std::string> two = {"PlayingThree/Map/ResetObjectTwo/", "PlayingThree/Grid/TilemapHideTwo",
                                          "PlayingThree/MapManager", "PlayingThree/Map/MapTwo"};
    const std::vector<std::string> three = {"PlayingThree/Map/ResetObjectThree/", "PlayingThree/MapManager",
                                            "PlayingThree/Map/MapThree"};
    const TourCase cases[] = {
        {"low lane, key on the floor", kStart, "chapter3_tour_1a.replay", 579, 753, one,
         {"PlayingThree/Map/ResetObject/yaoshi1", "PlayingThree/Grid/TilemapHideOne"},
         {"PlayingThree/Map/ResetObject/dogOne", "PlayingThree/Map/ResetObject/mononeOne"}},
        {"skull, key on the ledge", kStart, "chapter3_tour_1b.replay", 626, 800, one,
         {"PlayingThree/Map/ResetObject/yaoshi", "PlayingThree/Grid/TilemapHideOne"},
         {"PlayingThree/Map/ResetObject/dogOne", "PlayingThree/Map/ResetObject/mononeOne"}},
        {"upper lanes, key of section two", kNodeTwo, "chapter3_tour_2.replay", 1559, 1733, two,
         {"PlayingThree/Map/ResetObjectTwo/yaoshi", "PlayingThree/Grid/TilemapHideTwo"},
         {"PlayingThree/Map/ResetObjectTwo/dogTwo", "PlayingThree/Map/ResetObjectTwo/mononeTwo"}},
        {"top lane", kNodeThree, "chapter3_tour_3.replay", 548, 722, three, {},
         {"PlayingThree/Map/ResetObjectThree/dogThree", "PlayingThree/Map/ResetObjectThree/mononeThree"}},
    };
    // The section is compared this many frames after the reset on entering and on the respawn.
    constexpr long kSettle = 5;
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    const json layout = json::parse(datatest::ReadText(std::filesystem::path(TRAPLINE_CONTENT_DIR) / "LevelThree_NodeOne.json"));
    for (const TourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string replay = chaptertour::ReadReplay(c.replay);
        const gamerun::Result entered = tour.Run(c.at, replay, 1 + kSettle, "entered");
        ASSERT_EQ(Count(entered.log, kResetLine), 1);

        const gamerun::Result before = tour.Run(c.at, replay, c.death - 1, "before");
        EXPECT_EQ(chaptertour::Deaths(before.log), 0);
        const gamerun::Result died = tour.Run(c.at, replay, c.death, "died");
        EXPECT_EQ(chaptertour::Deaths(died.log), 1);
        for (const std::string& path : c.takenBeforeDeath) EXPECT_FALSE(ActiveInWorld(died.dump, path)) << path;
        int fires = 0;
        for (const json& o : died.dump["objects"])
            fires += o.value("path", "").rfind("PlayingThree/MapManager/", 0) == 0;
        EXPECT_GT(fires, 0) << "the container holds the bolts or drops in flight";

        const gamerun::Result early = tour.Run(c.at, replay, c.respawn - 1, "early");
        EXPECT_EQ(Count(early.log, kResetLine), 1) << "the respawn comes later than expected";
        const gamerun::Result respawned = tour.Run(c.at, replay, c.respawn, "respawned");
        ASSERT_EQ(Count(respawned.log, kResetLine), 2) << "no respawn on this frame";
        EXPECT_EQ(chaptertour::Deaths(respawned.log), 1);
        for (const std::string& path : c.monsters) {
            const std::string name = path.substr(path.rfind('/') + 1);
            const json o = gamerun::Object(respawned.dump, path);
            ASSERT_FALSE(o.is_null()) << path;
            for (const json& record : layout)
                if (record["name"] == name) {
                    EXPECT_NEAR(o["position"][0].get<double>(), record["x"].get<double>(), 0.1) << name;
                    EXPECT_NEAR(o["position"][1].get<double>(), record["y"].get<double>(), 0.1) << name;
                }
        }
        const gamerun::Result settled = tour.Run(c.at, replay, c.respawn + kSettle, "settled");
        EXPECT_EQ(SectionState(settled.dump, c.section), SectionState(entered.dump, c.section));
    }
}
}  // namespace
