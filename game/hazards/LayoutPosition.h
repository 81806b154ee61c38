// LayoutPosition: where the layout of the current checkpoint puts a knife or a bee on a section
// reset. Chapters one to three look their knives and bees up; chapter four's come back where they
// are.
#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "game/progress/Student.h"

namespace game {

// The start position of the object named `name` in chapter `chapter`'s layout (chapters 1
// to 3), or nothing: another chapter, no layout manager, or no record of that name.
std::optional<engine::Vec3> LayoutPosition(int chapter, std::string_view name);
// The whole record, on the same terms.
std::optional<Student> LayoutRecord(int chapter, std::string_view name);

}  // namespace game
