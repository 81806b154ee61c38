// PlayingOne: chapter one's play panel (scene "SceneOne"): its map, PlayerOne hidden while the panel is
// covered; what play creates stays in its container.
#pragma once
#include "game/flow/PlayPanel.h"

namespace game {

class PlayingOne final : public PlayPanel {
public:
    PlayingOne();
};

}  // namespace game
