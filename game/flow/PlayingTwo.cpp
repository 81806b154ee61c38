/*
 * Sets PlayPanel up for chapter two, with both optional steps on: ResetPlayerDie on pause,
 * ClearChildObjects on resume.
 */
#include "game/flow/PlayingTwo.h"

namespace game {

PlayingTwo::PlayingTwo()
    : PlayPanel(PlayFamily{.chapter = 2,
                           .chapterFourBody = false,
                           .musicName = "SceneTwo",
                           .hidesPlayerOnPause = true,
                           .clearsContainer = true}) {}

}  // namespace game
