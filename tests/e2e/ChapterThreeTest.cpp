// Chapter three through the game binary: golden runs up the tower from each checkpoint without a
// death, the take-off window of every jump of the golden runs, a player standing still at each
// checkpoint left alone, and a death by each hidden trap putting its section back as it was on
// entering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::Tour;
using nlohmann::json;

const chaptertour::Chapter kChapterThree{"SceneThree", 3, "LevelThree", "3", "PlayingThree"};
const Checkpoint kStart{"NodeOne", -6, -3, 0};  // in the dip under the lowest lane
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

// The golden runs, each from its checkpoint, and the frames where the run leaves a place it waits
// on (a wait line) before it crosses fire lanes.
struct Golden {
    Checkpoint at;
    const char* replay;
    long frames;
    std::vector<long> waits;
};
const Golden kGoldens[] = {
    {kStart, "chapter3_golden_one.replay", 4000, {1290, 1989, 2639, 3543}},
    {kNodeTwo, "chapter3_golden_two.replay", 2600, {520, 1170, 2074}},
    {kNodeThree, "chapter3_golden_three.replay", 1000, {576}},
};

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
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    for (const Golden& c : kGoldens) {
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



gamerun::Result RunShifted(const Tour& tour, const Golden& g, const std::vector<chaptertour::ReplayLine>& lines,
                           long from, long shift, const std::string& tag) {
    std::vector<chaptertour::ReplayLine> moved = lines;
    for (auto& l : moved)
        if (l.frame >= from) l.frame += shift;
    return tour.Run(g.at, chaptertour::WriteReplay(moved), g.frames + std::max(0L, shift), tag);
}

// Half a second either way at each wait: leaving earlier or later still crosses every lane after it
// between the bolts, so each crossing keeps a gap of at least half a second at walking speed.
TEST(ChapterThreeGolden, LeavingEachWaitHalfASecondEarlierOrLaterStillReachesTheGoal) {
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    for (const Golden& g : kGoldens) {
        const auto lines = chaptertour::ParseReplay(chaptertour::ReadReplay(g.replay));
        std::vector<std::future<std::pair<std::string, gamerun::Result>>> runs;
        for (long wait : g.waits) {
            ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.frame == wait; }))
                << g.replay << ": no line at " << wait;
            for (long shift : {-30L, 30L}) {
                const std::string what = std::string(g.replay) + " from " + std::to_string(wait) + " by " + std::to_string(shift);
                const std::string tag = "wait" + std::to_string(wait) + (shift < 0 ? "early" : "late");
                runs.push_back(std::async(std::launch::async, [&, wait, shift, what, tag] {
                    return std::make_pair(what, RunShifted(tour, g, lines, wait, shift, tag));
                }));
            }
        }
        for (auto& f : runs) {
            auto [what, r] = f.get();
            EXPECT_EQ(chaptertour::Deaths(r.log), 0) << what;
            EXPECT_NE(r.log.find("成功场景：DoOnEntering"), std::string::npos) << what << ": the goal was not reached";
        }
    }
}

// The take-off window of jump `index`: the jump's lines moved together by -reach..reach frames,
// a shift working when the run, stopped at the next jump's press (or 90 frames after this jump),
// is alive and stands on the ledge the unshifted run stands on. The harness's own sweep also asks
// for the same x within 0.1 units; on this tower the walk after a landing goes on for seconds, so
// the x at the next press follows the take-off and only the ledge tells a jump that worked.
double LandingWindow(const Tour& tour, const Checkpoint& at, const std::string& replay, size_t index, int reach,
                     double runStep, std::string* detail) {
    const auto lines = chaptertour::ParseReplay(replay);
    const auto jumps = chaptertour::Jumps(lines);
    long last = 0;
    for (size_t i : jumps[index]) last = std::max(last, lines[i].frame);
    const long stop = index + 1 < jumps.size() ? lines[jumps[index + 1].front()].frame : last + 90;
    auto run = [&](int shift) {
        auto moved = lines;
        for (size_t i : jumps[index]) moved[i].frame += shift;
        const gamerun::Result r = tour.Run(at, chaptertour::WriteReplay(moved), stop,
                                           "jump" + std::to_string(index) + "_" + std::to_string(shift + reach));
        return std::make_pair(chaptertour::Deaths(r.log), Tour::PlayerAt(r.dump).second);
    };
    std::vector<std::future<std::pair<int, double>>> runs;
    for (int s = -reach; s <= reach; ++s) runs.push_back(std::async(std::launch::async, run, s));
    std::vector<std::pair<int, double>> results;
    for (auto& f : runs) results.push_back(f.get());
    const auto golden = results[reach];
    if (golden.first != 0) return 0;
    auto works = [&](int s) {
        const auto& r = results[s + reach];
        return r.first == 0 && std::abs(r.second - golden.second) < 0.1;
    };
    int low = 0, high = 0;
    while (low - 1 >= -reach && works(low - 1)) --low;
    while (high + 1 <= reach && works(high + 1)) ++high;
    if (detail)
        *detail = "jump " + std::to_string(index) + " at frame " + std::to_string(lines[jumps[index].front()].frame) +
                  ": shifts " + std::to_string(low) + ".." + std::to_string(high);
    return (high - low + 1) * runStep;
}

TEST(ChapterThreeGolden, EveryJumpOfTheGoldenRunsHasATakeOffWindowOfAtLeastAThirdOfAUnit) {
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    // Four frames either way cover 0.44 units; TRAPLINE_SWEEP_REACH widens the sweep by hand.
    const char* wide = std::getenv("TRAPLINE_SWEEP_REACH");
    const int reach = wide ? std::atoi(wide) : 4;
    for (const Golden& g : kGoldens) {
        const std::string replay = chaptertour::ReadReplay(g.replay);
        const auto lines = chaptertour::ParseReplay(replay);
        const size_t jumps = chaptertour::Jumps(lines).size();
        ASSERT_GE(jumps, 3u) << g.replay;
        const double step = tour.RunStep(g.at, lines);
        for (size_t j = 0; j < jumps; ++j) {
            std::string detail;
            const double window = LandingWindow(tour, g.at, replay, j, reach, step, &detail);
            if (wide) std::cout << g.replay << " " << detail << ": window " << window << "\n";
            EXPECT_GE(window, 0.3) << g.replay << " " << detail;
        }
    }
}

// A section's state for the comparison on entering and after a respawn. The walking monsters' places
// are compared apart: a respawn puts them at their layout record but not back in their step.
json SectionState(const json& dump, const std::vector<std::string>& prefixes) {
    json out = json::array();
    for (json o : Tour::Section(dump, prefixes)) {
        const std::string path = o["path"];
        const std::string name = path.substr(path.rfind('/') + 1);
        const bool monster = (name.rfind("dog", 0) == 0 || name.rfind("monone", 0) == 0) && name.find("Area") == std::string::npos;
        if (monster) o.erase("position");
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
    bool boltsAtDeath = true;                   // bolts in flight at the death, for the container clear
    long skullWokenAt = 0;                      // the skull rains from this frame until the respawn
};

constexpr const char* kResetLine = "开始重置玩家了";

// Whether a fire drop (only the skull drops them here) is in the container on any of the frames
// from..to, looked at every few frames: a drop lives a little longer than that from its start
// to going out on the ledge.
bool DropsSeen(const Tour& tour, const Checkpoint& at, const std::string& replay, long from, long to) {
    constexpr long kEvery = 5;
    std::vector<std::future<bool>> runs;
    for (long f = from; f <= to; f += kEvery)
        runs.push_back(std::async(std::launch::async, [&, f] {
            const gamerun::Result r = tour.Run(at, replay, f, "drops" + std::to_string(f));
            for (const json& o : r.dump["objects"])
                if (o.value("path", "") == "PlayingThree/MapManager/Huoyan") return true;
            return false;
        }));
    bool seen = false;
    for (auto& run : runs) seen = run.get() || seen;
    return seen;
}

TEST(ChapterThreeTour, EachHiddenTrapKillsWhereExpectedAndTheRespawnPutsItsSectionBack) {
    const std::vector<std::string> one = {"PlayingThree/Map/ResetObject/", "PlayingThree/Grid/TilemapHideOne",
                                          "PlayingThree/MapManager", "PlayingThree/Map/MapOne"};
    const std::vector<std::string> two = {"PlayingThree/Map/ResetObjectTwo/", "PlayingThree/Grid/TilemapHideTwo",
                                          "PlayingThree/MapManager", "PlayingThree/Map/MapTwo"};
    const std::vector<std::string> three = {"PlayingThree/Map/ResetObjectThree/", "PlayingThree/MapManager",
                                            "PlayingThree/Map/MapThree"};
    const std::vector<std::string> monstersOne = {"PlayingThree/Map/ResetObject/dogOne", "PlayingThree/Map/ResetObject/mononeOne"};
    const std::vector<std::string> monstersTwo = {"PlayingThree/Map/ResetObjectTwo/dogTwo",
                                                  "PlayingThree/Map/ResetObjectTwo/mononeTwo"};
    const std::vector<std::string> monstersThree = {"PlayingThree/Map/ResetObjectThree/dogThree",
                                                    "PlayingThree/Map/ResetObjectThree/mononeThree"};
    const TourCase cases[] = {
        {"the false key drops its floor", kStart, "chapter3_tour_1a.replay", 440, 614, one,
         {"PlayingThree/Map/ResetObject/yaoshi1", "PlayingThree/Map/ResetObject/keyFloor"}, monstersOne},
        {"the real key wakes the skull", kStart, "chapter3_tour_1b.replay", 512, 686, one,
         {"PlayingThree/Map/ResetObject/yaoshi", "PlayingThree/Grid/TilemapHideOne"}, monstersOne, true, 400},
        {"the thorn out of the middle ledge", kNodeTwo, "chapter3_tour_2.replay", 850, 1024, two,
         {"PlayingThree/Map/ResetObjectTwo/yaoshi", "PlayingThree/Grid/TilemapHideTwo"}, monstersTwo},
        {"the thorn out of the wall", kNodeTwo, "chapter3_tour_2b.replay", 1418, 1592, two,
         {"PlayingThree/Map/ResetObjectTwo/yaoshi", "PlayingThree/Grid/TilemapHideTwo"}, monstersTwo, false},
        {"the knife over the goal ledge", kNodeThree, "chapter3_tour_3.replay", 712, 886, three,
         {"PlayingThree/Map/ResetObjectThree/knifeGoal"}, monstersThree, false},
        {"the step that sinks", kNodeThree, "chapter3_tour_3b.replay", 324, 498, three, {}, monstersThree, false},
    };
    // The section is compared this many frames after the reset on entering and on the respawn.
    constexpr long kSettle = 5;
    // A woken skull drops every 1.2 s.
    constexpr long kSkullBeat = 72;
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
        if (c.boltsAtDeath) {
            EXPECT_GT(fires, 0) << "the container holds the bolts or drops in flight";
        }
        if (c.skullWokenAt) {
            EXPECT_FALSE(DropsSeen(tour, c.at, replay, 1, c.skullWokenAt)) << "the skull rained before its key was taken";
            EXPECT_TRUE(DropsSeen(tour, c.at, replay, c.skullWokenAt, c.skullWokenAt + kSkullBeat)) << "the key did not wake it";
        }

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
        if (c.skullWokenAt) {
            EXPECT_FALSE(DropsSeen(tour, c.at, replay, c.respawn, c.respawn + 2 * kSkullBeat)) << "the respawn left it awake";
        }
    }
}

// Standing still where each checkpoint puts the player, through more than every lane's beat:
// nothing reaches the spot, neither a bolt nor a monster nor a trap.
TEST(ChapterThreeFairness, APlayerStandingStillAtEachCheckpointIsLeftAlone) {
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    constexpr long kStill = 1200;  // 20 s: every lane fires at least twice
    const Checkpoint spots[] = {kStart, kNodeTwo, kNodeThree};
    std::vector<std::future<gamerun::Result>> runs;
    for (const Checkpoint& at : spots)
        runs.push_back(std::async(std::launch::async, [&tour, at] { return tour.Run(at, "", kStill, std::string("still") + at.name); }));
    for (size_t i = 0; i < runs.size(); ++i) {
        gamerun::Result r = runs[i].get();
        EXPECT_EQ(chaptertour::Deaths(r.log), 0) << spots[i].name;
    }
}
// The top lane's bolts fly left at y 22 from the right wall; the goal ledge's end at x 4 to 5 lies
// across the lane, and fire goes out where it meets solid ground, so the high left ledge is out of
// the lane's reach: the golden run from the second landing waits there unharmed.
TEST(ChapterThreeTour, TheTopLanesBoltsGoOutAtTheLedgeAcrossTheLane) {
    datatest::TempFolder dir;
    Tour tour(kChapterThree, dir.Path());
    const std::string replay = chaptertour::ReadReplay("chapter3_golden_three.replay");
    bool sawOneRightOfTheLedge = false;
    for (long frame = 400; frame <= 560; frame += 20) {
        SCOPED_TRACE(frame);
        const gamerun::Result r = tour.Run(kNodeThree, replay, frame, "top");
        EXPECT_EQ(chaptertour::Deaths(r.log), 0);
        for (const json& o : r.dump["objects"]) {
            if (o.value("path", "").rfind("PlayingThree/MapManager/", 0) != 0) continue;
            const float x = o["position"][0].get<float>(), y = o["position"][1].get<float>();
            if (y < 21.5f || y > 22.5f) continue;
            EXPECT_GT(x, 4.f) << "a bolt of the top lane went through the ledge";
            sawOneRightOfTheLedge = true;
        }
    }
    EXPECT_TRUE(sawOneRightOfTheLedge) << "the top lane fired";
}

}  // namespace
