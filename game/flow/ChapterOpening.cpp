/*
 * Holds the fixed data for opening chapters two to four and writes it out in two steps. A caller
 * picks a row with OpeningOf, passes it to WriteOpeningKeys and then to WriteOpeningCheckpoint.
 * Loading the scene and logging writeFailure are left to the caller.
 */
#include "game/flow/ChapterOpening.h"

#include "engine/data/Log.h"
#include "engine/data/Preferences.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

namespace {

// Row i opens chapter i + 2.
constexpr ChapterOpening kOpenings[] = {
    {nullptr, 2, "LevelTwo", "0#0#1#1#1#1", "2", -8.f, 0.f, 0.f, "LevelTwo.json", false, "SceneTwo", "重置第二关数据异常啦"},
    // The only row that announces itself in the log.
    {"准备第三关啦", 3, "LevelThree", "0#0#0#1#1#1", "3", -6.f, -1.7f, 0.f, "LevelThree.json", false, "SceneThree",
     "重置第3关数据异常啦"},
    {nullptr, 4, "LevelFour", "0#0#0#0#1#1", "4", 7.f, 1.f, 0.f, "LevelFour.json", true, "SceneFour", "重置第4关数据异常啦"},
};

}  // namespace

const ChapterOpening* OpeningOf(int number) {
    // The range check guards the array index: 3 reads kOpenings[1], while 1 or 5 would fall
    // outside the table.
    if (number < 2 || number > 4) return nullptr;
    return &kOpenings[number - 2];
}

void WriteOpeningKeys(const ChapterOpening& row, engine::Preferences& prefs) {
    if (row.logFirst) engine::Log::Write(row.logFirst);
    prefs.SetInt(keys::kLevelNum, row.levelNum);
    prefs.SetInt(keys::kLevelMaxNum, row.levelNum);
    prefs.SetString(keys::kLevelName, row.levelName);
    prefs.SetString(keys::kLevelLock, row.levelLock);
}

bool WriteOpeningCheckpoint(const ChapterOpening& row) {
    GuanKaBean record;
    record.type = row.levelName;
    record.name = "NodeOne";
    record.tag = row.tag;
    record.x = row.x;
    record.y = row.y;
    record.z = row.z;
    // A false result leaves the progress keys from step one as already set; nothing here rolls
    // them back.
    return SaveJsonFile::WriteJsonContent(record, row.file);
}

}  // namespace game
