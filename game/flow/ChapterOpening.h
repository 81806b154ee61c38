// ChapterOpening: what opening chapter two, three or four writes: the progress keys that unlock
// it, its first checkpoint record and the scene to load. The success panel opens the chapter
// after the one completed; the pause panel's skip buttons open one directly. Both use these rows.
#pragma once

namespace engine {
class Preferences;
}

namespace game {

struct ChapterOpening {
    const char* logFirst;      // written before anything else, or nullptr
    int levelNum;              // "level_num" and "level_max_num"
    const char* levelName;     // "level_name"; also the record's type
    const char* levelLock;     // "level_lock"
    const char* tag;           // the record's chapter tag
    float x, y, z;             // the record's position: where the chapter starts
    const char* file;          // checkpoint file of the chapter
    bool bringsOwnBody;        // the chapter has its own player body: the carried player must go
    const char* scene;         // loaded once the checkpoint is written
    const char* writeFailure;  // logged instead when the checkpoint could not be written
};

// The row that opens chapter `number` (2 to 4), or nullptr for any other number.
const ChapterOpening* OpeningOf(int number);

// Step one: the row's first log line (if any), then "level_num", "level_max_num", "level_name"
// and "level_lock", in that order.
void WriteOpeningKeys(const ChapterOpening& row, engine::Preferences& prefs);

// Step two: the chapter's first checkpoint ("NodeOne" at the row's position) over its file;
// true when it was written. Logs nothing of its own beyond the file store's lines.
bool WriteOpeningCheckpoint(const ChapterOpening& row);

}  // namespace game
