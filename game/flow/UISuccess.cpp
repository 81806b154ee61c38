/*
 * Records a finished run, shows its figures and leads on to the next chapter. DoOnEntering closes
 * the run and fills the record line when the panel is pushed; Start reads the chapter into num and
 * binds the buttons together, so a click finds num already set. The next-chapter click writes the
 * opening keys, then the checkpoint, and loads the scene from that write's callback, with index
 * holding it to one click per entry.
 */
#include "game/flow/UISuccess.h"

#include <string>

#include "game/Tags.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/flow/ChapterOpening.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {
constexpr const char* kEndingScene = "Ending";
}

void UISuccess::Describe(engine::TypeBuilder<UISuccess>& b) {
    b.Field("start", &UISuccess::start)
        .Field("levelText", &UISuccess::levelText)
        .Field("coinText", &UISuccess::coinText)
        .Field("dieText", &UISuccess::dieText)
        .Field("exit", &UISuccess::exit)
        .Field("recordText", &UISuccess::recordText)
        .Op("OnSuccessPlayClick", &UISuccess::OnSuccessPlayClick)
        .Op("OnExitClick", &UISuccess::OnExitClick);
}

void UISuccess::Start() {
    if (engine::Button* b = start.get()) b->AddListener(this, [this] { OnSuccessPlayClick(); });
    if (engine::Button* b = exit.get()) b->AddListener(this, [this] { OnExitClick(); });
    const engine::Preferences& prefs = engine().prefs();
    num = prefs.GetInt(keys::kLevelNum);
    maxNum = prefs.GetInt(keys::kLevelMaxNum);
    if (engine::Text* t = levelText.get()) t->text = "Level  " + std::to_string(num);
    if (engine::Text* t = coinText.get()) t->text = std::to_string(prefs.GetInt(keys::kCoinNum));
    if (engine::Text* t = dieText.get()) t->text = std::to_string(prefs.GetInt(keys::kDieNum));
    if (SoundManager* s = SoundManager::Instance.get()) s->StopBg();
}

void UISuccess::DoOnEntering() {
    engine::Log::Write("成功场景：DoOnEntering");
    gameObject()->SetActive(true);
    index = 0;
    engine::Preferences& prefs = engine().prefs();
    const int chapter = prefs.GetInt(keys::kLevelNum);
    // With no result, result_ and the record line keep what they had. BestOf is asked after
    // FinishRun, so it answers from the record as that call left it.
    if (std::optional<RunResult> r = results::FinishRun(prefs, chapter, prefs.GetInt(keys::kCoinNum))) {
        result_ = r;
        if (engine::Text* t = recordText.get()) t->text = RecordLine(*r, results::BestOf(prefs, chapter));
    }
    // The music stops when the panel first shows; the goal has a jingle of its own.
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlayGoal();
}

void UISuccess::DoOnPausing() {
    engine::Log::Write("成功场景：DoOnPausing");
    gameObject()->SetActive(false);
}

void UISuccess::DoOnResuming() {
    engine::Log::Write("成功场景：DoOnResuming");
    gameObject()->SetActive(true);
}

void UISuccess::DoOnExiting() {
    engine::Log::Write("成功场景：DoOnExiting");
    gameObject()->SetActive(false);
}

// The first matching case wins, so a first clear is not also announced as a new best. The stored
// best is shown only when the run beat nothing. One death reads "1 death", none reads "0 deaths".
std::string UISuccess::RecordLine(const RunResult& r, const std::optional<BestResult>& best) {
    const std::string run = results::FormatTime(r.ms) + ", " + std::to_string(r.deaths) + (r.deaths == 1 ? " death" : " deaths");
    if (r.firstFinish) return "First clear: " + run;
    if (r.newBestTime && r.newFewestDeaths) return "New best time and fewest deaths! " + run;
    if (r.newBestTime) return "New best time! " + run;
    if (r.newFewestDeaths) return "New fewest deaths! " + run;
    if (!best) return run;
    return run + "  (best " + results::FormatTime(best->ms) + ", " + std::to_string(best->deaths) + ")";
}

void UISuccess::OnSuccessPlayClick() {
    if (index != 0) return;
    // Tested before the range check, which would otherwise treat the last chapter as an unknown
    // number and only spend the click.
    if (num == kPlayableChapters) {
        // The last chapter done: the closing screen sums up the whole game.
        index = 1;
        engine().LoadScene(kEndingScene);
        return;
    }
    if (num < 1 || num > 3) {
        index = 1;
        return;
    }
    // num is 1 to 3 here, so rows 2 to 4 are asked for and must exist, as the pointer is not
    // tested.
    const ChapterOpening& row = *OpeningOf(num + 1);
    WriteOpeningKeys(row, engine().prefs());
    if (row.bringsOwnBody) {
        if (engine::GameObject* player = engine().FindWithTag(tags::kPlayer)) engine().Destroy(player);
    }
    // The callback keeps a pointer to the row, so the row must outlive the write.
    WriteOpeningCheckpoint(row, [r = &row](bool ok) {
        if (ok)
            engine::E().LoadScene(r->scene);
        else
            engine::Log::Write(r->writeFailure);
    });
    // Spent without waiting for the callback, so a second click cannot ask for the write again.
    index = 1;
}

void UISuccess::OnExitClick() {
    engine().LoadScene("Start");
    if (SoundManager* s = SoundManager::Instance.get()) s->StopBg();
}

}  // namespace game
