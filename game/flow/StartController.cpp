/*
 * Runs the title screen: it seeds missing progress keys, starts the music and decides which
 * buttons to offer. Continue depends on CanContinue, which needs both a playable chapter number
 * and a readable checkpoint record, and ContinueGame asks it again before loading that chapter's
 * scene.
 */
#include "game/flow/StartController.h"

#include <string>

#include "engine/core/Engine.h"
#include "game/Tags.h"
#include "game/progress/ChapterResults.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"
#include "game/progress/SoundManager.h"

namespace game {

namespace {
constexpr const char* kChapterSelectScene = "StartMenu";
}

void StartController::Describe(engine::TypeBuilder<StartController>& b) {
    b.Field("beginGame", &StartController::beginGame);
    b.Field("quitGame", &StartController::quitGame);
    b.Field("continueGame", &StartController::continueGame);
    b.Field("tagline", &StartController::tagline);
    b.Op("StartGame", &StartController::StartGame);
    b.Op("QuitGame", &StartController::QuitGame);
    b.Op("ContinueGame", &StartController::ContinueGame);
    b.Op("SetDefaultData", &StartController::SetDefaultData);
}

void StartController::Start() {
    // Every button is set in the scene; one left unset is skipped rather than bound.
    if (beginGame) beginGame->AddListener(this, [this] { StartGame(); });
    if (quitGame) quitGame->AddListener(this, [this] { QuitGame(); });
    // Where the game cannot close itself (a browser page) there is no Quit to offer.
    if (quitGame && !engine::E().CanQuit()) quitGame->gameObject()->SetActive(false);
    // Comes before the CanContinue check below, which reads the level number seeded here.
    SetDefaultData();
    if (SoundManager* sound = SoundManager::Instance.get()) sound->PlaySceneBg("Start");
    // Any stored value other than 1 leaves the text and colour set in the scene.
    if (engine::Text* t = tagline.get(); t && engine::E().prefs().GetInt(keys::kGameFinished) == 1) {
        t->text = kFinishedLine;
        t->color = engine::Color{0.48f, 0.24f, 0.f, 1.f};
    }
    if (continueGame) {
        // Decided once per start of the screen; a hidden button gets no listener.
        const bool open = CanContinue();
        continueGame->gameObject()->SetActive(open);
        if (open) continueGame->AddListener(this, [this] { ContinueGame(); });
    }
}

bool StartController::CanContinue() {
    const ChapterInfo* chapter = Chapter(ReadLevelNum());
    // A level number without a chapter entry gives null, which is tested before playable() is
    // called. The record only has to be readable; its contents are not examined here.
    if (!chapter || !chapter->playable()) return false;
    return SaveJsonFile::ReadJsonObject<GuanKaBean>(chapter->checkpointFile).has_value();
}

void StartController::ContinueGame() {
    // Also guarantees that the chapter pointer used below is not null.
    if (!CanContinue()) return;
    const ChapterInfo* chapter = Chapter(ReadLevelNum());
    engine::Engine& e = engine::E();
    // Chapter four brings its own body: a player carried here from an earlier chapter must go,
    // as it does when the success panel opens that chapter.
    if (chapter->number == 4)
        if (engine::GameObject* player = e.FindWithTag(tags::kPlayer)) e.Destroy(player);
    e.LoadScene(std::string(chapter->sceneName));
}

// Each key is tested separately, so a store holding only some of them gets just the rest: a stored
// coin count of 12 stays 12. Seeding the coin key also matters to PlayPanel::DoOnEntering, which
// zeroes the count only where the key exists.
void StartController::SetDefaultData() {
    engine::Preferences& prefs = engine::E().prefs();
    if (!prefs.HasKey(keys::kLevelNum)) prefs.SetInt(keys::kLevelNum, defaults::kLevelNum);
    if (!prefs.HasKey(keys::kLevelMaxNum)) prefs.SetInt(keys::kLevelMaxNum, defaults::kLevelMaxNum);
    if (!prefs.HasKey(keys::kLevelName)) prefs.SetString(keys::kLevelName, defaults::kLevelName);
    if (!prefs.HasKey(keys::kLevelLock)) prefs.SetString(keys::kLevelLock, defaults::kLevelLock);
    if (!prefs.HasKey(keys::kCoinNum)) prefs.SetInt(keys::kCoinNum, defaults::kCoinNum);
}

void StartController::StartGame() { engine::E().LoadScene(kChapterSelectScene); }

void StartController::QuitGame() { engine::E().Quit(); }

}  // namespace game
