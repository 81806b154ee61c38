// Chapter one played through the real game binary: the golden runs from each checkpoint reach
// the goal house without a death, no jump of the golden run from the start needs a take-off
// window under 0.3 units, and every trap springs, kills and is put back by the respawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::Tour;
using nlohmann::json;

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

TEST(ChapterOneGolden, EveryJumpOfTheGoldenRunHasATakeOffWindowOfAtLeastAThirdOfAUnit) {
    // Each section's jumps from its own checkpoint: the golden runs from the three checkpoints
    // make the same moves (the stick held right moves the player at one speed, jumping or not),
    // and shorter runs keep the sweep quick.
    struct Part {
        Checkpoint at;
        const char* replay;
        long before;  // the jumps pressed before this frame: up to the next section
    };
    const Part parts[] = {
        {kStart, "chapter1_golden_one.replay", 1390},
        {kNodeTwo, "chapter1_golden_two.replay", 920},
        {kNodeThree, "chapter1_golden_three.replay", 1000},
    };
    // Three frames either way prove a third of a unit (seven frames at about 0.05 units a frame;
    // the golden presses sit amid their windows); TRAPLINE_SWEEP_REACH widens the sweep by hand
    // and prints every window.
    const char* wide = std::getenv("TRAPLINE_SWEEP_REACH");
    const int reach = wide ? std::atoi(wide) : 3;
    datatest::TempFolder dir;
    Tour tour(kChapterOne, dir.Path());
    size_t swept = 0;
    for (const Part& part : parts) {
        const std::string replay = chaptertour::ReadReplay(part.replay);
        const auto lines = chaptertour::ParseReplay(replay);
        const auto jumps = chaptertour::Jumps(lines);
        for (size_t j = 0; j < jumps.size() && lines[jumps[j].front()].frame < part.before; ++j, ++swept) {
            std::string detail;
            const double window = tour.TakeOffWindow(part.at, replay, j, reach, 90, 7, wide ? &detail : nullptr);
            if (wide) std::cout << part.at.name << " " << detail << ": window " << window << "\n";
            EXPECT_GE(window, 0.3) << part.at.name << " jump " << j << " at frame " << lines[jumps[j].front()].frame << " "
                                   << lines[jumps[j].front()].comment;
        }
    }
    EXPECT_GE(swept, 15u) << "every jump of the route";
}

// A trap tour: a replay from a checkpoint that springs one trap and dies by it, then lets go of
// the stick. The dump a moment after the death shows the trap sprung; the dump after the respawn
// shows the section as the dump on entering it did, and "coin_num" back where it was.
struct TourCase {
    const char* replay;
    Checkpoint at;
    long died;  // the frame by which the failure panel is up
    const char* group;
    std::vector<std::string> shownWhenSprung;  // hidden on entering, shown by the trap
    std::vector<std::pair<std::string, std::string>> lookWhenSprung;  // path, sprite
    int coinsWhenSprung;
    int coinsKept;  // after the respawn
};

// The section without what keeps walking or flying whoever dies (the patrolling snakes, the pig
// and the bee in the open: their resets have their own tests) and without the area markers, which
// a monster takes away when it first starts.
json StillParts(const json& section, const json& dump) {
    json out = json::array();
    for (const json& o : section) {
        const std::string path = o["path"];
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name.rfind("snake", 0) == 0 || name.rfind("zhu", 0) == 0 || name == "beeOne") continue;
        const json full = chaptertour::Object(dump, path);
        if (full.value("components", json::array()).empty() && full.value("children", json::array()).empty() &&
            (name.back() == 'A' || name.back() == 'B'))
            continue;
        out.push_back(o);
    }
    return out;
}

// The entries of `a` that `b` does not hold, for a short message.
std::string Missing(const json& a, const json& b) {
    std::string out;
    for (const json& o : a) {
        bool found = false;
        for (const json& p : b) found = found || p == o;
        if (!found) out += o.dump() + "\n";
    }
    return out;
}

int Coins(const json& dump) { return dump["prefs"].value("coin_num", 0); }

TEST(ChapterOneTrapTour, EveryTrapSpringsKillsAndIsPutBackByTheRespawn) {
    const std::string one = "PlayingOne/Map/ResetObject", two = one + "Two", three = one + "Three";
    const TourCase cases[] = {
        {"chapter1_tour_knife_one.replay", kStart, 550, "ResetObject/", {}, {{one + "/knifeOne", "sprites/knife#hang"}}, 2, 0},
        {"chapter1_tour_pillar.replay", kStart, 920, "ResetObject/", {}, {}, 3, 0},
        {"chapter1_tour_mushroom.replay", kNodeTwo, 70, "ResetObjectTwo/", {two + "/jingji6", two + "/jingji7"}, {}, 0, 0},
        {"chapter1_tour_gobanner.replay", kNodeTwo, 200, "ResetObjectTwo/", {two + "/gobanner"},
         {{two + "/brickCoinTwo", "sprites/blocks#used"}}, 1, 1},
        {"chapter1_tour_brick.replay", kNodeTwo, 340, "ResetObjectTwo/", {two + "/brickOne"}, {}, 0, 0},
        {"chapter1_tour_bee.replay", kNodeTwo, 770, "ResetObjectTwo/", {two + "/brickOne", two + "/beeeight"}, {}, 2, 0},
        {"chapter1_tour_cloud.replay", kNodeTwo, 830, "ResetObjectTwo/", {two + "/brickOne", two + "/beeeight"},
         {{two + "/yun", "sprites/yun#thorny"}}, 2, 0},
        {"chapter1_tour_knife_three.replay", kNodeThree, 170, "ResetObjectThree/", {}, {}, 2, 0},
        {"chapter1_tour_sinking.replay", kNodeThree, 340, "ResetObjectThree/", {}, {}, 2, 0},
    };
    datatest::TempFolder dir;
    Tour tour(kChapterOne, dir.Path());
    for (const TourCase& c : cases) {
        SCOPED_TRACE(c.replay);
        const std::string replay = chaptertour::ReadReplay(c.replay);
        const std::vector<std::string> section{"PlayingOne/Map/" + std::string(c.group)};
        const json entered = tour.Run(c.at, replay, 30, "entered").dump;
        const gamerun::Result sprung = tour.Run(c.at, replay, c.died + 20, "sprung");
        const gamerun::Result back = tour.Run(c.at, replay, c.died + 240, "back");
        ASSERT_FALSE(entered.is_null());
        EXPECT_EQ(chaptertour::Deaths(sprung.log), 1);
        EXPECT_FALSE(chaptertour::Object(sprung.dump, "Player")["active"]) << "hidden under the failure panel";
        for (const std::string& path : c.shownWhenSprung) {
            EXPECT_FALSE(chaptertour::Object(entered, path)["active"]) << path;
            EXPECT_TRUE(chaptertour::Object(sprung.dump, path)["active"]) << path;
        }
        for (const auto& [path, sprite] : c.lookWhenSprung) EXPECT_EQ(chaptertour::Object(sprung.dump, path)["sprite"], sprite) << path;
        EXPECT_EQ(Coins(sprung.dump), c.coinsWhenSprung);
        EXPECT_NE(Tour::Section(sprung.dump, section), Tour::Section(entered, section)) << "nothing sprang";

        EXPECT_EQ(chaptertour::Deaths(back.log), 1);
        EXPECT_TRUE(chaptertour::Object(back.dump, "Player")["active"]) << "respawned";
        const json before = StillParts(Tour::Section(entered, section), entered);
        const json after = StillParts(Tour::Section(back.dump, section), back.dump);
        EXPECT_EQ(after, before) << "entered:\n" << Missing(before, after) << "after the respawn:\n" << Missing(after, before);
        // Lying coins come back and leave the count; a block's coin stays counted.
        EXPECT_EQ(Coins(back.dump), c.coinsKept);
    }
}

}  // namespace
