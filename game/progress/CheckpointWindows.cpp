/*
 * Builds a checkpoint record from the chapter's table entry and the caller's node and position,
 * then hands it to the JSON store.
 */
#include "game/progress/CheckpointWindows.h"

#include <string>

#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

bool WriteCheckpoint(int chapter, std::string_view node, float x, float y, float z) {
    const ChapterInfo* c = Chapter(chapter);
    // The null test comes first, since an unknown chapter has no entry to ask.
    if (!c || !c->playable()) return false;
    GuanKaBean record;
    record.type = std::string(c->levelName);
    record.name = std::string(node);
    record.tag = std::string(c->tag);
    record.x = x;
    record.y = y;
    record.z = z;
    return SaveJsonFile::WriteJsonContent(record, c->checkpointFile);
}

}  // namespace game
