// ProgressKeys: the names of everything the game keeps in the preference store between runs, the
// fixed strings that identify each chapter, and the chapter number reader that chapter-dependent
// components share.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/data/Preferences.h"

namespace game {

// Preference keys. Every component reads and writes the store itself with these names, fresh at
// each use; nothing caches a value across frames.
namespace keys {
inline constexpr std::string_view kLevelNum = "level_num";          // int: chapter being played
inline constexpr std::string_view kLevelMaxNum = "level_max_num";   // int: highest startable chapter
inline constexpr std::string_view kLevelName = "level_name";        // string: written, never read
inline constexpr std::string_view kLevelLock = "level_lock";        // string: "0#1#1#1#1#1" and the like
inline constexpr std::string_view kCoinNum = "coin_num";            // int: coins this attempt
inline constexpr std::string_view kDieNum = "die_num";              // int: deaths, never reset
inline constexpr std::string_view kTimeNum = "timeNum";             // int: seconds of the level timer
inline constexpr std::string_view kHqNum = "hqNum";                 // string: score seed, never read
inline constexpr std::string_view kPlayerPosition = "PlayerPosition";  // string: "x&y&z"
}  // namespace keys

// Seed values written when a key is absent.
namespace defaults {
inline constexpr int kLevelNum = 1;
inline constexpr int kLevelMaxNum = 1;
inline constexpr std::string_view kLevelName = "LevelOne";
inline constexpr std::string_view kLevelLock = "0#1#1#1#1#1";
inline constexpr int kCoinNum = 0;
inline constexpr int kTimeNum = 0;
inline constexpr std::string_view kHqNum = "250";
inline constexpr std::string_view kPlayerPosition = "-148&0.3&0";
}  // namespace defaults

// The fixed names of one chapter. Chapters 5 and 6 exist only on the chapter-select screen: they
// have a level and scene name and nothing else (empty strings).
struct ChapterInfo {
    int number = 0;
    std::string_view levelName;       // "LevelOne"
    std::string_view sceneName;       // "SceneOne"
    std::string_view checkpointFile;  // "LevelOne.json", in the persistent data folder
    std::string_view tag;             // "1"
    std::string_view playPanel;       // "PlayingOne"
    std::string_view panelManager;    // "UIManager"
    std::string_view layoutManager;   // "JsonManager"
    bool playable() const { return !checkpointFile.empty(); }
};

inline constexpr int kChapterCount = 6;     // entries of the chapter select
inline constexpr int kPlayableChapters = 4;  // chapters with content

// The chapter with this number (1..6), or nullptr for any other number.
const ChapterInfo* Chapter(int number);
// The chapter whose level name or scene name this is, or nullptr.
const ChapterInfo* ChapterByLevelName(std::string_view levelName);
const ChapterInfo* ChapterByScene(std::string_view sceneName);

// The "level_lock" text with chapters 1..openThrough open ("0") and the rest of the six locked
// ("1"): 1 gives the first-run value "0#1#1#1#1#1", 2 the value written when chapter 1 is done.
std::string LevelLockOpenThrough(int openThrough);
// The "level_lock" text with every chapter open ("0") that is open in either text; the pieces
// follow `wanted`, and a stored text that is no such list changes nothing.
std::string MergeLevelLocks(std::string_view stored, std::string_view wanted);

// Reads a "PlayerPosition" text "x&y&z": x and y from the first two pieces ('.' as the decimal
// point), z always 0. A piece that is missing or not a number reads as 0.
engine::Vec3 ParsePlayerPosition(std::string_view text);

// Adds one to the int under `key`, stopping at the largest int (a counter never wraps).
void CountUp(engine::Preferences& prefs, std::string_view key);

// "level_num" read from the running engine's preference store now (0 when absent).
int ReadLevelNum();

// Mixed into the chapter-dependent components that carry the GetLevelNum operation.
class LevelNumReader {
public:
    // The chapter number in "level_num" at the moment of the call.
    int GetLevelNum() const { return ReadLevelNum(); }
};

}  // namespace game
