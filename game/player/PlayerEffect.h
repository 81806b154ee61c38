// PlayerEffect: the puff where the player died; gone a second later.
#pragma once
#include "game/player/SelfRemovingEffect.h"

namespace game {

class PlayerEffect final : public SelfRemovingEffect {};

}  // namespace game
