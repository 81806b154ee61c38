// The layout managers: which layout each chapter chooses for which checkpoint, look-ups by name,
// when the choice is made again, the log lines of chapter one, missing and damaged layout assets,
// the cache that makes repeated look-ups cheap, and the chapter lookup of game/Chapters.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/Chapters.h"
#include "game/flow/PanelManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/UIManager.h"
#include "game/player/PlayerConllisions.h"
#include "game/progress/JsonManager.h"
#include "game/progress/LayoutManager.h"
#include "game/progress/SceneFourJsonManager.h"
#include "game/progress/SceneThreeJsonManager.h"
#include "game/progress/SceneTwoJsonManager.h"
#include "tests/support/GameKit.h"

namespace {

using game::LayoutManager;
using game::Student;
using gamekit::Layout;
using Lines = std::vector<std::string>;

// Indexed [chapter - 1][node - 1]. Chapter one's first layout is called "Student" and breaks the
// pattern of the other eleven, so tests look names up here instead of building them from the two
// numbers.
const char* const kLayouts[4][3] = {
    {"Student", "LevelOne_NodeTwo", "LevelOne_NodeThree"},
    {"LevelTwo_NodeOne", "LevelTwo_NodeTwo", "LevelTwo_NodeThree"},
    {"LevelThree_NodeOne", "LevelThree_NodeTwo", "LevelThree_NodeThree"},
    {"LevelFour_NodeOne", "LevelFour_NodeTwo", "LevelFour_NodeThree"},
};

// A test writes its layouts and its checkpoint first and calls Start() after that, because the
// manager picks its layout while the scene loads. Files written later reach only the managers that
// choose again at a look-up.
class LayoutTest : public gamekit::GameKit {
protected:
    // Every one of the twelve layouts holds a record "marker" whose x tells which layout it is:
    // 10 * chapter + node (1..3).
    void WriteAllLayouts() {
        // Chapter 3 with node 2 gives 32, so a single number names both. The values run from 11 to
        // 43 and none is 0, which leaves 0 free to mean "no record" in Marker().
        for (int c = 1; c <= 4; ++c)
            for (int n = 1; n <= 3; ++n) WriteLayout(kLayouts[c - 1][n - 1], {Layout("marker", 10.f * c + n, 0)});
    }
    // Loads a scene with chapter `chapter`'s layout manager (start chooses the layout).
    LayoutManager* Start(int chapter) {
        // Set before the scene loads, so the chapter number is already in place when the manager
        // starts.
        SetChapter(chapter);
        gamekit::Scene s;
        s.Add(gamekit::LayoutManagerOf(chapter));
        Load(s);
        LayoutManager* m = game::LayoutFor(chapter);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to
        // return a pointer. A failed look-up therefore still reaches the caller as null.
        EXPECT_NE(m, nullptr);
        return m;
    }
    // The x of the "marker" record the manager answers with, or 0 for nothing.
    static float Marker(LayoutManager& m) {
        // This is a real look-up. In chapters one and two it also makes the manager choose its
        // layout again, so calling Marker() is what brings a new checkpoint into effect there.
        std::optional<Student> s = m.getObjectByName("marker");
        return s ? s->x : 0;
    }
};

// ---- choosing the layout ----

struct ChoiceCase {
    const char* what;
    int chapter;
    const char* node;  // checkpoint record's node; nullptr: no checkpoint file
    const char* tag;   // nullptr: the chapter's own tag
    // For example 22 for chapter two at NodeTwo.
    float marker;      // layout answered from (10 * chapter + node), 0 for nothing
};
// googletest finds this by argument-dependent look-up and prints the case's text when a case
// fails; without it the struct would be shown as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }

class LayoutChoice : public LayoutTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LayoutChoice, AnswersFromTheLayoutOfTheStoredCheckpoint) {
    const ChoiceCase& c = GetParam();
    WriteAllLayouts();
    // No file and an unusable record are different cases. With no file the chapter falls back to
    // its first layout (21 in chapter two), while a foreign tag or an unknown node gives nothing
    // (0).
    if (c.node) WriteCheckpoint(c.chapter, c.node, {1, 2, 0}, c.tag);
    LayoutManager* m = Start(c.chapter);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Marker(*m), c.marker);
}

// In the second case the node exists in chapter two, but the record carries tag "1", so neither
// LevelTwo_NodeTwo nor the fallback to NodeOne is used. Test names are made from the index because
// googletest names may not hold the spaces and commas of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutChoice,
    ::testing::Values(ChoiceCase{"chapter two without a file takes NodeOne", 2, nullptr, nullptr, 21},
                      ChoiceCase{"chapter two, a record of chapter one: nothing", 2, "NodeTwo", "1", 0},
                      ChoiceCase{"chapter one without a file takes Student", 1, nullptr, nullptr, 11},
                      ChoiceCase{"chapter one NodeThree", 1, "NodeThree", nullptr, 13},
                      ChoiceCase{"chapter two NodeTwo", 2, "NodeTwo", nullptr, 22},
                      ChoiceCase{"chapter three NodeThree", 3, "NodeThree", nullptr, 33},
                      ChoiceCase{"chapter four NodeTwo", 4, "NodeTwo", nullptr, 42},
                      ChoiceCase{"chapter four, an unknown node: nothing", 4, "NodeFour", nullptr, 0},
                      ChoiceCase{"chapter three without a file takes NodeOne", 3, nullptr, nullptr, 31},
                      ChoiceCase{"chapter four without a file takes NodeOne", 4, nullptr, nullptr, 41}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(LayoutTest, ACheckpointFileThatIsNoRecordCountsAsNoCheckpoint) {
    WriteAllLayouts();
    // Written as plain text, since WriteCheckpoint would produce a proper record. The expected 31
    // is the same answer as with no file at all.
    WriteDataFile("LevelThree.json", "not json");
    LayoutManager* m = Start(3);
    EXPECT_EQ(Marker(*m), 31);
}

TEST_F(LayoutTest, AMismatchedRecordKeepsTheListLoadedBefore) {
    WriteAllLayouts();
    WriteCheckpoint(2, "NodeTwo");
    LayoutManager* m = Start(2);
    // Shows that the start did load a list, so the 22 below can come from that earlier load.
    ASSERT_EQ(m->mList().size(), 1u);
    // Same node, but a tag foreign to chapter two. The look-up chooses again, rejects the record
    // and leaves the list as it was. The LayoutChoice case with a foreign tag gets 0 only because
    // nothing had been loaded before it.
    WriteCheckpoint(2, "NodeTwo", {}, "3");
    EXPECT_EQ(Marker(*m), 22) << "a record of another chapter loads nothing; the old list answers";
}

// ---- look-ups ----

TEST_F(LayoutTest, ALookUpReturnsTheFirstRecordOfTheNameAndItsPositionAndDirection) {
    // The last argument becomes z, and direction "0" faces left while "1" does not. The second
    // "snake" at (9, 9) is there to be passed over: the first record in file order wins.
    WriteLayout("LevelThree_NodeOne", {Layout("snake", 4, 1, "0", 2), Layout("zhu", 7, 3, "1"), Layout("snake", 9, 9)});
    LayoutManager* m = Start(3);
    std::optional<Student> snake = m->getObjectByName("snake");
    ASSERT_TRUE(snake);
    EXPECT_EQ(LayoutManager::getPosition(*snake), (engine::Vec3{4, 1, 2}));
    EXPECT_TRUE(snake->facesLeft());
    std::optional<Student> zhu = m->getObjectByName("zhu");
    ASSERT_TRUE(zhu);
    EXPECT_FALSE(zhu->facesLeft());
    EXPECT_FALSE(m->getObjectByName("Snake")) << "names compare exactly";
    EXPECT_FALSE(m->getObjectByName("bee"));
}

TEST_F(LayoutTest, ChaptersThreeAndFourKeepTheLayoutChosenAtStart) {
    WriteAllLayouts();
    for (int chapter : {3, 4}) {
        WriteCheckpoint(chapter, "NodeOne");
        LayoutManager* m = Start(chapter);
        WriteCheckpoint(chapter, "NodeTwo");
        // Chapter three still answers 31 although the stored checkpoint now names NodeTwo, whose
        // marker is 32.
        EXPECT_EQ(Marker(*m), 10.f * chapter + 1) << "chapter " << chapter;
    }
}

TEST_F(LayoutTest, ChaptersOneAndTwoFollowEveryNewCheckpoint) {
    WriteAllLayouts();
    // For chapter one the answers run 11, 12, 13 and finally 99, each after one change on disk and
    // without loading the scene again.
    for (int chapter : {1, 2}) {
        WriteCheckpoint(chapter, "NodeOne");
        LayoutManager* m = Start(chapter);
        EXPECT_EQ(Marker(*m), 10.f * chapter + 1);
        WriteCheckpoint(chapter, "NodeTwo");  // written as the game writes: a new file renamed over
        EXPECT_EQ(Marker(*m), 10.f * chapter + 2);
        // Someone else rewrites the file in place, at once: still seen.
        game::GuanKaBean three;
        three.name = "NodeThree";
        // The tag has to be the chapter's own. Otherwise the record would count as mismatched, and
        // the old list would go on answering 12 or 22.
        three.tag = std::string(game::Chapter(chapter)->tag);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the look-up reads the file. No frame runs in between: a change of the checkpoint
        // must be noticed within the same frame.
        std::ofstream(DataDir() / game::Chapter(chapter)->checkpointFile, std::ios::trunc) << engine::ToJson(three);
        EXPECT_EQ(Marker(*m), 10.f * chapter + 3);
        // A changed layout asset is seen too, from the next frame on.
        WriteLayout(kLayouts[chapter - 1][2], {Layout("marker", 99, 0)});
        Frames(1);
        // The edited asset is the NodeThree layout, the one the checkpoint names at this point, so
        // 99 replaces the 13 or 23 it held before.
        EXPECT_EQ(Marker(*m), 99);
    }
}

TEST_F(LayoutTest, ChapterOneLogsTheStoredRecordAtEveryLookUp) {
    WriteAllLayouts();
    WriteCheckpoint(1, "NodeTwo");
    LayoutManager* m = Start(1);
    // Capturing begins after Start(), which keeps whatever the scene load logged out of the
    // comparison.
    engine::LogCapture log;
    m->getObjectByName("marker");
    // A name that is not in the layout logs the same three lines, because they come from choosing
    // the layout and not from the result of the search.
    m->getObjectByName("nobody");
    const Lines three{"NodeTwo", "获取当前关卡啦,PlayingOne", "获取当前关卡啦,PlayingOne bean.tag=1"};
    Lines expected = three;
    // Two look-ups give six lines. The copy is taken from `three`, as inserting a vector's own
    // range into itself is not allowed.
    expected.insert(expected.end(), three.begin(), three.end());
    EXPECT_EQ(log.Lines(), expected);

    // The other chapters log nothing when choosing.
    WriteCheckpoint(2, "NodeTwo");
    LayoutManager* two = Start(2);
    // The capture was already listening while chapter two's scene loaded, so those lines are
    // dropped before the look-up under test.
    log.Clear();
    two->getObjectByName("marker");
    EXPECT_EQ(log.Lines(), Lines{});
}

// ---- missing and damaged layout assets ----

TEST_F(LayoutTest, AMissingLayoutAssetLogsAndAnswersNothingInEveryChapter) {
    // No layout is written after this, so the asset the checkpoint names does not exist.
    UseOwnContent();
    for (int chapter = 1; chapter <= 4; ++chapter) {
        WriteCheckpoint(chapter, "NodeTwo");
        // Opened before Start(), because the failed read is logged during the load. Each chapter
        // gets a fresh capture and has to log the line itself.
        engine::LogCapture log;
        LayoutManager* m = Start(chapter);
        EXPECT_TRUE(m->mList().empty());
        EXPECT_FALSE(m->getObjectByName("marker"));
        const Lines& lines = log.Lines();
        // Searched for instead of compared as a whole, since chapter one also logs its three lines
        // when it chooses.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "文件读取异常"), lines.end()) << "chapter " << chapter;
    }
}

TEST_F(LayoutTest, ALayoutThatIsNoArrayOfRecordsIsLoggedOnceByNameAndLeavesTheListEmpty) {
    // In the second text the first element is a good record, yet the 3 after it rejects the whole
    // layout: no part of a damaged list is kept.
    for (const char* text : {"{\"name\":\"marker\"}", "[{\"name\":\"marker\"}, 3]", "[{\"name\":", ""}) {
        WriteLayout("LevelThree_NodeOne", {Layout("marker", 5, 0)});
        LayoutManager* m = Start(3);
        // The list holds a record before the asset is damaged, so finding it empty afterwards
        // shows that GoNode dropped the old records. A mismatched checkpoint, in contrast, keeps
        // them.
        ASSERT_EQ(m->mList().size(), 1u);
        WriteAsset("LevelThree_NodeOne", text);
        engine::LogCapture log;
        // Called directly because chapter three keeps the layout chosen at start, so a look-up
        // would not read the asset again.
        m->GoNode("LevelThree_NodeOne");
        EXPECT_EQ(log.Lines(), Lines{"布局文件损坏，已忽略：LevelThree_NodeOne"}) << text;
        EXPECT_TRUE(m->mList().empty()) << text;
        EXPECT_FALSE(m->getObjectByName("marker")) << text;
    }
}

// Chapters one and two look the layout up again at every look-up, so a damaged asset would say
// so once a frame: it is logged once for the asset while the scene lasts, and again once edited.
TEST_F(LayoutTest, ADamagedLayoutAssetIsLoggedOncePerAssetInTheChaptersThatLookItUpAgain) {
    for (int chapter : {1, 2}) {
        SCOPED_TRACE(chapter);
        WriteAllLayouts();
        WriteCheckpoint(chapter, "NodeTwo");
        LayoutManager* m = Start(chapter);
        // Column 1 is NodeTwo, the layout the checkpoint above names; damage to another asset
        // would go unnoticed.
        const char* asset = kLayouts[chapter - 1][1];
        WriteAsset(asset, "[{\"name\":");
        Frames(1);  // the asset is looked at again from the next frame on
        engine::LogCapture log;
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(m->getObjectByName("marker"));
            Frames(1);
        }
        const std::string line = std::string("布局文件损坏，已忽略：") + asset;
        // Only this line is counted, since chapter one adds its own three lines at every look-up.
        EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), line), 1);
        // This text parses but is no array, so the asset is still damaged. Its changed content is
        // what allows one more log line, giving two in the same capture after three further
        // look-ups.
        WriteAsset(asset, "{}");
        Frames(1);
        for (int i = 0; i < 3; ++i) m->getObjectByName("marker");
        EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), line), 2) << "edited, still damaged";
    }
}

// ---- instances and the chapter lookup ----

TEST_F(LayoutTest, EachChapterServesItsOwnManagersAndOtherNumbersNone) {
    UseOwnContent();
    gamekit::Scene s;
    // All four chapters' managers live in one scene, so the look-ups below have to tell them apart
    // by chapter number alone.
    for (int c = 1; c <= 4; ++c) s.Add(gamekit::LayoutManagerOf(c)).Add(gamekit::PanelManagerOf(c));
    Load(s);
    EXPECT_EQ(game::LayoutFor(1), game::JsonManager::Instance.get());
    EXPECT_EQ(game::LayoutFor(2), game::SceneTwoJsonManager::Instance.get());
    EXPECT_EQ(game::LayoutFor(3), game::SceneThreeJsonManager::Instance.get());
    EXPECT_EQ(game::LayoutFor(4), game::SceneFourJsonManager::Instance.get());
    EXPECT_EQ(game::PanelManagerFor(1), game::UIManager::Instance());
    EXPECT_EQ(game::PanelManagerFor(3), game::SceneThreeUIManager::Instance());
    for (int c = 1; c <= 4; ++c) {
        ASSERT_NE(game::LayoutFor(c), nullptr);
        EXPECT_EQ(game::LayoutFor(c)->family().chapter, c);
        EXPECT_EQ(game::PanelManagerFor(c)->TypeName(), game::Chapter(c)->panelManager);
        // CurrentLayout() follows the stored chapter number. With every manager loaded, changing
        // that number is enough to change the answer.
        SetChapter(c);
        EXPECT_EQ(game::CurrentLayout(), game::LayoutFor(c));
    }
    // 0 and 5 lie just outside the range 1 to 4. Both look-ups answer null for them, so callers
    // need a null check.
    for (int c : {0, 5, -1}) {
        EXPECT_EQ(game::LayoutFor(c), nullptr);
        EXPECT_EQ(game::PanelManagerFor(c), nullptr);
    }
    SetChapter(5);
    EXPECT_EQ(game::CurrentLayout(), nullptr);
}

TEST_F(LayoutTest, TheInstanceIsTheManagerCreatedLastAndNoneOnceItsSceneIsGone) {
    UseOwnContent();
    gamekit::Scene s;
    s.Add(gamekit::LayoutManagerOf(2));
    // The same manager again under another name, so the two objects can be told apart once they
    // are loaded.
    engine::Json second = gamekit::LayoutManagerOf(2);
    second["name"] = "Second";
    s.Add(second);
    Load(s);
    ASSERT_TRUE(game::SceneTwoJsonManager::Instance);
    EXPECT_EQ(game::SceneTwoJsonManager::Instance->gameObject()->name, "Second");
    // Loading an empty scene destroys both managers, and Instance must then test false instead of
    // still pointing at one of them.
    Load(gamekit::Scene{});
    EXPECT_FALSE(game::SceneTwoJsonManager::Instance);
}

TEST_F(LayoutTest, TheKitsContactRowReachesThePlayersTriggerHook) {
    gamekit::Scene s;
    s.Add(gamekit::Player({2, 1}, {engine::Json{{"type", "PlayerConllisions"}}}));
    Load(s);
    engine::GameObject* player = E().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* handler = player->GetComponent<game::PlayerConllisions>();
    ASSERT_NE(handler, nullptr);
    // The ignored tag has to come first: once isDeading is true, a later touch could no longer
    // show that "Konglong" leaves it alone.
    TouchPlayer("Konglong", true);
    EXPECT_FALSE(handler->isDeading) << "not a tag of this handler";
    TouchPlayer("DeathLine", true);
    EXPECT_TRUE(handler->isDeading);
}

}  // namespace
