/*
 * Sets PlayPanel up for chapter three: covering the panel skips ResetPlayerDie, while resuming
 * runs ClearChildObjects.
 */
#include "game/flow/PlayingThree.h"

namespace game {

PlayingThree::PlayingThree()
    : PlayPanel(PlayFamily{.chapter = 3,
                           .chapterFourBody = false,
                           .musicName = "",
                           .hidesPlayerOnPause = false,
                           .clearsContainer = true}) {}

}  // namespace game
