#include "game/flow/SceneTwoUIManager.h"

namespace game {

// Registers "PlayingTwo", "UILose" and "UISuccess"; writes no log lines.
SceneTwoUIManager::SceneTwoUIManager() : ChapterPanelManager(PanelFamily{"PlayingTwo", false}) {}

}  // namespace game
