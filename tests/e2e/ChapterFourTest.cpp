// Chapter four through the real game binary: the golden runs from both starts to the goal flag,
// the same run played with the on-screen jump button, the take-off window of every jump, and a
// tour of the traps (die by each, and the respawn puts the chapter back as it was entered).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::json;

const chaptertour::Chapter kFour{"SceneFour", 4, "LevelFour", "4", "PlayingFour"};
const Checkpoint kSelectStart{"NodeOne", -6, 2, 0};  // the chapter select's record
const Checkpoint kSkipStart{"NodeOne", 7, 1, 0};     // the success panel's and the skip button's

// The chapter-four player has no death line of its own in the log: count the failure panels.
int Deaths(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("失败场景：DoOnEntering"); at != std::string::npos; at = log.find("失败场景：DoOnEntering", at + 1)) ++n;
    return n;
}
// A section as ChapterTour gives it, with each sprite named by its sheet only: the coins spin.
json Still(json section) {
    for (json& o : section)
        if (o["sprite"].is_string()) {
            const std::string s = o["sprite"].get<std::string>();
            o["sprite"] = s.substr(0, s.find('#'));
        }
    return section;
}

bool ReachedGoal(const std::string& log) { return log.find("成功场景：DoOnEntering") != std::string::npos; }

// Every "key Space down" becomes a press of the on-screen jump button; the releases go.
std::string WithJumpButton(const std::string& replay) {
    std::vector<chaptertour::ReplayLine> lines;
    for (chaptertour::ReplayLine l : chaptertour::ParseReplay(replay)) {
        if (l.input == "key Space up") continue;
        if (l.input == "key Space down") l.input = "button JumpButton";
        lines.push_back(l);
    }
    return chaptertour::WriteReplay(lines);
}

class ChapterFour : public ::testing::Test {
protected:
    datatest::TempFolder dir;
    chaptertour::Tour tour{kFour, dir.Path()};
};

TEST_F(ChapterFour, GoldenRunsFromBothStartsReachTheGoalWithoutDying) {
    struct Case {
        Checkpoint at;
        const char* replay;
        long frames;
        int coins;  // the coins on the way: all nine from -6, the six past x 7 from 7
    } cases[] = {{kSelectStart, "chapter4_golden.replay", 1760, 9}, {kSkipStart, "chapter4_golden_seven.replay", 1500, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        const std::string replay = chaptertour::ReadReplay(c.replay);
        for (bool touch : {false, true}) {
            SCOPED_TRACE(touch ? "the on-screen jump button" : "the Space key");
            gamerun::Result run = tour.Run(c.at, touch ? WithJumpButton(replay) : replay, c.frames, touch ? "touch" : "keys");
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_EQ(Deaths(run.log), 0);
            EXPECT_TRUE(ReachedGoal(run.log));
            // The goal writes nothing: the checkpoint stays the one the run started from.
            EXPECT_NE(run.dump["files"].value("LevelFour.json", "").find("\"x\":" + std::to_string(static_cast<int>(c.at.x))),
                      std::string::npos);
            EXPECT_EQ(run.dump["prefs"].value("coin_num", -1), c.coins);
        }
    }
}

TEST_F(ChapterFour, EveryGoldenJumpHasATakeOffWindowOfAtLeastAThirdOfAUnit) {
    const std::string replay = chaptertour::ReadReplay("chapter4_golden.replay");
    const auto lines = chaptertour::ParseReplay(replay);
    const auto jumps = chaptertour::Jumps(lines);
    ASSERT_EQ(jumps.size(), 9u);
    // Before the goal: the run, stopped at the next jump, is alive and where the golden one is.
    for (size_t j = 0; j + 1 < jumps.size(); ++j) {
        std::string detail;
        const double window = tour.TakeOffWindow(kSelectStart, replay, j, 8, 90, 6, &detail);
        EXPECT_GE(window, 0.3) << detail;
    }
    // The last jump ends on the flag, after which the hidden chapter lets the player rise: a
    // shift works when the run still reaches the goal without dying.
    const double step = tour.RunStep(kSelectStart, lines);
    std::vector<std::future<bool>> runs;
    for (int shift = -4; shift <= 4; ++shift)
        runs.push_back(std::async(std::launch::async, [&, shift] {
            auto moved = lines;
            for (size_t i : jumps.back()) moved[i].frame += shift;
            gamerun::Result r = tour.Run(kSelectStart, chaptertour::WriteReplay(moved), 1760, "last" + std::to_string(shift + 4));
            return Deaths(r.log) == 0 && ReachedGoal(r.log);
        }));
    int working = 0;
    for (auto& r : runs) working += r.get();
    EXPECT_EQ(working, 9);
    EXPECT_GE(working * step, 0.3);
}

// One trap of the tour: the golden run with one jump left out, so the player meets that hazard.
struct Trap {
    const char* hazard;
    size_t skippedJump;
};

TEST_F(ChapterFour, EachTrapKillsOnceAndTheRespawnRestoresTheChapter) {
    const std::string golden = chaptertour::ReadReplay("chapter4_golden.replay");
    const auto lines = chaptertour::ParseReplay(golden);
    const auto jumps = chaptertour::Jumps(lines);
    const Trap traps[] = {{"gap 10..12", 0}, {"first dog", 1},  {"gap 22..25", 2}, {"first pig's recess", 4},
                          {"gap 45..47", 5}, {"second pig's recess", 6}, {"gap 55..57", 7}, {"last dog", 8}};
    const std::vector<std::string> section{"PlayingFour/Map/ResetObject/coin", "PlayingFour/Map/ResetObject/FlagGoal",
                                           "PlayingFour/Map/Pits", "PlayingFour/Grid"};
    const json layout = json::parse(datatest::ReadText(chaptertour::fs::path(TRAPLINE_TEST_FIXTURES).parent_path().parent_path() /
                                                       "content" / "LevelFour_NodeOne.json"));
    const json entered = tour.Run(kSelectStart, "0 joystick -1 0\n", 2, "entry").dump;
    const json enteredSection = Still(chaptertour::Tour::Section(entered, section));
    ASSERT_FALSE(enteredSection.empty());

    auto tourOne = [&](const Trap& trap) {
        std::vector<chaptertour::ReplayLine> kept;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& skip = jumps[trap.skippedJump];
            if (std::find(skip.begin(), skip.end(), i) == skip.end()) kept.push_back(lines[i]);
        }
        const std::string replay = chaptertour::WriteReplay(kept);
        const std::string tag = "trap" + std::to_string(trap.skippedJump);
        // The first frame whose log holds the resume after the death: the reset has just run.
        auto resumed = [&](long frames) {
            return tour.Run(kSelectStart, replay, frames, tag + "_" + std::to_string(frames));
        };
        long lo = lines[jumps[trap.skippedJump].front()].frame, hi = lo + 900;
        while (hi - lo > 1) {
            const long mid = (lo + hi) / 2;
            (resumed(mid).log.find("游戏场景PlayingFour：DoOnResuming") != std::string::npos ? hi : lo) = mid;
        }
        return tour.Run(kSelectStart, replay, hi, tag + "_resumed");
    };
    std::vector<std::future<gamerun::Result>> runs;
    for (const Trap& t : traps) runs.push_back(std::async(std::launch::async, tourOne, t));
    for (size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(traps[k].hazard);
        gamerun::Result run = runs[k].get();
        EXPECT_EQ(Deaths(run.log), 1);
        ASSERT_NE(run.log.find("游戏场景PlayingFour：DoOnResuming"), std::string::npos);
        // Coins, flag, thorns and tiles as they were entered; the coins taken are given back.
        EXPECT_EQ(Still(chaptertour::Tour::Section(run.dump, section)), enteredSection);
        EXPECT_EQ(run.dump["prefs"].value("coin_num", 0), 0);
        // Back at the checkpoint.
        const auto [x, y] = chaptertour::Tour::PlayerAt(run.dump);
        EXPECT_NEAR(x, kSelectStart.x, 0.1);
        EXPECT_NEAR(y, kSelectStart.y, 0.1);
        // The pigs stand where their layout puts them (less the one step they have run since), the
        // dogs are alive again where they were.
        for (const json& record : layout) {
            const json pig = chaptertour::Object(run.dump, "PlayingFour/Map/ResetObject/" + record["name"].get<std::string>());
            ASSERT_FALSE(pig.is_null());
            EXPECT_TRUE(pig["activeInHierarchy"].get<bool>());
            EXPECT_NEAR(pig["position"][0].get<double>(), record["x"].get<double>(), 0.2) << record["name"];
        }
        for (const char* dog : {"dogOne", "dogTwo"})
            EXPECT_TRUE(chaptertour::Object(run.dump, std::string("PlayingFour/Map/ResetObject/") + dog)["activeInHierarchy"].get<bool>())
                << dog;
    }
}

}  // namespace
