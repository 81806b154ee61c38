#include "game/player/PlayerConllisions.h"

namespace game {

void PlayerConllisions::Awake() { Instance = this; }

}  // namespace game
