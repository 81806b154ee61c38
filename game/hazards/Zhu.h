// Zhu: the fast pig. It walks without looking for ground, keeps to its markers, turns through
// solid contacts and vanishes at once when the player touches it. At creation it sets the world
// gravity (upward when grivityFlag is set). Its reset moves it but, alone of the family, keeps its
// direction.
#pragma once
#include "game/hazards/PatrolMonster.h"

namespace game {

class Zhu final : public PatrolMonster {
public:
    static constexpr PatrolFamily kRow{.speed = 7.f,
                                       .startDir = 1,
                                       .facingRight = 1,
                                       .gravityFlagged = true,
                                       .probe = PatrolFamily::Probe::None,
                                       .probeLength = 0,
                                       .nudgeForward = 0,
                                       .nudgeWait = 0,
                                       .patrolBounds = true,
                                       .swapsMarkersWhenFlagged = false,
                                       .contacts = PatrolFamily::Contacts::Solid,
                                       .spentDelay = 0,
                                       .putsOutFire = false,
                                       .resetChapters = Chapters({1, 2, 4}),
                                       .resetKeepsDirection = true,
                                       .hiddenChapter = 0,
                                       .hiddenAbove = 0,
                                       .hiddenBelow = 0,
                                       .logsReset = false};
    Zhu() : PatrolMonster(kRow) {}
};

}  // namespace game
