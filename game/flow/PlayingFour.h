// PlayingFour: chapter four's play panel (scene "SceneFour"): its map and the chapter-four body, which
// stays in view while the panel is covered; its container is emptied on every respawn.
#pragma once
#include "game/flow/PlayPanel.h"

namespace game {

class PlayingFour final : public PlayPanel {
public:
    PlayingFour();
};

}  // namespace game
