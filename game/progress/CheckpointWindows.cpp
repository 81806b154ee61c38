/*
 * Turns a chapter number into its checkpoint file and passes records to and from it through
 * SaveJsonFile. Writing and reading both require a playable chapter first, and the tag stored by
 * one is what the other compares. Node names become ranks so that progress can be compared as
 * numbers.
 */
#include "game/progress/CheckpointWindows.h"

#include <string>

#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

void WriteCheckpoint(int chapter, std::string_view node, float x, float y, float z, std::function<void(bool)> done) {
    const ChapterInfo* c = Chapter(chapter);
    if (!c || !c->playable()) {
        if (done) done(false);
        return;
    }
    GuanKaBean record;
    record.type = std::string(c->levelName);
    record.name = std::string(node);
    record.tag = std::string(c->tag);
    record.x = x;
    record.y = y;
    record.z = z;
    SaveJsonFile::WriteJsonContent(record, c->checkpointFile, std::move(done));
}

std::optional<GuanKaBean> StoredCheckpoint(int chapter) {
    const ChapterInfo* c = Chapter(chapter);
    if (!c || !c->playable()) return std::nullopt;
    std::optional<GuanKaBean> record = SaveJsonFile::ReadJsonObject<GuanKaBean>(c->checkpointFile);
    if (!record || !record->tag || *record->tag != c->tag) return std::nullopt;
    return record;
}

int NodeRank(std::string_view node) {
    if (node == "NodeOne") return 1;
    if (node == "NodeTwo") return 2;
    if (node == "NodeThree") return 3;
    return 0;
}

bool ResumesPastTheStart(int chapter) {
    const std::optional<GuanKaBean> record = StoredCheckpoint(chapter);
    // A missing record, a record without a name and an unknown node (rank 0) all count as not past
    // the start.
    return record && record->name && NodeRank(*record->name) > 1;
}

}  // namespace game
