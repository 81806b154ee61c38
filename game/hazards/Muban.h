// Muban: a marker on a board or plank of the map; it has no behaviour of its own.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class Muban final : public engine::Behaviour {};

}  // namespace game
