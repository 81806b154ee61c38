/*
 * Supplies only chapter one's settings row; the layouts stand in node order, so index 1 answers
 * for "NodeTwo".
 */
#include "game/progress/JsonManager.h"

namespace game {

JsonManager::JsonManager()
    : ChapterLayoutManager(LayoutFamily{.chapter = 1,
                                        .layouts = {"Student", "LevelOne_NodeTwo", "LevelOne_NodeThree"},
                                        .rechoosesBeforeLookUp = true,
                                        .logsChoice = true}) {}

}  // namespace game
