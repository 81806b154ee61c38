/*
 * Keeps the run under way, the best results and the game totals as integers in the preference
 * store. BeginRun or EnsureRun opens a run, AddPlayTime feeds it, and FinishRun compares it with
 * BestOf, writes the records and closes it. No state is held in memory between calls.
 */
#include "game/progress/ChapterResults.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "game/progress/ProgressKeys.h"

namespace game::results {

namespace {

int SaturatingAdd(int a, int b) {
    // Tests before adding, since signed overflow is undefined. With a = 2147483600 and b = 100 the
    // limit is 2147483547, so the largest int is returned.
    if (b > 0 && a > std::numeric_limits<int>::max() - b) return std::numeric_limits<int>::max();
    return a + b;
}

}  // namespace

std::string BestDeathsKey(int chapter) { return "best_deaths_" + std::to_string(chapter); }
std::string BestMsKey(int chapter) { return "best_ms_" + std::to_string(chapter); }
std::string FinishCoinsKey(int chapter) { return "finish_coins_" + std::to_string(chapter); }

void BeginRun(engine::Preferences& prefs, int chapter) {
    prefs.SetInt(keys::kRunChapter, chapter);
    prefs.SetInt(keys::kRunMs, 0);
    // Deaths are a difference: a count of 12 now and 15 at the finish gives 3.
    prefs.SetInt(keys::kRunDieStart, prefs.GetInt(keys::kDieNum));
}

void EnsureRun(engine::Preferences& prefs, int chapter) {
    // A run of another chapter is replaced, and its time and death start are overwritten.
    if (prefs.GetInt(keys::kRunChapter) != chapter) BeginRun(prefs, chapter);
}

void AddPlayTime(engine::Preferences& prefs, int chapter, int ms) {
    if (ms <= 0) return;
    // The game total grows even when this chapter has no run under way.
    prefs.SetInt(keys::kGameMs, SaturatingAdd(prefs.GetInt(keys::kGameMs), ms));
    if (prefs.GetInt(keys::kRunChapter) == chapter)
        prefs.SetInt(keys::kRunMs, SaturatingAdd(prefs.GetInt(keys::kRunMs), ms));
}

std::optional<RunResult> FinishRun(engine::Preferences& prefs, int chapter, int coins) {
    // Zero marks "no run", so chapter 0 would otherwise match a closed run.
    if (chapter < 1 || prefs.GetInt(keys::kRunChapter) != chapter) return std::nullopt;
    RunResult r;
    r.chapter = chapter;
    // A store edited by hand could put the start above the count: never report fewer than none.
    r.deaths = std::max(0, prefs.GetInt(keys::kDieNum) - prefs.GetInt(keys::kRunDieStart));
    r.ms = std::max(0, prefs.GetInt(keys::kRunMs));
    r.coins = coins;
    // Read before the writes below, or the run would be compared with itself.
    const std::optional<BestResult> before = BestOf(prefs, chapter);
    r.firstFinish = !before;
    // A tie is not a new best. Against 3 deaths and 80000 ms, a run of 2 deaths and 90000 ms
    // rewrites the deaths only.
    r.newFewestDeaths = !before || r.deaths < before->deaths;
    r.newBestTime = !before || r.ms < before->ms;
    if (r.newFewestDeaths) prefs.SetInt(BestDeathsKey(chapter), r.deaths);
    if (r.newBestTime) prefs.SetInt(BestMsKey(chapter), r.ms);
    // Replaced at each finish, even by a lower number.
    prefs.SetInt(FinishCoinsKey(chapter), coins);
    prefs.SetInt(keys::kRunChapter, 0);
    return r;
}

std::optional<BestResult> BestOf(const engine::Preferences& prefs, int chapter) {
    const std::string deaths = BestDeathsKey(chapter), ms = BestMsKey(chapter);
    // Both keys must exist; one alone counts as no finished run.
    if (!prefs.HasKey(deaths) || !prefs.HasKey(ms)) return std::nullopt;
    return BestResult{std::max(0, prefs.GetInt(deaths)), std::max(0, prefs.GetInt(ms))};
}

int FinishedCoins(const engine::Preferences& prefs) {
    int sum = 0;
    for (int chapter = 1; chapter <= kPlayableChapters; ++chapter)
        sum = SaturatingAdd(sum, std::max(0, prefs.GetInt(FinishCoinsKey(chapter))));
    return sum;
}

std::string FormatTime(int ms) {
    if (ms < 0) ms = 0;
    const int tenths = ms / 100;
    // 83456 ms is 834 tenths, shown as 1:23.4; 3723000 ms gives 1:02:03, without tenths.
    const int hours = tenths / 36000, minutes = tenths / 600 % 60, seconds = tenths / 10 % 60, tenth = tenths % 10;
    char buf[32];
    if (hours > 0)
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", hours, minutes, seconds);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d.%d", minutes, seconds, tenth);
    return buf;
}

}  // namespace game::results
