/*
 * Holds the chapter table and turns the store's progress texts into values and back. The chapter
 * look-ups hand out pointers into one constant table, valid for the whole run, or null when
 * nothing matches. Lock texts and positions are split by hand, and a malformed piece falls back
 * instead of raising an error.
 */
#include <limits>
#include "game/progress/ProgressKeys.h"

#include <array>
#include <charconv>
#include <vector>

#include "engine/core/Engine.h"

namespace game {

namespace {

// Chapter finds a row by number minus one, so the rows must stay in number order without gaps.
constexpr std::array<ChapterInfo, kChapterCount> kChapters{{
    {1, "LevelOne", "SceneOne", "LevelOne.json", "1", "PlayingOne", "UIManager", "JsonManager"},
    {2, "LevelTwo", "SceneTwo", "LevelTwo.json", "2", "PlayingTwo", "SceneTwoUIManager", "SceneTwoJsonManager"},
    {3, "LevelThree", "SceneThree", "LevelThree.json", "3", "PlayingThree", "SceneThreeUIManager",
     "SceneThreeJsonManager"},
    {4, "LevelFour", "SceneFour", "LevelFour.json", "4", "PlayingFour", "SceneFourUIManager",
     "SceneFourJsonManager"},
    {5, "LevelFive", "SceneFive", "", "", "", "", ""},
    {6, "LevelSix", "SceneSix", "", "", "", "", ""},
}};

float ReadNumber(std::string_view piece) {
    float v = 0;
    auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // Only the start of the piece has to be a number: "12ab" reads as 12, while "ab", an empty
    // piece or a value too large for a float reads as 0.
    return r.ec == std::errc() ? v : 0.f;
}

}  // namespace

const ChapterInfo* Chapter(int number) {
    if (number < 1 || number > kChapterCount) return nullptr;
    return &kChapters[static_cast<size_t>(number - 1)];
}

const ChapterInfo* ChapterByLevelName(std::string_view levelName) {
    for (const ChapterInfo& c : kChapters)
        if (c.levelName == levelName) return &c;
    return nullptr;
}

const ChapterInfo* ChapterByScene(std::string_view sceneName) {
    for (const ChapterInfo& c : kChapters)
        if (c.sceneName == sceneName) return &c;
    return nullptr;
}

std::string LevelLockOpenThrough(int openThrough) {
    std::string out;
    for (int n = 1; n <= kChapterCount; ++n) {
        if (n > 1) out += '#';
        out += n <= openThrough ? '0' : '1';
    }
    return out;
}

namespace {
// Returns at least one piece, an empty one for an empty text; the pieces are views, so the text
// must outlive them.
std::vector<std::string_view> LockPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (size_t from = 0;;) {
        const size_t hash = text.find('#', from);
        pieces.push_back(text.substr(from, hash == std::string_view::npos ? std::string_view::npos : hash - from));
        if (hash == std::string_view::npos) return pieces;
        from = hash + 1;
    }
}
}  // namespace

std::string MergeLevelLocks(std::string_view stored, std::string_view wanted) {
    const std::vector<std::string_view> have = LockPieces(stored), want = LockPieces(wanted);
    std::string out;
    for (size_t i = 0; i < want.size(); ++i) {
        if (i > 0) out += '#';
        // Stored "0#0#1" with wanted "0#1#1" gives "0#0#1"; where the stored list is shorter, the
        // wanted piece stands.
        out += i < have.size() && have[i] == "0" ? std::string_view("0") : want[i];
    }
    return out;
}

engine::Vec3 ParsePlayerPosition(std::string_view text) {
    size_t first = text.find('&');
    // Without a '&', first is npos and the whole text becomes the x piece, while rest is empty and
    // y reads as 0.
    std::string_view xs = text.substr(0, first);
    std::string_view rest = first == std::string_view::npos ? std::string_view() : text.substr(first + 1);
    std::string_view ys = rest.substr(0, rest.find('&'));
    return {ReadNumber(xs), ReadNumber(ys), 0};
}

int ReadLevelNum() {
    // Asked every frame by several behaviours: read again only once the store has changed.
    static std::uint64_t readAt = 0;
    static int levelNum = 0;
    const engine::Preferences& prefs = engine::E().prefs();
    if (prefs.version() != readAt) {
        levelNum = prefs.GetInt(keys::kLevelNum);
        readAt = prefs.version();
    }
    return levelNum;
}

void CountUp(engine::Preferences& prefs, std::string_view key) {
    const int now = prefs.GetInt(key);
    // Adding one to the largest int would be undefined behaviour, so the count stays there.
    prefs.SetInt(key, now == std::numeric_limits<int>::max() ? now : now + 1);
}

}  // namespace game
