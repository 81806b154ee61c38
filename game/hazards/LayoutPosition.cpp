#include "game/hazards/LayoutPosition.h"

namespace game {

std::optional<engine::Vec3> LayoutPosition(int /*chapter*/, std::string_view /*name*/) { return std::nullopt; }

}  // namespace game
