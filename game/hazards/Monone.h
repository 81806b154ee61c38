// Monone: the beetle. It meets everything with its trigger only: walls and monsters turn it, fire
// drops go out, and a touch of the player spends it 0.4 s later.
#pragma once
#include "game/hazards/PatrolMonster.h"

namespace game {

class Monone final : public PatrolMonster {
public:
    static constexpr PatrolFamily kRow{.speed = 4.f,
                                       .contacts = PatrolFamily::Contacts::Trigger,
                                       .spentDelay = 0.4f,
                                       .putsOutFire = true,
                                       .resetChapters = Chapters({1, 3})};
    Monone() : PatrolMonster(kRow) {}
};

}  // namespace game
