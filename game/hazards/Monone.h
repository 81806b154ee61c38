// Monone: the beetle. It meets everything with its trigger only: walls and monsters turn it, fire
// drops go out, and a touch of the player spends it 0.4 s later.
#pragma once
#include "game/hazards/PatrolMonster.h"

namespace game {

class Monone final : public PatrolMonster {
public:
    static constexpr PatrolFamily kRow{.speed = 4.f,
                                       .startDir = 1,
                                       .facingRight = 1,
                                       .gravityFlagged = false,
                                       .probe = PatrolFamily::Probe::None,
                                       .probeLength = 0,
                                       .nudgeForward = 0,
                                       .nudgeWait = 0,
                                       .patrolBounds = true,
                                       .swapsMarkersWhenFlagged = false,
                                       .contacts = PatrolFamily::Contacts::Trigger,
                                       .spentDelay = 0.4f,
                                       .putsOutFire = true,
                                       .resetChapters = Chapters({1, 3}),
                                       .resetKeepsDirection = false,
                                       .hiddenChapter = 0,
                                       .hiddenAbove = 0,
                                       .hiddenBelow = 0,
                                       .logsReset = false};
    Monone() : PatrolMonster(kRow) {}
};

}  // namespace game
