// SpriteDeathEffect: the puff left where a monster or trap piece died; gone a second later.
#pragma once
#include "game/player/SelfRemovingEffect.h"

namespace game {

class SpriteDeathEffect final : public SelfRemovingEffect {};

}  // namespace game
