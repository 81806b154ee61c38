// LayoutPosition: where the layout of the current checkpoint puts a knife or a bee on a section
// reset. Only chapters one and two look their knives and bees up; elsewhere they come back where
// they are.
#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "game/progress/Student.h"

namespace game {

// The start position of the object named `name` in chapter `chapter`'s layout (chapters 1 and 2
// only), or nothing: another chapter, no layout manager, or no record of that name.
std::optional<engine::Vec3> LayoutPosition(int chapter, std::string_view name);
// The whole record, on the same terms.
std::optional<Student> LayoutRecord(int chapter, std::string_view name);

}  // namespace game
