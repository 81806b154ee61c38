/*
 * Resolves which chapter's layout a piece belongs to, then moves the piece to its recorded
 * position there. Each failed look-up returns before the piece is touched.
 */
#include "game/hazards/LayoutHome.h"

#include <algorithm>

#include "game/Chapters.h"
#include "game/progress/LayoutManager.h"

namespace game {

int LayoutChapterOf(const LayoutSource& source, int levelNum) {
    if (!source.followsLevelNum) return source.always;
    // With chapters {1, 3}, level 3 gives 3 and level 2 gives 0, meaning no layout.
    const bool listed = std::find(source.chapters.begin(), source.chapters.end(), levelNum) != source.chapters.end();
    return listed ? levelNum : 0;
}

bool ReturnToLayoutPosition(engine::GameObject& piece, const LayoutSource& source, int levelNum) {
    const int chapter = LayoutChapterOf(source, levelNum);
    if (chapter == 0) return false;
    LayoutManager* layout = LayoutFor(chapter);
    if (!layout) return false;
    const auto record = layout->getObjectByName(piece.name);
    if (!record) return false;
    piece.transform().SetPosition(LayoutManager::getPosition(*record));
    return true;
}

}  // namespace game
