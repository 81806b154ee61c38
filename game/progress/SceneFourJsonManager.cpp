/*
 * Sets up the shared chapter layout manager with chapter four's three layouts, keeping the first
 * choice for later look-ups and logging nothing.
 */
#include "game/progress/SceneFourJsonManager.h"

namespace game {

SceneFourJsonManager::SceneFourJsonManager()
    : ChapterLayoutManager(LayoutFamily{.chapter = 4,
                                        .layouts = {"LevelFour_NodeOne", "LevelFour_NodeTwo", "LevelFour_NodeThree"},
                                        .rechoosesBeforeLookUp = false,
                                        .logsChoice = false}) {}

}  // namespace game
