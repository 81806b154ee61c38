// PlayingThree: chapter three's play panel (scene "SceneThree"): its map; PlayerOne stays in view while the
// panel is covered; its container is emptied on every respawn.
#pragma once
#include "game/flow/PlayPanel.h"

namespace game {

class PlayingThree final : public PlayPanel {
public:
    PlayingThree();
};

}  // namespace game
