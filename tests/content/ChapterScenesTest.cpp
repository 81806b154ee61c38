// The four chapter scenes as shipped: each loads and starts its play panel, holds what the game
// code looks up there (reset groups, the container, the camera follow, one player of the right
// kind, the sound manager), and puts the player on firm ground at every start the game writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/flow/PanelManager.h"
#include "game/flow/ResetObject.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UILose.h"
#include "game/flow/UIManager.h"
#include "game/flow/UISuccess.h"
#include "game/player/FollowPlayer.h"
#include "game/player/Player.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "game/progress/SoundManager.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace {

using datatest::TempFolder;
using datatest::WriteText;
using Lines = std::vector<std::string>;

struct ChapterScene {
    int chapter;
    const char* scene;
    const char* panel;
    const char* levelName;
    const char* file;
    const char* tag;
    int cameraDirection;
    bool groupActive[3];  // ResetObject, ResetObjectTwo, ResetObjectThree as authored
};

const ChapterScene kScenes[] = {
    {1, "SceneOne", "PlayingOne", "LevelOne", "LevelOne.json", "1", 0, {true, true, true}},
    {2, "SceneTwo", "PlayingTwo", "LevelTwo", "LevelTwo.json", "2", 0, {true, true, true}},
    {3, "SceneThree", "PlayingThree", "LevelThree", "LevelThree.json", "3", 1, {true, false, false}},
    {4, "SceneFour", "PlayingFour", "LevelFour", "LevelFour.json", "4", 0, {true, false, false}},
};

game::PanelManager* Manager(int chapter) {
    switch (chapter) {
        case 1: return game::UIManager::Instance();
        case 2: return game::SceneTwoUIManager::Instance();
        case 3: return game::SceneThreeUIManager::Instance();
        default: return game::SceneFourUIManager::Instance();
    }
}

class ChapterScenes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }

    // Starts the chapter the way the chapter select and the success panel do: "level_num" and
    // the chapter's first checkpoint, then the scene.
    void Start(const ChapterScene& c, float x, float y) {
        // A fresh player for each start: the one of chapters one to three outlives its scene.
        testhost::DropCarriedPlayer(host);
        host.prefs().SetInt("level_num", c.chapter);
        WriteText(data / c.file, engine::ToJson(testrecords::Record(c.levelName, "NodeOne", c.tag, x, y, 0)));
        host.LoadSceneNow(c.scene);
        host.Frame(1 / 60.f);
    }

    static Lines Errors(const Lines& lines) {
        Lines out;
        for (const auto& l : lines)
            if (l.rfind("Error", 0) == 0 || l.rfind("Cannot", 0) == 0) out.push_back(l);
        return out;
    }

    datatest::QuietLog quiet;
    TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
    engine::LogCapture log;
};

TEST_F(ChapterScenes, EachSceneStartsItsPlayPanelWithWhatTheCodeLooksUp) {
    const char* groups[] = {"ResetObject", "ResetObjectTwo", "ResetObjectThree"};
    for (const ChapterScene& c : kScenes) {
        SCOPED_TRACE(c.scene);
        log.Clear();
        Start(c, c.chapter == 4 ? 7.f : -6.f, c.chapter == 4 ? 1.f : 0.f);
        EXPECT_EQ(Errors(log.Lines()), Lines{});
        const std::string panel = c.panel;

        ASSERT_NE(Manager(c.chapter), nullptr);
        ASSERT_EQ(Manager(c.chapter)->StackedPanels().size(), 1u);
        EXPECT_EQ(Manager(c.chapter)->StackedPanels().front()->gameObject(), host.FindByPath(panel));
        EXPECT_EQ(Manager(c.chapter)->StackedPanels().front()->TypeName(), panel);

        for (int i = 0; i < 3; ++i) {
            engine::GameObject* g = host.FindByPath(panel + "/Map/" + groups[i]);
            ASSERT_NE(g, nullptr) << groups[i];
            EXPECT_NE(g->GetComponent<game::ResetObject>(), nullptr) << groups[i];
            EXPECT_EQ(g->activeSelf(), c.groupActive[i]) << groups[i];
        }
        engine::GameObject* container = host.FindByPath(panel + "/MapManager");
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->tag, "MapManager");
        EXPECT_TRUE(container->children().empty());
        EXPECT_EQ(host.FindByName("MapManager"), container);

        engine::Camera* cam = engine::Camera::Main();
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->gameObject()->name, "Main Camera");
        auto* follow = cam->GetComponent<game::FollowPlayer>();
        ASSERT_NE(follow, nullptr);
        EXPECT_TRUE(follow->enabled());
        EXPECT_EQ(follow->direction, c.cameraDirection);

        const std::vector<engine::GameObject*> players = host.FindAllWithTag("Player");
        ASSERT_EQ(players.size(), 1u);
        if (c.chapter == 4) {
            EXPECT_EQ(players[0]->GetComponent<game::PlayerOne>(), nullptr);
            EXPECT_EQ(players[0]->GetComponent<game::Player>(), game::Player::Instance.get());
            EXPECT_EQ(players[0]->GetComponent<game::PlayerConllisions>(), game::PlayerConllisions::Instance.get());
            // The flagged monsters turn the world's gravity upward as they are created.
            EXPECT_GT(host.physics().gravity().y, 0.f);
            auto* kit = host.FindObjectOfType<engine::TouchControls>();
            ASSERT_NE(kit, nullptr);
            EXPECT_TRUE(kit->feedHorizontal);
            EXPECT_TRUE(kit->feedJump);
        } else {
            EXPECT_EQ(players[0]->GetComponent<game::PlayerOne>(), game::PlayerOne::Instance.get());
            EXPECT_LT(host.physics().gravity().y, 0.f);
        }
        ASSERT_TRUE(game::SoundManager::Instance);
        EXPECT_TRUE(game::SoundManager::Instance->audioSourceBg->isPlaying());
    }
}

TEST_F(ChapterScenes, EveryStartTheGameWritesStandsOnFirmGround) {
    // The starts written by the chapter select, the success panel and the skip buttons, and the
    // height the player then rests at: on the floor, or under chapter four's ceiling.
    struct Spot {
        int chapter;
        float x, y;
        float restY;
    };
    const Spot spots[] = {
        {1, -7.17f, 0, -0.55f}, {2, -8, 0, -0.55f}, {3, -6, -3, -3.05f},
        {4, -6, 2, 2.05f},      {4, 7, 1, 2.05f},
    };
    for (const Spot& s : spots) {
        const ChapterScene& c = kScenes[s.chapter - 1];
        SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(s.x) + ", " + std::to_string(s.y));
        Start(c, s.x, s.y);
        engine::GameObject* player = host.FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->transform().position().x, s.x);  // the play panel put it at the checkpoint
        for (int i = 0; i < 120; ++i) host.Frame(1 / 60.f);
        EXPECT_NEAR(player->transform().position().x, s.x, 0.05f);
        EXPECT_NEAR(player->transform().position().y, s.restY, 0.1f);
        EXPECT_EQ(Manager(s.chapter)->StackedPanels().size(), 1u);  // alive: no failure panel
    }
}

TEST_F(ChapterScenes, TheResultPanelsBindEveryButtonAndText) {
    Start(kScenes[0], -7.17f, 0);
    game::UIManager* m = game::UIManager::Instance();
    m->PushUIPanel("UILose");
    ASSERT_NE(host.FindByPath("UILose"), nullptr);
    auto* lose = host.FindByPath("UILose")->GetComponent<game::UILose>();
    m->PushUIPanel("UISuccess");  // covers the failure panel, which hides itself
    ASSERT_NE(host.FindByPath("UISuccess"), nullptr);
    auto* win = host.FindByPath("UISuccess")->GetComponent<game::UISuccess>();
    ASSERT_NE(lose, nullptr);
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(lose->replay && lose->exit && lose->numText);
    EXPECT_EQ(lose->numText->text, "3");
    EXPECT_NE(lose->replay.get(), lose->exit.get());
    EXPECT_TRUE(win->start && win->exit && win->levelText && win->coinText && win->dieText);
    EXPECT_NE(win->start.get(), win->exit.get());
    // Each is a screen panel of its own, drawn over the game.
    EXPECT_NE(lose->gameObject()->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_NE(win->gameObject()->GetComponent<engine::Canvas>(), nullptr);
}

}  // namespace

namespace {

// A chapter entered by any way plays as that chapter: started on a folder with nothing in it
// (`--scene`, a report's replay), or with the progress keys naming another chapter, it stores
// its own number and first checkpoint, so a death shows the failure panel, counts, and respawns.
class ChapterEntry : public ChapterScenes {
protected:
    void Forget() {
        testhost::DropCarriedPlayer(host);
        host.prefs().DeleteAll();
        for (const ChapterScene& c : kScenes) std::filesystem::remove(data.Path() / c.file);
    }
    void Die(int chapter) {
        if (chapter == 4)
            game::PlayerConllisions::Instance->GoDie();
        else
            game::PlayerOne::Instance->GoDie();
    }
    bool Dying(int chapter) {
        return chapter == 4 ? game::PlayerConllisions::Instance->isDeading : game::PlayerOne::Instance->isDeading;
    }
};

TEST_F(ChapterEntry, AChapterStartedWithoutItsNumberStoresItAndItsPlayerDiesAndRespawns) {
    struct Case {
        int chapter;
        int storedNum;  // "level_num" before the start; 0 for none
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 4}, {3, 1}, {4, 2}};
    for (const Case& k : cases) {
        const ChapterScene& c = kScenes[k.chapter - 1];
        SCOPED_TRACE(std::string(c.scene) + " with level_num " + std::to_string(k.storedNum));
        Forget();
        if (k.storedNum) host.prefs().SetInt("level_num", k.storedNum);
        host.LoadSceneNow(c.scene);
        host.Frame(1 / 60.f);

        EXPECT_EQ(host.prefs().GetInt("level_num"), k.chapter);
        EXPECT_EQ(host.prefs().GetString("level_name"), c.levelName);
        const std::string record = datatest::ReadText(data.Path() / c.file);
        EXPECT_NE(record.find(std::string("\"tag\":\"") + c.tag + "\""), std::string::npos) << record;
        ASSERT_EQ(host.FindAllWithTag("Player").size(), 1u);

        for (int death = 1; death <= 2; ++death) {
            Die(k.chapter);
            host.Frame(1 / 60.f);
            ASSERT_NE(Manager(k.chapter), nullptr);
            ASSERT_EQ(Manager(k.chapter)->StackedPanels().size(), 2u) << "death " << death << ": no failure panel";
            EXPECT_EQ(Manager(k.chapter)->StackedPanels().back()->gameObject()->name, "UILose");
            EXPECT_EQ(host.prefs().GetInt("die_num"), death);
            for (int f = 0; f < 60 * 5 && Manager(k.chapter)->StackedPanels().size() > 1; ++f) host.Frame(1 / 60.f);
            EXPECT_EQ(Manager(k.chapter)->StackedPanels().size(), 1u) << "death " << death << ": no respawn";
            EXPECT_FALSE(Dying(k.chapter));
        }
    }
}

}  // namespace
