// ProgressKeys: the chapter identities, the lock and position formats, and the chapter number read
// fresh from the preference store.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "game/progress/ProgressKeys.h"
#include "tests/engine/DataTestSupport.h"

namespace {

using game::Chapter;
using game::ChapterInfo;

// Looks up each chapter by number, level name and scene name, and expects all three ways to reach
// the same entry.
TEST(ProgressKeysTest, ChapterIdentities) {
    struct Row {
        int n;
        const char *level, *scene, *file, *tag, *panel, *manager, *layouts;
    };
    // Chapters five and six have names but no checkpoint file, tag, panel or managers, which goes
    // with their not being playable.
    const Row rows[] = {
        {1, "LevelOne", "SceneOne", "LevelOne.json", "1", "PlayingOne", "UIManager", "JsonManager"},
        {2, "LevelTwo", "SceneTwo", "LevelTwo.json", "2", "PlayingTwo", "SceneTwoUIManager", "SceneTwoJsonManager"},
        {3, "LevelThree", "SceneThree", "LevelThree.json", "3", "PlayingThree", "SceneThreeUIManager",
         "SceneThreeJsonManager"},
        {4, "LevelFour", "SceneFour", "LevelFour.json", "4", "PlayingFour", "SceneFourUIManager",
         "SceneFourJsonManager"},
        {5, "LevelFive", "SceneFive", "", "", "", "", ""},
        {6, "LevelSix", "SceneSix", "", "", "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        const ChapterInfo* c = Chapter(r.n);
        // A null entry ends the test here, because the checks below dereference it.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->number, r.n);
        EXPECT_EQ(c->levelName, r.level);
        EXPECT_EQ(c->sceneName, r.scene);
        EXPECT_EQ(c->checkpointFile, r.file);
        EXPECT_EQ(c->tag, r.tag);
        EXPECT_EQ(c->playPanel, r.panel);
        EXPECT_EQ(c->panelManager, r.manager);
        EXPECT_EQ(c->layoutManager, r.layouts);
        EXPECT_EQ(c->playable(), r.n <= 4);
        // These compare pointers, so a lookup that returned an equal copy of the entry would fail.
        EXPECT_EQ(game::ChapterByLevelName(r.level), c);
        EXPECT_EQ(game::ChapterByScene(r.scene), c);
    }
    // One past either end, and a negative number, give null instead of a neighbouring chapter.
    for (int n : {0, -1, 7})
        EXPECT_EQ(Chapter(n), nullptr) << n;
    EXPECT_EQ(game::ChapterByScene("Start"), nullptr);
    EXPECT_EQ(game::ChapterByLevelName(""), nullptr);
}

// The text has one field per chapter, joined by "#", with 0 for open and 1 for locked. Open
// through 3 therefore means three leading zeros and three ones.
TEST(ProgressKeysTest, LevelLockValues) {
    EXPECT_EQ(game::LevelLockOpenThrough(1), "0#1#1#1#1#1");
    EXPECT_EQ(game::LevelLockOpenThrough(1), game::defaults::kLevelLock);
    EXPECT_EQ(game::LevelLockOpenThrough(2), "0#0#1#1#1#1");
    EXPECT_EQ(game::LevelLockOpenThrough(3), "0#0#0#1#1#1");
    EXPECT_EQ(game::LevelLockOpenThrough(4), "0#0#0#0#1#1");
}

// Opening a chapter merges its lock text with the stored one: nothing open is locked again.
TEST(ProgressKeysTest, MergedLevelLocksKeepEveryOpenChapter) {
    struct Case {
        const char* stored;
        const char* wanted;
        const char* merged;
    };
    // The merge goes field by field, and a chapter open in either text stays open. For stored
    // "0#0#0#1" and wanted "0#0#1#1#1#1", the third field is 0 from the stored text, while the
    // fifth and sixth, absent there, come from the wanted one.
    for (const Case& c : {Case{"0#0#0#0#1#1", "0#0#1#1#1#1", "0#0#0#0#1#1"},  // chapter four reached, two opened
                          Case{"0#1#1#1#1#1", "0#0#1#1#1#1", "0#0#1#1#1#1"},  // the first time through
                          Case{"0#0#0#1", "0#0#1#1#1#1", "0#0#0#1#1#1"},      // a shorter text
                          Case{"", "0#0#1#1#1#1", "0#0#1#1#1#1"},             // none stored
                          Case{"open", "0#0#0#1#1#1", "0#0#0#1#1#1"}}) {      // not a lock text
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(game::MergeLevelLocks(c.stored, c.wanted), c.merged);
    }
}

TEST(ProgressKeysTest, PlayerPositionText) {
    struct Case {
        const char* text;
        engine::Vec3 want;
    };
    // Fields are split at "&", and one that is absent or not a number reads as 0 without spoiling
    // the others: "x&1.5&0" still gives y = 1.5.
    const Case cases[] = {
        {"-148&0.3&0", {-148, 0.3f, 0}},
        {"12.5&-2&7", {12.5f, -2, 0}},  // z is never used
        {"3&4", {3, 4, 0}},
        {"5", {5, 0, 0}},
        {"", {0, 0, 0}},
        {"x&1.5&0", {0, 1.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Vec3 p = game::ParsePlayerPosition(c.text);
        EXPECT_FLOAT_EQ(p.x, c.want.x);
        EXPECT_FLOAT_EQ(p.y, c.want.y);
        // Compared with 0 and not with the row, since a z in the text, such as the 7 above, must
        // be dropped.
        EXPECT_FLOAT_EQ(p.z, 0.f);
    }
    EXPECT_EQ(game::ParsePlayerPosition(game::defaults::kPlayerPosition), (engine::Vec3{-148, 0.3f, 0}));
}

TEST(ProgressKeysTest, LevelNumIsReadAtEachCall) {
    datatest::TempFolder dir;
    datatest::QuietLog quiet;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.Path();
    // The readers below are given no engine, so they depend on this one being alive.
    engine::Engine e(cfg);
    game::LevelNumReader reader;
    EXPECT_EQ(reader.GetLevelNum(), 0);  // absent
    e.prefs().SetInt(game::keys::kLevelNum, 3);
    EXPECT_EQ(reader.GetLevelNum(), 3);
    // The literal key must replace the value stored through the constant, which pins the constant
    // to this spelling.
    e.prefs().SetInt("level_num", 2);
    EXPECT_EQ(game::ReadLevelNum(), 2);
    e.prefs().DeleteKey("level_num");
    EXPECT_EQ(game::ReadLevelNum(), 0);
    // The text "2" is not converted to a number, so a value of the wrong type counts as absent.
    e.prefs().SetString("level_num", "2");  // another kind reads as none
    EXPECT_EQ(game::ReadLevelNum(), 0);
}

// Guards against a chapter number kept in static state, which would carry over from one engine to
// the next.
TEST(ProgressKeysTest, LevelNumOfANewHostIsItsOwn) {
    datatest::TempFolder dir;
    datatest::QuietLog quiet;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.Path();
    {
        // The inner scope destroys this engine before the second one is made, so the two never
        // exist together.
        engine::Engine e(cfg);
        e.prefs().SetInt(game::keys::kLevelNum, 3);
        EXPECT_EQ(game::ReadLevelNum(), 3);
    }
    engine::EngineConfig other;
    // A separate folder below the first, so the 3 saved there is not this engine's to load.
    other.dataDir = dir.Path() / "other";
    engine::Engine e(other);
    EXPECT_EQ(game::ReadLevelNum(), 0);
}

}  // namespace
