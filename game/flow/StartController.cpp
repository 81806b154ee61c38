#include "game/flow/StartController.h"

#include <string>

#include "engine/core/Engine.h"
#include "game/progress/ProgressKeys.h"

namespace game {

namespace {
constexpr const char* kChapterSelectScene = "StartMenu";
}

void StartController::Describe(engine::TypeBuilder<StartController>& b) {
    b.Field("beginGame", &StartController::beginGame);
    b.Field("quitGame", &StartController::quitGame);
    b.Op("StartGame", &StartController::StartGame);
    b.Op("QuitGame", &StartController::QuitGame);
    b.Op("SetDefaultData", &StartController::SetDefaultData);
}

void StartController::Start() {
    // Every button is set in the scene; one left unset is skipped rather than bound.
    if (beginGame) beginGame->AddListener(this, [this] { StartGame(); });
    if (quitGame) quitGame->AddListener(this, [this] { QuitGame(); });
    SetDefaultData();
}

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
