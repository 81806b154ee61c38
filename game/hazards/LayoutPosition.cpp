/*
 * Finds an object's layout record by chapter and name and turns it into a start position, passing
 * on an empty result when the chapter, its manager or the record is missing.
 */
#include "game/hazards/LayoutPosition.h"

#include "game/Chapters.h"
#include "game/progress/LayoutManager.h"

namespace game {

std::optional<Student> LayoutRecord(int chapter, std::string_view name) {
    if (chapter < 1 || chapter > 3) return std::nullopt;
    LayoutManager* m = LayoutFor(chapter);
    if (!m) return std::nullopt;
    return m->getObjectByName(name);
}

std::optional<engine::Vec3> LayoutPosition(int chapter, std::string_view name) {
    const std::optional<Student> record = LayoutRecord(chapter, name);
    if (!record) return std::nullopt;
    return LayoutManager::getPosition(*record);
}

}  // namespace game
