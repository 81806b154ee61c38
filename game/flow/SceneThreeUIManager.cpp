#include "game/flow/SceneThreeUIManager.h"

namespace game {

// Registers "PlayingThree", "UILose" and "UISuccess"; writes no log lines.
SceneThreeUIManager::SceneThreeUIManager() : ChapterPanelManager(PanelFamily{"PlayingThree", false}) {}

}  // namespace game
