// ChapterResults: what the game remembers of a run through a chapter (the time played and the
// deaths since the chapter was begun), the best finished run of each chapter, and the whole
// game's totals that the ending shows. All of it lives in the preference store beside the
// progress keys, under keys of its own, so a store written before these existed reads as "no
// run under way, nothing finished".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/Preferences.h"

namespace game {

namespace keys {
inline constexpr std::string_view kRunChapter = "run_chapter";     // int: chapter of the run under way, 0 none
inline constexpr std::string_view kRunMs = "run_ms";               // int: milliseconds played in that run
inline constexpr std::string_view kRunDieStart = "run_die_start";  // int: "die_num" when the run began
inline constexpr std::string_view kGameMs = "game_ms";             // int: milliseconds played in all chapters
inline constexpr std::string_view kGameFinished = "game_finished";  // int: 1 once the ending was reached
}  // namespace keys

// The result of a finished run, and how it stands against the chapter's earlier ones.
struct RunResult {
    int chapter = 0;
    int deaths = 0;
    int ms = 0;
    int coins = 0;
    bool firstFinish = false;     // no earlier finished run of this chapter
    bool newFewestDeaths = false;  // fewer deaths than every earlier finished run
    bool newBestTime = false;      // faster than every earlier finished run
    bool newBest() const { return !firstFinish && (newFewestDeaths || newBestTime); }
};

// The best of a chapter's finished runs: the fewest deaths and, separately, the shortest time.
struct BestResult {
    int deaths = 0;
    int ms = 0;
};

namespace results {

// The per-chapter keys: "best_deaths_1", "best_ms_1", "finish_coins_1" and so on.
std::string BestDeathsKey(int chapter);
std::string BestMsKey(int chapter);
std::string FinishCoinsKey(int chapter);

// A run of `chapter` begins now: no time played, deaths counted from the present "die_num".
void BeginRun(engine::Preferences& prefs, int chapter);
// Begins a run of `chapter` unless one is under way already (a chapter picked up with Continue
// goes on counting the run it was in).
void EnsureRun(engine::Preferences& prefs, int chapter);
// Adds played time to the run of `chapter` (when that is the run under way) and to the whole
// game's time. Negative amounts are ignored; the sums stop at the largest int.
void AddPlayTime(engine::Preferences& prefs, int chapter, int ms);
// The run of `chapter` reached its goal with `coins` coins: records it against the best results
// and ends it. Nothing (and no key written) when no run of that chapter is under way, so a goal
// shown twice counts once.
std::optional<RunResult> FinishRun(engine::Preferences& prefs, int chapter, int coins);
// The chapter's best results, or nothing before its first finished run.
std::optional<BestResult> BestOf(const engine::Preferences& prefs, int chapter);
// The coins of the last finished run of every chapter, summed.
int FinishedCoins(const engine::Preferences& prefs);

// "0:07.3", "1:23.4", "1:02:03": minutes and seconds to a tenth, hours when there are any.
std::string FormatTime(int ms);

}  // namespace results

}  // namespace game
