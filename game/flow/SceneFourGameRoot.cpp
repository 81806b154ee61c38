/*
 * Hands chapter four's manager to ChapterRoot::Start, which pushes nothing on null.
 */
#include "game/flow/SceneFourGameRoot.h"

#include "game/flow/SceneFourUIManager.h"

namespace game {

PanelManager* SceneFourGameRoot::Manager() const { return SceneFourUIManager::Instance(); }

}  // namespace game
