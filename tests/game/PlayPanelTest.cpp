// The chapter play panels: which reset group a respawn resets, and what entering, pausing,
// resuming and exiting do to the camera follow, the player, "coin_num" and the container.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"
#include "game/flow/PlayPanel.h"
#include "game/player/FollowPlayer.h"
#include "game/player/Player.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace engine {
// googletest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// Vec3. A failed position check then shows the coordinates instead of raw bytes.
static void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace engine

namespace {

using datatest::TempFolder;
using datatest::WriteText;
using Lines = std::vector<std::string>;
using engine::Json;

// The names of the groups whose event list ran, in order.
Lines& Resets() {
    // The list belongs to the process, not to a test: names noted by one test are still there for
    // the next one. The fixture's constructor therefore clears it, and a test clears it again when
    // only later resets should count.
    static Lines resets;
    return resets;
}

// Stands in for a section's monsters and traps: its operation notes the group it sits on.
class ResetProbe : public engine::Behaviour {
public:
    // The name given here is the one that the "method" entry in PanelTemplate asks for, so the two
    // strings must stay the same.
    static void Describe(engine::TypeBuilder<ResetProbe>& b) { b.Op("ResetStatus", &ResetProbe::ResetStatus); }
    void ResetStatus() { Resets().push_back(gameObject()->name); }
};

// These four tables are read with chapter - 1 and must keep the same order: chapter 2 takes
// SceneTwoUIManager, SceneTwoGameRoot, PlayingTwo and LevelTwo.json.
const char* kManagers[] = {"UIManager", "SceneTwoUIManager", "SceneThreeUIManager", "SceneFourUIManager"};
const char* kRoots[] = {"GameRoot", "SceneTwoGameRoot", "SceneThreeGameRoot", "SceneFourGameRoot"};
const char* kPanels[] = {"PlayingOne", "PlayingTwo", "PlayingThree", "PlayingFour"};
const char* kFiles[] = {"LevelOne.json", "LevelTwo.json", "LevelThree.json", "LevelFour.json"};

struct Group {
    std::string name;
    bool active = true;
};

// Runs a real engine on two temporary folders, one for checkpoint files and one for panel
// templates. A test writes both kinds of file first and then calls LoadChapter, which builds the
// scene and sets the panel pointer that the hooks are called on.
class PlayPanels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game::RegisterGameTypes();
        // The suite setup can run more than once in a process, for example when googletest repeats
        // the tests, while the type registry lives on. The flag keeps the probe from being added
        // twice.
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::TypeRegistry::Get().Add<ResetProbe>("PlayPanelTestProbe");
        }
    }

    PlayPanels() {
        Resets().clear();
        // Each chapter gets a template with a single active group, so a test that does not care
        // about groups can load at once. The others overwrite the file before they load.
        for (int chapter = 1; chapter <= 4; ++chapter) PanelTemplate(chapter, {{"ResetObject"}});
    }

    // The chapter's play panel template: a Map holding the groups in the given order (each
    // resetting its own probe) and the container.
    void PanelTemplate(int chapter, const std::vector<Group>& groups) {
        // One string serves as file name, object name and component type, so chapter 2 gives
        // UI/PlayingTwo.json with an object PlayingTwo that carries a PlayingTwo component.
        const std::string panel = kPanels[chapter - 1];
        Json children = Json::array();
        for (const Group& g : groups) {
            // Each group's handler points back at its own probe, for example
            // PlayingTwo/Map/ResetObjectTwo. The name that lands in Resets() thus tells which
            // group's event list ran.
            Json handler = Json::array({{{"target", panel + "/Map/" + g.name},
                                         {"component", "PlayPanelTestProbe"},
                                         {"method", "ResetStatus"}}});
            children.push_back({{"name", g.name},
                                {"active", g.active},
                                {"components", {{{"type", "ResetObject"}, {"OnResetHandler", handler}},
                                                {{"type", "PlayPanelTestProbe"}}}}});
        }
        // The container MapManager is a sibling of Map, not a child of it, so the groups and the
        // spawned objects are kept apart.
        Json t = {{"name", panel},
                  {"components", {{{"type", panel}}}},
                  {"children", {{{"name", "Map"}, {"children", children}}, {{"name", "MapManager"}}}}};
        std::filesystem::create_directories(content / "UI");
        WriteText(content / "UI" / (panel + ".json"), t.dump());
    }

    // The chapter picks only the file. The record may name a different chapter, which some cases
    // use on purpose to get a checkpoint that does not fit.
    void Checkpoint(int chapter, const game::GuanKaBean& record) {
        WriteText(data / kFiles[chapter - 1], engine::ToJson(record));
    }

    // A chapter scene: its manager and root, the main camera with its follow, and the chapter's
    // player standing at (0, 5). The first frame pushes and enters the play panel.
    void LoadChapter(int chapter) {
        // A fresh player each time: the one of chapters one to three would outlive the scene.
        testhost::DropCarriedPlayer(host);
        // Stored before the load, so that whatever the scene creates already finds the right
        // chapter number.
        host.prefs().SetInt("level_num", chapter);
        Json player = {{"name", "Player"}, {"tag", "Player"}, {"position", {0, 5, 0}}};
        // In chapter four the work is split: Player does the respawn and PlayerConllisions holds
        // the death latch. PlayerOne does both in the other chapters.
        if (chapter == 4)
            player["components"] = {{{"type", "Player"}}, {{"type", "PlayerConllisions"}}};
        else
            player["components"] = {{{"type", "PlayerOne"}}};
        Json objects = {
            {{"name", "Manager"}, {"components", {{{"type", kManagers[chapter - 1]}}}}},
            {{"name", "Root"}, {"components", {{{"type", kRoots[chapter - 1]}}}}},
            {{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}, {{"type", "FollowPlayer"}}}}},
            player,
        };
        host.LoadSceneFromJson(Json{{"objects", objects}}, "Chapter");
        host.Frame(1 / 60.f);
        // The component is looked up by its base type, so the same line serves all four panel
        // classes. The cast gives null if the object found is no PlayPanel.
        panel = dynamic_cast<game::PlayPanel*>(host.FindByPath(kPanels[chapter - 1])->GetComponent<game::UIBase>());
        ASSERT_NE(panel, nullptr);
    }

    game::FollowPlayer* Follow() { return host.FindByPath("Main Camera")->GetComponent<game::FollowPlayer>(); }
    engine::GameObject* PlayerObject() { return host.FindByName("Player"); }

    // The log from the count of reset groups on.
    Lines GroupLines() {
        const Lines& all = log.Lines();
        // rfind with start 0 matches only at the beginning of a line, whatever count follows.
        // Without such a line the search ends at end() and the result is empty, which is how a
        // test sees that no reset was tried.
        auto it = std::find_if(all.begin(), all.end(),
                               [](const std::string& l) { return l.rfind("拥有重置的节点个数：", 0) == 0; });
        return Lines(it, all.end());
    }

    datatest::QuietLog quiet;
    TempFolder data;
    TempFolder content;
    // A new host forgets the templates the old one had read.
    void RestartHost() {
        box.reset();
        box.emplace(testhost::Config(data.Path(), content.Path()));
    }
    // Members are built from top to bottom and destroyed in reverse. The folders above must exist
    // before their paths go into the configuration, and they outlast the engine that reads them.
    std::optional<engine::Engine> box{std::in_place, testhost::Config(data.Path(), content.Path())};
    // RestartHost builds the new engine in the same storage, so this reference goes on naming the
    // current one. The panel pointer does not: it is stale until LoadChapter sets it again.
    engine::Engine& host = *box;
    engine::LogCapture log;
    game::PlayPanel* panel = nullptr;
};

using testrecords::Record;

// Active groups are asked in scene order, each logging its name and an answer, and the first True
// ends the search. NodeTwo fits ResetObjectTwo alone. Without a usable record the first active
// group is taken, whatever its name.
TEST_F(PlayPanels, ResumeResetsTheFirstActiveGroupThatMatchesTheCheckpoint) {
    const game::GuanKaBean nodeTwo = Record("LevelTwo", "NodeTwo", "2", 31, 1, 0);
    struct Case {
        const char* what;
        std::vector<Group> groups;  // in scene order, which is the search order
        std::optional<game::GuanKaBean> record;
        Lines groupLines;
        Lines reset;
    };
    // In the inactive case three groups are written but 2 are counted. ResetObject and
    // ResetObjectThree both answer False for NodeTwo, so nothing is reset: there is no fallback to
    // the first group when the record is valid.
    const Case cases[] = {
        {"NodeTwo, its group second",
         {{"ResetObject"}, {"ResetObjectTwo"}, {"ResetObjectThree"}},
         nodeTwo,
         {"拥有重置的节点个数：-------------3", "更新的节点：ResetObject", "更新的节点结果：False",
          "更新的节点：ResetObjectTwo", "更新的节点结果：True"},
         {"ResetObjectTwo"}},
        {"NodeTwo, its group first: the others are not asked",
         {{"ResetObjectTwo"}, {"ResetObject"}},
         nodeTwo,
         {"拥有重置的节点个数：-------------2", "更新的节点：ResetObjectTwo", "更新的节点结果：True"},
         {"ResetObjectTwo"}},
        {"no checkpoint file: the first group found",
         {{"ResetObjectThree"}, {"ResetObject"}},
         std::nullopt,
         {"拥有重置的节点个数：-------------2", "更新的节点：ResetObjectThree", "更新的节点结果：True"},
         {"ResetObjectThree"}},
        {"a chapter-one record read by chapter two: the first group found",
         {{"ResetObject"}, {"ResetObjectTwo"}},
         Record("LevelOne", "NodeTwo", "1", 56, 0, 0),
         {"拥有重置的节点个数：-------------2", "更新的节点：ResetObject", "更新的节点结果：True"},
         {"ResetObject"}},
        {"an unknown node: the first group found",
         {{"ResetObjectTwo"}, {"ResetObject"}},
         Record("LevelTwo", "NodeFour", "2", 0, 0, 0),
         {"拥有重置的节点个数：-------------2", "更新的节点：ResetObjectTwo", "更新的节点结果：True"},
         {"ResetObjectTwo"}},
        {"the node's group is inactive: nothing is reset",
         {{"ResetObject"}, {"ResetObjectTwo", false}, {"ResetObjectThree"}},
         nodeTwo,
         {"拥有重置的节点个数：-------------2", "更新的节点：ResetObject", "更新的节点结果：False",
          "更新的节点：ResetObjectThree", "更新的节点结果：False"},
         {}},
        {"no active group", {{"ResetObject", false}}, nodeTwo, {"拥有重置的节点个数：-------------0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the previous case would otherwise still be there, and the case without a
        // checkpoint would read it.
        std::filesystem::remove(data / "LevelTwo.json");
        if (c.record) Checkpoint(2, *c.record);
        PanelTemplate(2, c.groups);
        RestartHost();
        log.Clear();
        LoadChapter(2);
        EXPECT_TRUE(GroupLines().empty());  // entering resets nothing
        Resets().clear();
        log.Clear();

        // Called without a pause before it, so the outcome depends on the groups and the record
        // alone.
        panel->DoOnResuming();
        EXPECT_EQ(GroupLines(), c.groupLines);
        EXPECT_EQ(Resets(), c.reset);
    }
}

// Comparing the whole log fixes the order: the panel's own line, the two lines of the player's
// respawn, then the search through the groups.
TEST_F(PlayPanels, ResumeLogsThenRespawnsThenResets) {
    Checkpoint(1, Record("LevelOne", "NodeThree", "1", 101, 2, 0));
    PanelTemplate(1, {{"ResetObject"}, {"ResetObjectTwo"}, {"ResetObjectThree"}});
    LoadChapter(1);
    // The pause hides panel and player and stops the camera. Without it the checks below would
    // hold even if resuming switched nothing back on.
    panel->DoOnPausing();
    game::PlayerOne::Instance->isDeading = true;
    log.Clear();

    panel->DoOnResuming();
    EXPECT_EQ(log.Lines(), (Lines{"游戏场景PlayingOne：DoOnResuming", "开始重置玩家了", "False",
                                  "拥有重置的节点个数：-------------3", "更新的节点：ResetObject",
                                  "更新的节点结果：False", "更新的节点：ResetObjectTwo", "更新的节点结果：False",
                                  "更新的节点：ResetObjectThree", "更新的节点结果：True"}));
    EXPECT_EQ(Resets(), (Lines{"ResetObjectThree"}));
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(Follow()->enabled());
    EXPECT_TRUE(PlayerObject()->activeSelf());
    EXPECT_FALSE(game::PlayerOne::Instance->isDeading);
    EXPECT_EQ(PlayerObject()->transform().position(), (engine::Vec3{101, 2, 0}));
}

TEST_F(PlayPanels, EnteringPutsThePlayerAtTheCheckpointAndZeroesOnlyAStoredCoinCount) {
    Checkpoint(1, Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0));
    LoadChapter(1);
    EXPECT_EQ(log.Lines().front(), "新加入的：PlayingOne");
    EXPECT_EQ(log.Lines().at(1), "游戏场景PlayingOne：DoOnEntering");
    EXPECT_EQ(PlayerObject()->transform().position(), (engine::Vec3{-7.17f, 0, 0}));
    EXPECT_TRUE(Follow()->enabled());
    EXPECT_FALSE(host.prefs().HasKey("coin_num"));  // never counted: stays absent

    // The NodeOne record is still on disk, so the second load starts the chapter again, this time
    // with a counter to zero. The default of -1 below tells a stored 0 from a missing key.
    host.prefs().SetInt("coin_num", 7);
    LoadChapter(1);
    EXPECT_EQ(host.prefs().GetInt("coin_num", -1), 0);
}

TEST_F(PlayPanels, ResumingAtALaterCheckpointKeepsTheAttemptsCoins) {
    struct Case {
        const char* what;
        int chapter;
        game::GuanKaBean record;
        int coins;  // "coin_num" after entering, from 3
    };
    // A known node after the first keeps the 3 coins. The first node, a record of another chapter
    // and an unknown node all count as a fresh start and give 0.
    const Case cases[] = {
        {"chapter one from its start", 1, Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), 0},
        {"chapter one at NodeTwo", 1, Record("LevelOne", "NodeTwo", "1", 56, 0, 0), 3},
        {"chapter two at NodeThree", 2, Record("LevelTwo", "NodeThree", "2", 101, 2, 0), 3},
        {"a record of another chapter", 2, Record("LevelOne", "NodeTwo", "1", 56, 0, 0), 0},
        {"an unknown node", 2, Record("LevelTwo", "NodeFour", "2", 0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Checkpoint(c.chapter, c.record);
        // Set again for each case, because an earlier one may have zeroed it.
        host.prefs().SetInt("coin_num", 3);
        LoadChapter(c.chapter);
        EXPECT_EQ(host.prefs().GetInt("coin_num", -1), c.coins);
    }
}

TEST_F(PlayPanels, PausingAndExitingHideTheMapAndStopTheCamera) {
    // Only chapters one and two hide the player while a result panel lies on top.
    const bool hidesPlayer[] = {true, true, false, false};
    for (int chapter = 1; chapter <= 4; ++chapter) {
        const std::string name = kPanels[chapter - 1];
        SCOPED_TRACE(name);
        LoadChapter(chapter);
        log.Clear();

        panel->DoOnPausing();
        EXPECT_EQ(log.Lines().front(), "游戏场景" + name + "暂停：DoOnPausing");
        EXPECT_FALSE(panel->gameObject()->activeSelf());
        EXPECT_FALSE(Follow()->enabled());
        EXPECT_EQ(PlayerObject() == nullptr, hidesPlayer[chapter - 1]);  // hidden objects are not found

        // Brings panel and camera back first. Otherwise the checks after the exit would already be
        // met by the pause.
        panel->DoOnResuming();
        log.Clear();
        panel->DoOnExiting();
        EXPECT_EQ(log.Lines(), (Lines{"游戏场景" + name + "：DoOnExiting"}));
        EXPECT_FALSE(panel->gameObject()->activeSelf());
        EXPECT_FALSE(Follow()->enabled());
    }
}

TEST_F(PlayPanels, ResumingEmptiesTheContainerFromChapterTwoOn) {
    for (int chapter = 1; chapter <= 4; ++chapter) {
        SCOPED_TRACE(kPanels[chapter - 1]);
        LoadChapter(chapter);
        engine::GameObject* container = host.FindByPath(std::string(kPanels[chapter - 1]) + "/MapManager");
        ASSERT_NE(container, nullptr);
        // A Ref can be tested after its object is destroyed, which a raw pointer does not allow.
        // The checks below depend on that.
        engine::Ref<engine::GameObject> shell = host.CreateObject("shell", container);
        engine::Ref<engine::GameObject> coin = host.CreateObject("coin", container);
        host.CreateObject("spark", coin.get());

        panel->DoOnPausing();
        panel->DoOnResuming();
        // The frame lets a removal that is only completed during a frame take effect before the
        // checks.
        host.Frame(1 / 60.f);
        const bool emptied = chapter > 1;
        EXPECT_EQ(!shell, emptied);
        EXPECT_EQ(!coin, emptied);
        EXPECT_EQ(container->children().empty(), emptied);
        // Only the contents may go: the container itself has to survive for the next attempt.
        EXPECT_NE(host.FindByPath(std::string(kPanels[chapter - 1]) + "/MapManager"), nullptr);
    }
}

TEST_F(PlayPanels, ChapterFourRespawnsItsOwnBody) {
    Checkpoint(4, Record("LevelFour", "NodeOne", "4", 7, 1, 0));
    LoadChapter(4);
    EXPECT_EQ(PlayerObject()->transform().position(), (engine::Vec3{7, 1, 0}));

    panel->DoOnPausing();
    // Moved off the checkpoint, so that the respawn has a distance to cover. The player can be
    // looked up here because pausing does not hide it in chapter four.
    PlayerObject()->transform().SetPosition({30, 2, 0});
    game::PlayerConllisions::Instance->isDeading = true;
    panel->DoOnResuming();
    EXPECT_EQ(PlayerObject()->transform().position(), (engine::Vec3{7, 1, 0}));
    EXPECT_FALSE(game::PlayerConllisions::Instance->isDeading);
}

}  // namespace
