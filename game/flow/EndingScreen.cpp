/*
 * Fills the closing screen once from the stored progress and leads back to the title. Start writes
 * the totals into whichever texts are set, records the finished flag and binds the button to
 * BackToTitle, which Describe also registers by name.
 */
#include "game/flow/EndingScreen.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/progress/ChapterResults.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SoundManager.h"

namespace game {

void EndingScreen::Describe(engine::TypeBuilder<EndingScreen>& b) {
    b.Field("deathText", &EndingScreen::deathText)
        .Field("coinText", &EndingScreen::coinText)
        .Field("timeText", &EndingScreen::timeText)
        .Field("back", &EndingScreen::back)
        .Op("BackToTitle", &EndingScreen::BackToTitle);
}

void EndingScreen::Start() {
    engine::Preferences& prefs = engine().prefs();
    if (engine::Text* t = deathText.get()) t->text = std::to_string(prefs.GetInt(keys::kDieNum));
    if (engine::Text* t = coinText.get()) t->text = std::to_string(results::FinishedCoins(prefs));
    if (engine::Text* t = timeText.get()) t->text = results::FormatTime(prefs.GetInt(keys::kGameMs));
    // A later visit finds 1 already stored, so the flag and the log line are written on the first
    // finish and not again.
    if (prefs.GetInt(keys::kGameFinished) != 1) {
        prefs.SetInt(keys::kGameFinished, 1);
        engine::Log::Write("game finished");
    }
    if (engine::Button* b = back.get()) b->AddListener(this, [this] { BackToTitle(); });
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySceneBg("Ending");
}

void EndingScreen::BackToTitle() { engine().LoadScene("Start"); }

}  // namespace game
