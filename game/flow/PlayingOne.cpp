/*
 * Sets PlayPanel up for chapter one, whose resume skips ClearChildObjects, so created objects
 * outlive a respawn.
 */
#include "game/flow/PlayingOne.h"

namespace game {

PlayingOne::PlayingOne()
    : PlayPanel(PlayFamily{.chapter = 1,
                           .chapterFourBody = false,
                           .musicName = "SceneOne",
                           .hidesPlayerOnPause = true,
                           .clearsContainer = false}) {}

}  // namespace game
