/*
 * Runs the shared chapter start-up, then destroys the object of a PlayerOne still held in
 * Instance; SceneFourUIManager serves as panel stack.
 */
#include "game/flow/SceneFourGameRoot.h"

#include "engine/core/Engine.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/player/PlayerOne.h"

namespace game {

void SceneFourGameRoot::Awake() {
    ChapterRoot::Awake();
    if (PlayerOne* carried = PlayerOne::Instance.get()) engine().Destroy(carried->gameObject());
}

PanelManager* SceneFourGameRoot::Manager() const { return SceneFourUIManager::Instance(); }

}  // namespace game
