/*
 * Hands chapter two's manager to ChapterRoot::Start, which pushes nothing on null.
 */
#include "game/flow/SceneTwoGameRoot.h"

#include "game/flow/SceneTwoUIManager.h"

namespace game {

PanelManager* SceneTwoGameRoot::Manager() const { return SceneTwoUIManager::Instance(); }

}  // namespace game
