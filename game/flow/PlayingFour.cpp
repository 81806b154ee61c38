/*
 * Sets PlayPanel up for chapter four, the one family here that respawns through Player instead of
 * PlayerOne.
 */
#include "game/flow/PlayingFour.h"

namespace game {

PlayingFour::PlayingFour()
    : PlayPanel(PlayFamily{.chapter = 4,
                           .chapterFourBody = true,
                           .musicName = "",
                           .hidesPlayerOnPause = false,
                           .clearsContainer = true}) {}

}  // namespace game
