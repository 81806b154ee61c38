/*
 * Hands chapter three's manager to ChapterRoot::Start, which pushes nothing on null.
 */
#include "game/flow/SceneThreeGameRoot.h"

#include "game/flow/SceneThreeUIManager.h"

namespace game {

PanelManager* SceneThreeGameRoot::Manager() const { return SceneThreeUIManager::Instance(); }

}  // namespace game
