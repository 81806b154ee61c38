/*
 * Hands chapter one's manager to ChapterRoot::Start, which pushes nothing on null.
 */
#include "game/flow/GameRoot.h"

#include "game/flow/UIManager.h"

namespace game {

PanelManager* GameRoot::Manager() const { return UIManager::Instance(); }

}  // namespace game
