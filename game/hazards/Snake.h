// Snake: the snake of chapters one and two. It follows the ground (probing 0.7 below itself), keeps to its
// markers, turns on walls and monsters through solid contacts, vanishes at once when the player
// touches it, and its reset also writes its progress to the log. Its template draws the sprite
// mirrored (facing left), so walking right turns it back (facing -1).
#pragma once
#include "game/hazards/PatrolMonster.h"

namespace game {

class Snake final : public PatrolMonster {
public:
    static constexpr PatrolFamily kRow{.speed = 2.5f,
                                       .startDir = 0,
                                       .facingRight = -1,
                                       .probe = PatrolFamily::Probe::FromSelf,
                                       .probeLength = 0.7f,
                                       .nudgeForward = 0.6f,
                                       .nudgeWait = 1.f,
                                       .resetChapters = Chapters({1, 2}),
                                       .logsReset = true};
    Snake() : PatrolMonster(kRow) {}
};

}  // namespace game
