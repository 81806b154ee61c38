/*
 * Starts chapters from two constant tables: one holds what opening chapters two to four writes,
 * the other where chapters one to four begin. Opening runs in two steps, the keys and then the
 * checkpoint, whose result arrives in a callback. FirstRecord feeds both first-checkpoint writers,
 * while the opening step builds its record from its own row. Claiming compares the stored chapter
 * and checkpoint with the running scene and rewrites what names another chapter.
 */
#include "game/flow/ChapterOpening.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/data/Preferences.h"
#include "game/progress/ChapterResults.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

namespace {

// Row i opens chapter i + 2.
constexpr ChapterOpening kOpenings[] = {
    {nullptr, 2, "LevelTwo", "0#0#1#1#1#1", "2", -8.f, 0.f, 0.f, "LevelTwo.json", false, "SceneTwo", "重置第二关数据异常啦"},
    // The only row that announces itself in the log.
    {"准备第三关啦", 3, "LevelThree", "0#0#0#1#1#1", "3", -6.f, -3.f, 0.f, "LevelThree.json", false, "SceneThree",
     "重置第3关数据异常啦"},
    {nullptr, 4, "LevelFour", "0#0#0#0#1#1", "4", 7.f, 1.f, 0.f, "LevelFour.json", true, "SceneFour", "重置第4关数据异常啦"},
};

}  // namespace

const ChapterOpening* OpeningOf(int number) {
    // Keeps the index inside the three rows: 2 gives row 0, 4 gives row 2.
    if (number < 2 || number > 4) return nullptr;
    return &kOpenings[number - 2];
}

// The larger maximum wins: opening chapter two with 4 stored in "level_max_num" keeps 4 there,
// while "level_num" becomes 2.
void WriteOpeningKeys(const ChapterOpening& row, engine::Preferences& prefs) {
    if (row.logFirst) engine::Log::Write(row.logFirst);
    prefs.SetInt(keys::kLevelNum, row.levelNum);
    // Opening a chapter never takes back one the player had already reached.
    prefs.SetInt(keys::kLevelMaxNum, std::max(row.levelNum, prefs.GetInt(keys::kLevelMaxNum)));
    prefs.SetString(keys::kLevelName, row.levelName);
    // Merged with the stored locks, because the row's string alone would drop chapters opened
    // earlier.
    prefs.SetString(keys::kLevelLock, MergeLevelLocks(prefs.GetString(keys::kLevelLock), row.levelLock));
}

namespace {

// Chapter three starts in the dip under the lowest fire lane, where the success panel starts it.
constexpr FirstCheckpoint kFirstCheckpoints[] = {
    {-7.17f, 0, 0, "重置第一关数据异常啦"},
    {-8, 0, 0, "重置第二关数据异常啦"},
    {-6, -3, 0, "重置第三关数据异常啦"},
    {-6, 2, 0, "重置第四关数据异常啦"},
};

}  // namespace

const FirstCheckpoint* FirstCheckpointOf(int number) {
    if (number < 1 || number > kPlayableChapters) return nullptr;
    return &kFirstCheckpoints[number - 1];
}

namespace {
// The one validity check for both writers: once it has given a record, Chapter(number) and
// FirstCheckpointOf(number) are known to be non-null.
std::optional<GuanKaBean> FirstRecord(int number) {
    const ChapterInfo* chapter = Chapter(number);
    const FirstCheckpoint* first = FirstCheckpointOf(number);
    if (!chapter || !first) return std::nullopt;
    GuanKaBean record;
    record.type = std::string(chapter->levelName);
    record.name = "NodeOne";
    record.tag = std::string(chapter->tag);
    record.x = first->x;
    record.y = first->y;
    record.z = first->z;
    return record;
}
}  // namespace

bool WriteFirstCheckpoint(int number) {
    const std::optional<GuanKaBean> record = FirstRecord(number);
    if (!record) return false;
    if (SaveJsonFile::WriteJsonContent(*record, Chapter(number)->checkpointFile)) return true;
    engine::Log::Write(FirstCheckpointOf(number)->writeFailed);
    return false;
}

void WriteFirstCheckpoint(int number, std::function<void(bool)> done) {
    const std::optional<GuanKaBean> record = FirstRecord(number);
    if (!record) {
        // An unknown number is answered at once, inside this call, not on the next frame.
        if (done) done(false);
        return;
    }
    SaveJsonFile::WriteJsonContent(*record, Chapter(number)->checkpointFile, [number, done = std::move(done)](bool ok) {
        if (!ok) engine::Log::Write(FirstCheckpointOf(number)->writeFailed);
        if (done) done(ok);
    });
}

int ClaimChapterOfScene() {
    engine::Engine& e = engine::E();
    const ChapterInfo* chapter = ChapterByScene(e.SceneName());
    if (!chapter || !chapter->playable()) return 0;
    engine::Preferences& prefs = e.prefs();
    // "level_max_num" and "level_lock" are not touched here, so entering a scene this way unlocks
    // nothing.
    if (prefs.GetInt(keys::kLevelNum) != chapter->number) {
        engine::Log::Write("chapter taken from the scene: " + std::string(chapter->sceneName));
        prefs.SetString(keys::kLevelName, chapter->levelName);
        prefs.SetInt(keys::kLevelNum, chapter->number);
    }
    const std::optional<GuanKaBean> record = SaveJsonFile::ReadJsonObject<GuanKaBean>(chapter->checkpointFile);
    // No record, a record without a tag and another chapter's tag all lead to a reset; a matching
    // tag keeps the player's checkpoint.
    if (!record || !record->tag || *record->tag != chapter->tag) WriteFirstCheckpoint(chapter->number);
    return chapter->number;
}

// The position can differ from FirstCheckpointOf: chapter four opens at (7, 1) here but begins at
// (-6, 2) there.
void WriteOpeningCheckpoint(const ChapterOpening& row, std::function<void(bool)> done) {
    GuanKaBean record;
    record.type = row.levelName;
    record.name = "NodeOne";
    record.tag = row.tag;
    record.x = row.x;
    record.y = row.y;
    record.z = row.z;
    SaveJsonFile::WriteJsonContent(record, row.file, [levelNum = row.levelNum, done = std::move(done)](bool ok) {
        // The run begins before `done` is called, since `done` may load the chapter's scene.
        if (ok) results::BeginRun(engine::E().prefs(), levelNum);
        if (done) done(ok);
    });
}

}  // namespace game
