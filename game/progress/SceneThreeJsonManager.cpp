/*
 * Gives the shared layout manager chapter three's three layout names, with no new choice before a
 * look-up and no logging.
 */
#include "game/progress/SceneThreeJsonManager.h"

namespace game {

SceneThreeJsonManager::SceneThreeJsonManager()
    : ChapterLayoutManager(LayoutFamily{.chapter = 3,
                                        .layouts = {"LevelThree_NodeOne", "LevelThree_NodeTwo", "LevelThree_NodeThree"},
                                        .rechoosesBeforeLookUp = false,
                                        .logsChoice = false}) {}

}  // namespace game
