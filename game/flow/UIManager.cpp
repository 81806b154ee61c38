#include "game/flow/UIManager.h"

namespace game {

// Chapter one: registers "PlayingOne", "UILose" and "UISuccess" and logs its pushes and pops.
UIManager::UIManager() : ChapterPanelManager(PanelFamily{"PlayingOne", true}) {}

}  // namespace game
