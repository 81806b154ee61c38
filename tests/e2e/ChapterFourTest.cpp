// Chapter four through the real game binary: the golden runs from both starts to the goal flag,
// the same run played with the on-screen jump button, the take-off window of every jump, and a
// tour of the traps (die by each where it stands, and the respawn puts the chapter back as it was
// entered).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/ChapterTour.h"

namespace {

using chaptertour::Checkpoint;
using chaptertour::json;

const chaptertour::Chapter kFour{"SceneFour", 4, "LevelFour", "4", "PlayingFour"};
const Checkpoint kSelectStart{"NodeOne", -6, 2, 0};  // the chapter select's record
const Checkpoint kSkipStart{"NodeOne", 7, 1, 0};     // the success panel's and the skip button's
// How many frames from the golden take-off the tours jump under the upside-down pigs, so that the
// pig is overhead at the top of the jump: found with the golden run, and found again whenever it
// is recorded again.
constexpr long kPigShifts[] = {-48, -44, -44};  // the pits at x 28..30, 32..34 and 52..54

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
        int coins;  // the coins taken on the way: seven from -6, five past x 7 from 7
    } cases[] = {{kSelectStart, "chapter4_golden.replay", 7}, {kSkipStart, "chapter4_golden_seven.replay", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replay);
        const std::string replay = chaptertour::ReadReplay(c.replay);
        const long frames = chaptertour::ParseReplay(replay).back().frame + 240;
        for (bool touch : {false, true}) {
            SCOPED_TRACE(touch ? "the on-screen jump button" : "the Space key");
            gamerun::Result run = tour.Run(c.at, touch ? WithJumpButton(replay) : replay, frames, touch ? "touch" : "keys");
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
    ASSERT_GE(jumps.size(), 12u);
    // Before the goal: the run, stopped at the next jump, is alive and where the golden one is.
    std::vector<double> windows;
    for (size_t j = 0; j + 1 < jumps.size(); ++j) {
        std::string detail;
        const double window = tour.TakeOffWindow(kSelectStart, replay, j, 8, 90, 6, &detail);
        EXPECT_GE(window, 0.3) << detail;
        windows.push_back(window);
    }
    // The last jump ends on the flag: a shift works when the run still reaches the goal without
    // dying.
    const double step = tour.RunStep(kSelectStart, lines);
    const long frames = lines.back().frame + 240;
    std::vector<std::future<bool>> runs;
    for (int shift = -4; shift <= 4; ++shift)
        runs.push_back(std::async(std::launch::async, [&, shift] {
            auto moved = lines;
            for (size_t i : jumps.back()) moved[i].frame += shift;
            gamerun::Result r = tour.Run(kSelectStart, chaptertour::WriteReplay(moved), frames, "last" + std::to_string(shift + 4));
            return Deaths(r.log) == 0 && ReachedGoal(r.log);
        }));
    int working = 0;
    for (auto& r : runs) working += r.get();
    EXPECT_EQ(working, 9);
    EXPECT_GE(working * step, 0.3);
    std::cout << "narrowest take-off window before the goal: " << *std::min_element(windows.begin(), windows.end())
              << " units\n";
}

// One trap of the tour: the golden run with one of its moves spoiled, so that the player meets
// that trap, and where along x the player must die.
struct Trap {
    const char* hazard;
    // Leave the jump out; do not stop and wait (take off where the wait began); or jump `shift`
    // frames from the golden take-off.
    enum Edit { SkipJump, Hurry, JumpShifted } edit;
    size_t index;                                    // which jump (SkipJump, JumpShifted) or which stop (Hurry)
    double fromX, toX;
    long shift = 0;
};

// The waits of a replay: each "joystick 0 0" line and the line that walks on again.
std::vector<std::pair<size_t, size_t>> Stops(const std::vector<chaptertour::ReplayLine>& lines) {
    std::vector<std::pair<size_t, size_t>> stops;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].input == "joystick 0 0")
            for (size_t k = i + 1; k < lines.size(); ++k)
                if (lines[k].input.rfind("joystick", 0) == 0) {
                    stops.emplace_back(i, k);
                    break;
                }
    return stops;
}

std::vector<chaptertour::ReplayLine> Spoiled(const std::vector<chaptertour::ReplayLine>& lines, const Trap& trap) {
    const auto jumps = chaptertour::Jumps(lines);
    std::vector<chaptertour::ReplayLine> out = lines;
    std::vector<size_t> drop;
    switch (trap.edit) {
        case Trap::SkipJump:
            drop = jumps.at(trap.index);
            break;
        case Trap::JumpShifted:
            for (size_t i : jumps.at(trap.index)) out[i].frame += trap.shift;
            break;
        case Trap::Hurry: {
            const auto [stop, go] = Stops(lines).at(trap.index);
            // The jump that followed the wait goes off where the wait began.
            for (const auto& jump : jumps)
                if (lines[jump.front()].frame == lines[go].frame)
                    for (size_t i : jump) out[i].frame -= lines[go].frame - lines[stop].frame;
            drop = {stop, go};
            break;
        }
    }
    std::sort(drop.rbegin(), drop.rend());
    for (size_t i : drop) out.erase(out.begin() + static_cast<long>(i));
    return out;
}

TEST_F(ChapterFour, EachTrapKillsWhereItStandsAndTheRespawnRestoresTheChapter) {
    const std::string golden = chaptertour::ReadReplay("chapter4_golden.replay");
    const auto lines = chaptertour::ParseReplay(golden);
    // Jumps and waits in the order the golden run makes them (see its comments).
    const Trap traps[] = {
        {"floor piece at x 0..2 that drops away", Trap::SkipJump, 0, -0.5, 2.5},
        {"spiked block over the lead-in", Trap::Hurry, 0, 2.5, 5.5},
        {"floor tiles at x 10..12 that hold nothing", Trap::SkipJump, 2, 9.5, 12.5},
        {"first spiked block from the low ceiling", Trap::Hurry, 1, 14.5, 17.5},
        {"second spiked block, where the jump lands", Trap::Hurry, 2, 18.0, 21.0},
        {"spike shooting up out of the pit at x 23..25", Trap::Hurry, 3, 22.0, 25.5},
        {"upside-down pig over the pit at x 28..30", Trap::JumpShifted, 6, 26.5, 28.0, kPigShifts[0]},
        {"the same pig over the pit at x 32..34", Trap::JumpShifted, 7, 31.0, 32.5, kPigShifts[1]},
        {"middle of the bridge that drops away", Trap::SkipJump, 8, 36.5, 39.5},
        {"the dog in the recess at x 42..44", Trap::SkipJump, 9, 41.5, 44.5},
        {"second spike of the pit at x 47..49", Trap::Hurry, 6, 46.0, 49.5},
        {"second upside-down pig over the gap at x 52..54", Trap::JumpShifted, 11, 51.0, 52.5, kPigShifts[2]},
        {"the last dog, in the recess at x 59..61", Trap::SkipJump, 12, 58.0, 61.5},
    };
    const std::vector<std::string> section{"PlayingFour/Map/ResetObject/coin",   "PlayingFour/Map/ResetObject/FlagGoal",
                                           "PlayingFour/Map/ResetObject/crumble", "PlayingFour/Map/ResetObject/drop",
                                           "PlayingFour/Map/ResetObject/rise",    "PlayingFour/Map/Pits",
                                           "PlayingFour/Grid"};
    const json layout = json::parse(datatest::ReadText(chaptertour::fs::path(TRAPLINE_TEST_FIXTURES).parent_path().parent_path() /
                                                       "content" / "LevelFour_NodeOne.json"));
    const json entered = tour.Run(kSelectStart, "0 joystick -1 0\n", 2, "entry").dump;
    const json enteredSection = Still(chaptertour::Tour::Section(entered, section));
    ASSERT_FALSE(enteredSection.empty());

    struct Outcome {
        long deathFrame = -1;
        double deathX = NAN;
        gamerun::Result resumed;
    };
    auto tourOne = [&](size_t k) {
        const Trap& trap = traps[k];
        const std::string replay = chaptertour::WriteReplay(Spoiled(lines, trap));
        const std::string tag = "trap" + std::to_string(k);
        auto run = [&](long frames) { return tour.Run(kSelectStart, replay, frames, tag + "_" + std::to_string(frames)); };
        Outcome out;
        // The frame the failure panel comes up: the player stands where it died.
        long lo = 0, hi = lines.back().frame + 300;
        if (Deaths(run(hi).log) == 0) return out;
        while (hi - lo > 1) {
            const long mid = (lo + hi) / 2;
            (Deaths(run(mid).log) > 0 ? hi : lo) = mid;
        }
        out.deathFrame = hi;
        out.deathX = chaptertour::Tour::PlayerAt(run(hi).dump).first;
        // The first frame whose log holds the resume after the death: the reset has just run.
        lo = hi;
        hi = lo + 900;
        while (hi - lo > 1) {
            const long mid = (lo + hi) / 2;
            (run(mid).log.find("游戏场景PlayingFour：DoOnResuming") != std::string::npos ? hi : lo) = mid;
        }
        out.resumed = tour.Run(kSelectStart, replay, hi, tag + "_resumed");
        return out;
    };
    std::vector<std::future<Outcome>> runs;
    for (size_t k = 0; k < std::size(traps); ++k) runs.push_back(std::async(std::launch::async, tourOne, k));
    for (size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(traps[k].hazard);
        Outcome o = runs[k].get();
        ASSERT_GE(o.deathFrame, 0) << "the player did not die";
        EXPECT_GE(o.deathX, traps[k].fromX) << "died at frame " << o.deathFrame;
        EXPECT_LE(o.deathX, traps[k].toX) << "died at frame " << o.deathFrame;
        const gamerun::Result& run = o.resumed;
        EXPECT_EQ(Deaths(run.log), 1);
        ASSERT_NE(run.log.find("游戏场景PlayingFour：DoOnResuming"), std::string::npos);
        // Coins, flag, traps, thorns and tiles as they were entered; the coins taken are given back.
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
            EXPECT_NEAR(pig["position"][1].get<double>(), record["y"].get<double>(), 0.1) << record["name"];
        }
        for (const char* dog : {"dogOne", "dogTwo"})
            EXPECT_TRUE(chaptertour::Object(run.dump, std::string("PlayingFour/Map/ResetObject/") + dog)["activeInHierarchy"].get<bool>())
                << dog;
    }
}

}  // namespace
