// Doghut: the dog, the monster that kills the chapter-four player. It meets walls, monsters and
// fire drops with its own trigger (putting the drops out), and the player also through solid
// contacts; a touch of the player spends it 0.1 s later. Like Zhu it sets the world gravity at
// creation; with grivityFlag set it also takes its markers the other way round.
#pragma once
#include "game/hazards/PatrolMonster.h"

namespace game {

class Doghut final : public PatrolMonster {
public:
    static constexpr PatrolFamily kRow{.speed = 4.f,
                                       .gravityFlagged = true,
                                       .swapsMarkersWhenFlagged = true,
                                       .contacts = PatrolFamily::Contacts::TriggerAndSolidPlayer,
                                       .spentDelay = 0.1f,
                                       .putsOutFire = true,
                                       .resetChapters = Chapters({1, 3})};
    Doghut() : PatrolMonster(kRow) {}
};

}  // namespace game
