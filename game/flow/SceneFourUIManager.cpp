#include "game/flow/SceneFourUIManager.h"

namespace game {

// Registers "PlayingFour", "UILose" and "UISuccess"; writes no log lines.
SceneFourUIManager::SceneFourUIManager() : ChapterPanelManager(PanelFamily{"PlayingFour", false}) {}

}  // namespace game
