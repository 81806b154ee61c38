// SpriteOne: the slime of chapters one and two. It probes for ground from its checkGround marker
// (0.3 down), has no bounds and no facing, and vanishes at once when the player touches it. In
// chapter two its reset leaves it hidden when its layout x lies between 6 and 7 (the player's trap
// zone there brings it out): the one row with a hiding window.
#pragma once
#include "game/hazards/PatrolMonster.h"

namespace game {

class SpriteOne final : public PatrolMonster {
public:
    static constexpr PatrolFamily kRow{.speed = 2.5f,
                                       .startDir = 0,
                                       .facingRight = 0,
                                       .probe = PatrolFamily::Probe::FromMarker,
                                       .probeLength = 0.3f,
                                       .nudgeForward = 1.f,
                                       .nudgeWait = 0.3f,
                                       .patrolBounds = false,
                                       .resetChapters = Chapters({1, 2}),
                                       .hiddenChapter = 2,
                                       .hiddenAbove = 6,
                                       .hiddenBelow = 7};
    SpriteOne() : PatrolMonster(kRow) {}
};

}  // namespace game
