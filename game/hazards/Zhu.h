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
                                       .gravityFlagged = true,
                                       .resetChapters = Chapters({1, 2, 4}),
                                       .resetKeepsDirection = true};
    Zhu() : PatrolMonster(kRow) {}
};

}  // namespace game
