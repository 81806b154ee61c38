/*
 * Gives the shared layout manager chapter two's layout names and, through rechoosesBeforeLookUp, a
 * fresh choice before each look-up, without logging.
 */
#include "game/progress/SceneTwoJsonManager.h"

namespace game {

SceneTwoJsonManager::SceneTwoJsonManager()
    : ChapterLayoutManager(LayoutFamily{.chapter = 2,
                                        .layouts = {"LevelTwo_NodeOne", "LevelTwo_NodeTwo", "LevelTwo_NodeThree"},
                                        .rechoosesBeforeLookUp = true,
                                        .logsChoice = false}) {}

}  // namespace game
