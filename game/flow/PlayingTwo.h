// PlayingTwo: chapter two's play panel (scene "SceneTwo"): its map, PlayerOne hidden while the panel is
// covered; its container is emptied on every respawn.
#pragma once
#include "game/flow/PlayPanel.h"

namespace game {

class PlayingTwo final : public PlayPanel {
public:
    PlayingTwo();
};

}  // namespace game
