// SpriteOnePwx: a marker some scenery objects carry; it has no fields and does nothing, but a
// scene that names it loads with it.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class SpriteOnePwx final : public engine::Behaviour {};

}  // namespace game
