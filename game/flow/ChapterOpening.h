// ChapterOpening: what opening chapter two, three or four writes: the progress keys that unlock
// it, its first checkpoint record and the scene to load. The success panel opens the chapter
// after the one completed; the pause panel's skip buttons open one directly. Both use these rows.
#pragma once
#include <functional>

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
// and "level_lock", in that order. "level_max_num" never goes down and no open chapter is locked
// again: the row's values are merged with the stored ones.
void WriteOpeningKeys(const ChapterOpening& row, engine::Preferences& prefs);

// Step two: the chapter's first checkpoint ("NodeOne" at the row's position) over its file;
// `done` learns on the next frame whether it was written (see SaveJsonFile), and a new run of
// the chapter is begun when it was. Logs nothing of its own beyond the file store's lines.
void WriteOpeningCheckpoint(const ChapterOpening& row, std::function<void(bool)> done);

// Where a chapter begins when it is started from the chapter select, and the line logged when
// its checkpoint file cannot be reset. Chapter three starts where the success panel puts it;
// chapter four higher up.
struct FirstCheckpoint {
    float x, y, z;
    const char* writeFailed;
};
// The first checkpoint of chapter `number` (1 to 4), or nullptr for any other number.
const FirstCheckpoint* FirstCheckpointOf(int number);
// Writes chapter `number`'s first checkpoint ("NodeOne" at FirstCheckpointOf) over its file;
// true when it was written. Logs the row's line when the write fails.
bool WriteFirstCheckpoint(int number);
// The same, left to the data folder's writer: `done` learns on the next frame whether it was
// written (the row's line is logged first when it was not).
void WriteFirstCheckpoint(int number, std::function<void(bool)> done);

// A chapter scene entered by any way (the chapter select, a skip, Continue, a start on the
// command line, a report's replay) plays as that chapter. When "level_num" names another chapter
// or none, it and "level_name" are set to this chapter's, as the chapter select would; when the
// chapter's checkpoint file holds no record of this chapter, its first checkpoint is written.
// Returns the chapter of the running scene, or 0 (and writes nothing) in any other scene.
int ClaimChapterOfScene();

}  // namespace game
