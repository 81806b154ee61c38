// The chapter machinery that lives in the sections: chapter two's brick cannon and timed cannon,
// chapter one's and chapter three's section resets, chapter three's map switch from the checkpoint
// file, the fire spawners, the skull, the keys and the talking figure; and what a reset group's
// event list may name.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/Media.h"
#include "game/ScenePath.h"
#include "game/hazards/Hfire.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Paodaotwo.h"
#include "game/progress/FireSpawner.h"
#include "game/progress/KeyYaoshi.h"
#include "game/progress/Kulou.h"
#include "game/progress/MapManager.h"
#include "tests/game/SectionFixtures.h"

namespace {

using engine::GameObject;
using engine::Json;
using engine::Vec3;
using sections::Node;

// Shared helpers for scenes addressed by object path. They look objects up afresh on each call,
// which matters in tests that call NewEngine in a loop: pointers from the previous engine must not
// be carried over.
class SectionMachineryTest : public gamekit::GameKit {
protected:
    GameObject* At(const char* path) { return E().FindByPath(path); }
    // Reads the object's own flag, not its parents', so a piece inside a hidden group can still
    // count as shown. The path must exist, as the result is used without a null check.
    bool Shown(const char* path) { return At(path)->activeSelf(); }
    // Collects the children of a container that carry a T, in child order; the spawner tests rely
    // on that order matching the order of the shots.
    template <class T>
    std::vector<GameObject*> ChildrenWith(const char* container) {
        std::vector<GameObject*> out;
        // A destroyed object may still be listed under its parent, and must not be counted as a
        // live shot.
        for (GameObject* c : At(container)->children())
            if (!c->destroyed() && c->GetComponent<T>()) out.push_back(c);
        return out;
    }
    // Frames of exactly `dt` seconds (binary fractions keep sums exact).
    void Step(float dt, int n = 1) {
        // Goes straight to the engine with the given step. With 0.25 s, sixteen frames add up to
        // exactly 4, so tests can stand right on a threshold.
        for (int i = 0; i < n; ++i) E().Frame(dt);
    }
};

// ---------------------------------------------------------------- chapter two's cannons

class ChapterTwoCannonTest : public SectionMachineryTest {
protected:
    // Loads chapter two's panel with both cannon templates on its map manager. The player's x
    // decides whether the timed cannon counts; without a player, the lookup by tag finds nothing.
    void LoadCannons(engine::Vec2 playerAt, bool withPlayer = true) {
        SetChapter(2);
        gamekit::Scene s;
        s.Add(sections::ChapterTwoPanel({Json{{"type", "MapManager"},
                                              {"paodan", "templates/Cannonball"},
                                              {"paodan2", "templates/TimedShell"}}}));
        if (withPlayer) s.Add(gamekit::Player(playerAt));
        Load(s);
    }
    // Valid only after LoadCannons, and only for the engine that loaded the scene.
    game::MapManager& Manager() { return *At("PlayingTwo/MapManager")->GetComponent<game::MapManager>(); }
};

// pIndex works as the latch of the brick cannon: a shot sets it to 0, which holds back further
// shots while the bricks stay out, and ResetThree sets it to 1 again. The bricks that count are
// brick2, brick3 and brickone; brick1 stays hidden throughout the first shot.
TEST_F(ChapterTwoCannonTest, TheBrickCannonFiresOnceWhenAllThreeBricksAreOutAndAgainAfterTheReset) {
    LoadCannons({0, 0});
    At("PlayingTwo/Map/ResetObjectThree/brick2")->SetActive(true);
    At("PlayingTwo/Map/ResetObjectThree/brick3")->SetActive(true);
    Frames(3);
    EXPECT_TRUE(ChildrenWith<game::Paodanone>("PlayingTwo/MapManager").empty()) << "brickone still hidden";

    At("PlayingTwo/Map/ResetObjectThree/brickone")->SetActive(true);
    Frames(1);
    std::vector<GameObject*> balls = ChildrenWith<game::Paodanone>("PlayingTwo/MapManager");
    ASSERT_EQ(balls.size(), 1u);
    auto* ball = balls[0]->GetComponent<game::Paodanone>();
    EXPECT_FLOAT_EQ(ball->speed, 5);
    EXPECT_EQ(ball->direction().x, -1);
    EXPECT_EQ(ball->direction().y, 0);
    EXPECT_EQ(balls[0]->GetComponent<engine::SpriteRenderer>()->sortingOrder, 2);
    // The tolerance is far smaller than one frame of travel at speed 5 (about 0.083 at 60 frames a
    // second), so a change in when the ball first moves would show up in the x check.
    EXPECT_NEAR(balls[0]->transform().position().y, -2.3f, 1e-4);
    EXPECT_NEAR(balls[0]->transform().position().x, 97.f, 1e-4);
    EXPECT_EQ(Manager().pIndex, 0);
    // The three bricks are still out during these frames, so only the spent latch keeps a second
    // ball from appearing.
    Frames(5);
    EXPECT_EQ(ChildrenWith<game::Paodanone>("PlayingTwo/MapManager").size(), 1u) << "a single shot";

    // These two play no part in firing. They are shown so that the reset has all five pieces to
    // hide; otherwise their checks would pass without it doing anything.
    At("PlayingTwo/Map/ResetObjectThree/brick1")->SetActive(true);
    At("PlayingTwo/Map/ResetObjectThree/Jingji2")->SetActive(true);
    Manager().ResetThree();
    for (const char* p : {"PlayingTwo/Map/ResetObjectThree/brick1", "PlayingTwo/Map/ResetObjectThree/brick2",
                          "PlayingTwo/Map/ResetObjectThree/brick3", "PlayingTwo/Map/ResetObjectThree/brickone",
                          "PlayingTwo/Map/ResetObjectThree/Jingji2"})
        EXPECT_FALSE(Shown(p)) << p;
    EXPECT_EQ(Manager().pIndex, 1);
    for (const char* p : {"PlayingTwo/Map/ResetObjectThree/brick2", "PlayingTwo/Map/ResetObjectThree/brick3",
                          "PlayingTwo/Map/ResetObjectThree/brickone"})
        At(p)->SetActive(true);
    Frames(1);
    // Two means the first ball, which is still there, plus one new shot.
    EXPECT_EQ(ChildrenWith<game::Paodanone>("PlayingTwo/MapManager").size(), 2u) << "armed again";
}

TEST_F(ChapterTwoCannonTest, TheTimedCannonCountsOnlyInsideTheOpenWindow) {
    struct Case {
        float playerX;
        bool counts;
    };
    // Both ends are open: at exactly 118 or 123 nothing is counted, and 120 lies inside. 117.9
    // covers the ground just before the window.
    for (const Case c : {Case{118, false}, Case{123, false}, Case{117.9f, false}, Case{120, true}}) {
        SCOPED_TRACE(c.playerX);
        // A new engine for each case, so that time counted in one cannot leak into the next.
        NewEngine();
        LoadCannons({c.playerX, 0});
        // One second in all, well short of the four needed for a shot, so the count cannot have
        // been put back to 0 by firing.
        Step(0.25f, 4);
        EXPECT_EQ(Manager().count > 0, c.counts);
    }
}

// The timer is tested before the frame's time is added. After 16 frames it holds 4; frame 17 finds
// 4 not above 4 and raises it to 4.25; frame 18 finds 4.25, fires and sets it to 0 without adding
// its own 0.25.
TEST_F(ChapterTwoCannonTest, TheTimedCannonShootsRightOnceMoreThanFourSecondsAddUp) {
    LoadCannons({120, 0});
    // Makes the sums below independent of anything counted while the scene loaded.
    Manager().count = 0;
    Step(0.25f, 16);  // exactly 4 s: not yet more than countTime
    EXPECT_FLOAT_EQ(Manager().count, 4);
    EXPECT_TRUE(ChildrenWith<game::Paodaotwo>("PlayingTwo/MapManager").empty());
    Step(0.25f);  // 4.25 s
    EXPECT_TRUE(ChildrenWith<game::Paodaotwo>("PlayingTwo/MapManager").empty());
    Step(0.25f);  // the shot; this frame adds nothing
    std::vector<GameObject*> shots = ChildrenWith<game::Paodaotwo>("PlayingTwo/MapManager");
    ASSERT_EQ(shots.size(), 1u);
    auto* shell = shots[0]->GetComponent<game::Paodaotwo>();
    EXPECT_FLOAT_EQ(shell->speed, 6);
    EXPECT_EQ(shell->direction().x, 1);
    EXPECT_EQ(Manager().count, 0);
    EXPECT_NEAR(shots[0]->transform().position().x, 108.84f, 1e-4);
    EXPECT_NEAR(shots[0]->transform().position().y, -1.51f, 1e-4);
}

// Covers two ways of having no player: none in the scene, and one that is present but inactive. In
// both, the timer has to stand still, not just hold its fire.
TEST_F(ChapterTwoCannonTest, AFrameWithoutAnActivePlayerSkipsTheTimedCannon) {
    LoadCannons({120, 0}, /*withPlayer=*/false);
    Step(0.25f, 4);
    EXPECT_EQ(Manager().count, 0);

    NewEngine();
    LoadCannons({120, 0});
    // Has to be looked up while still active, and the count is cleared only afterwards, since
    // until then the player stood inside the window.
    E().FindWithTag("Player")->SetActive(false);
    Manager().count = 0;
    Step(0.25f, 4);
    EXPECT_EQ(Manager().count, 0);
}

// ---------------------------------------------------------------- chapter one's reset

TEST_F(SectionMachineryTest, ChapterOnesResetHidesTheBrickAndTheBeeAndCalmsTheCloud) {
    SetChapter(1);
    gamekit::Scene s;
    s.Add(sections::ChapterOnePanel());
    // The calm sprite reaches the manager through spritesArray; the reset puts that sprite back on
    // the cloud.
    s.Add(Node("MapManager", {}, {Json{{"type", "MapManageThree"}, {"spritesArray", {"sprites/yun#calm"}}}}));
    Load(s);
    // Both pieces are hidden in the panel, so they are shown first and the cloud is turned thorny;
    // the reset then has something to undo in each of the three.
    At("PlayingOne/Map/ResetObjectTwo/brickOne")->SetActive(true);
    At("PlayingOne/Map/ResetObjectTwo/beeeight")->SetActive(true);
    auto* cloud = At("PlayingOne/Map/ResetObjectTwo/yun")->GetComponent<engine::SpriteRenderer>();
    cloud->sprite.name = "sprites/yun#thorny";
    // Called by type name and operation name, the same way an entry of a reset list refers to it.
    At("MapManager")->GetComponentByType("MapManageThree")->CallOperation("ResetTwo");
    EXPECT_FALSE(Shown("PlayingOne/Map/ResetObjectTwo/brickOne"));
    EXPECT_FALSE(Shown("PlayingOne/Map/ResetObjectTwo/beeeight"));
    EXPECT_EQ(cloud->sprite.name, "sprites/yun#calm");
}

// ---------------------------------------------------------------- chapter three's maps

class ChapterThreeMapsTest : public SectionMachineryTest {
protected:
    // Loads chapter three's maps under any level number, so a test can pair them with the wrong
    // chapter. A checkpoint has to be written before this call if the maps are to be switched by
    // the time it returns.
    void LoadMaps(int levelNum) {
        SetChapter(levelNum);
        gamekit::Scene s;
        s.Add(sections::ChapterThreePanel());
        s.Add(Node("MapManagerThree", {}, {Json{{"type", "SceneThreeMapManager"}}}));
        Load(s);
    }
    // Active flags of MapOne, MapTwo, MapThree, ResetObject, ResetObjectTwo, ResetObjectThree.
    std::vector<bool> Maps() {
        std::vector<bool> out;
        for (const char* p : {"PlayingThree/Map/MapOne", "PlayingThree/Map/MapTwo", "PlayingThree/Map/MapThree",
                              "PlayingThree/Map/ResetObject", "PlayingThree/Map/ResetObjectTwo",
                              "PlayingThree/Map/ResetObjectThree"})
            out.push_back(Shown(p));
        return out;
    }
    // The flags as ChapterThreePanel lays them out. In each of these three lists, one map is on
    // together with the reset group three places further along.
    const std::vector<bool> kInitial{true, false, false, true, false, false};
    // Expected for a checkpoint at NodeTwo: the second map with the second group.
    const std::vector<bool> kSwitchA{false, true, false, false, true, false};
    // Expected for a checkpoint at NodeThree: the third map with the third group.
    const std::vector<bool> kSwitchB{false, false, true, false, false, true};
};

TEST_F(ChapterThreeMapsTest, TheSecondNodeHoldsItsMapEveryFrameAndANewCheckpointShowsNextFrame) {
    WriteCheckpoint(3, "NodeTwo");
    LoadMaps(3);
    EXPECT_EQ(Maps(), kSwitchA);
    // The flags are disturbed both ways, one map wrongly shown and one wrongly hidden, so the next
    // frame has to correct on as well as off.
    At("PlayingThree/Map/MapThree")->SetActive(true);  // something showed the third map
    At("PlayingThree/Map/MapTwo")->SetActive(false);
    Frames(1);
    EXPECT_EQ(Maps(), kSwitchA);

    // No reload follows: the running scene has to notice the rewritten file by itself within one
    // frame.
    WriteCheckpoint(3, "NodeThree");
    Frames(1);
    EXPECT_EQ(Maps(), kSwitchB);
}

TEST_F(ChapterThreeMapsTest, RecordsThatAreNotChapterThreesLaterNodesLeaveTheMapsAlone) {
    struct Case {
        const char* what;
        int levelNum;
        const char* node;  // nullptr: no file
        const char* tag;
    };
    // Each row breaks one condition of the switch and keeps the others: the record's tag, the
    // level number in the preferences, the node, and the existence of the file. A switch needs all
    // of them.
    const Case cases[] = {
        {"a record tagged 2", 3, "NodeTwo", "2"},
        {"level_num 2", 2, "NodeTwo", "3"},
        {"the first node", 3, "NodeOne", "3"},
        {"no checkpoint file", 3, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        // The data folder outlasts NewEngine, so a file from the previous row would still be
        // there, and the row without a file would not test what it says. Removing a file that does
        // not exist is no error.
        std::filesystem::remove(DataDir() / "LevelThree.json");
        if (c.node) WriteCheckpoint(3, c.node, {}, c.tag);
        LoadMaps(c.levelNum);
        // The switch is applied on every frame, so several are run to show that it stays off.
        Frames(3);
        EXPECT_EQ(Maps(), kInitial);
    }
}

TEST_F(ChapterThreeMapsTest, TheResetsBringTheKeysAndTheHiddenTilesBack) {
    LoadMaps(3);
    GameObject* manager = At("MapManagerThree");
    // The operation names are one ahead of the groups they refill: ResetTwo brings back the keys
    // of ResetObject and the first hidden tile layer, ResetThree the key of ResetObjectTwo and the
    // second layer. The checks in between show that the first call leaves the second set alone.
    manager->GetComponentByType("SceneThreeMapManager")->CallOperation("ResetTwo");
    EXPECT_TRUE(Shown("PlayingThree/Map/ResetObject/yaoshi"));
    EXPECT_TRUE(Shown("PlayingThree/Map/ResetObject/yaoshi1"));
    EXPECT_TRUE(Shown("PlayingThree/Grid/TilemapHideOne"));
    EXPECT_FALSE(Shown("PlayingThree/Map/ResetObjectTwo/yaoshi"));
    EXPECT_FALSE(Shown("PlayingThree/Grid/TilemapHideTwo"));
    manager->GetComponentByType("SceneThreeMapManager")->CallOperation("ResetThree");
    // True although the group around this key is still hidden, because only the key's own flag is
    // read.
    EXPECT_TRUE(Shown("PlayingThree/Map/ResetObjectTwo/yaoshi"));
    EXPECT_TRUE(Shown("PlayingThree/Grid/TilemapHideTwo"));
}

TEST_F(ChapterThreeMapsTest, AMissingMapIsSkippedWithOneLogLine) {
    WriteCheckpoint(3, "NodeTwo");
    SetChapter(3);
    gamekit::Scene s;
    Json panel = sections::ChapterThreePanel();
    // The first child of the panel is Map, and index 1 inside it is MapTwo, so this depends on the
    // order in ChapterThreePanel.
    Json& maps = panel["children"][0]["children"];
    maps.erase(maps.begin() + 1);  // no MapTwo
    s.Add(panel);
    s.Add(Node("MapManagerThree", {}, {Json{{"type", "SceneThreeMapManager"}}}));
    // Created before loading, because the missing map can already be reported then.
    engine::LogCapture log;
    Load(s);
    Frames(5);
    // The switch looks for the map on every frame, yet the message may appear only once, over the
    // load and five more frames.
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(),
                         game::ScenePath::MissingText("PlayingThree/Map/MapTwo")),
              1);
    EXPECT_TRUE(Shown("PlayingThree/Map/ResetObjectTwo")) << "the rest of the switch still holds";
    EXPECT_FALSE(Shown("PlayingThree/Map/MapOne"));
}

// ---------------------------------------------------------------- spawners and the skull

class FireTest : public SectionMachineryTest {
protected:
    // Places one object with the component under test next to chapter three's panel, whose
    // MapManager is the container that the fires are added to. The position matters for the skull,
    // which drops its fire relative to itself.
    void LoadWith(Json component, Vec3 at = {}) {
        SetChapter(3);
        gamekit::Scene s;
        s.Add(sections::ChapterThreePanel());
        s.Add(Node("thing", {}, {std::move(component)}, true, at));
        Load(s);
    }
    std::vector<GameObject*> Fires() { return ChildrenWith<game::Hfire>("PlayingThree/MapManager"); }
};

// The frame's time is added first and tested afterwards, unlike the timed cannon: 5.75 + 0.25 = 6
// is not above 6, and the next frame reaches 6.25 and fires at once. The timer then returns to 0,
// dropping the extra 0.25.
TEST_F(FireTest, TheSpawnerWaitsUntilItsTimerIsAboveSixSeconds) {
    LoadWith(Json{{"type", "InitThreeOne"}, {"hFireTemplate", "templates/hazards/Hfire"}});
    // GetComponentByType returns the general component type; the cast relies on InitThreeOne being
    // a FireSpawner.
    auto& spawner = *static_cast<game::FireSpawner*>(At("thing")->GetComponentByType("InitThreeOne"));
    spawner.time = 5.75f;
    Step(0.25f);  // exactly 6
    EXPECT_TRUE(Fires().empty());
    Step(0.25f);  // 6.25
    ASSERT_EQ(Fires().size(), 1u);
    EXPECT_EQ(spawner.time, 0);
    GameObject* bolt = Fires()[0];
    EXPECT_EQ(bolt->GetComponent<game::Hfire>()->dirId, 1);
    EXPECT_NEAR(bolt->transform().position().x, -14.55f, 1e-4);
    EXPECT_NEAR(bolt->transform().position().y, -1.83f, 1e-4);
}

TEST_F(FireTest, EachTimerOfBothSpawnersFiresFromItsSpotInItsDirection) {
    struct Spot {
        float x, y;
        int dir;
    };
    struct Case {
        const char* type;
        std::vector<Spot> spots;
    };
    // Spots are listed in the order of the timers that feed them. Those at x = -14.55 go with
    // dirId 1 and those at 14.55 with dirId 0.
    const Case cases[] = {
        {"InitThreeOne", {{-14.55f, -1.83f, 1}, {14.55f, 4.07f, 0}, {-14.55f, 1.1f, 1}}},
        {"InitThreeTwo",
         {{-14.55f, 7.2f, 1}, {14.55f, 11.1f, 0}, {-14.55f, 12.86f, 1}, {14.55f, 13.86f, 0}, {14.55f, 22, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NewEngine();
        LoadWith(Json{{"type", c.type}, {"hFireTemplate", "templates/hazards/Hfire"}});
        auto& spawner = *static_cast<game::FireSpawner*>(At("thing")->GetComponentByType(c.type));
        // Both spawners share these five timer fields, but the first one uses only three, so the
        // loop below goes by the number of spots.
        float* timers[] = {&spawner.time, &spawner.timeTwo, &spawner.timeThree, &spawner.timeFour, &spawner.timeFive};
        const float counts[] = {spawner.countOne, spawner.countTwo, spawner.countThree, spawner.countFour,
                                spawner.countFive};
        // Each timer is put 0.1 s short of its own limit, so a single step of 0.25 s takes all of
        // them past it in the same frame, by 0.15 s.
        for (size_t i = 0; i < c.spots.size(); ++i) *timers[i] = counts[i] - 0.1f;
        Step(0.25f);
        std::vector<GameObject*> fires = Fires();
        // An exact count also catches a shot from a timer that the spawner should not have.
        ASSERT_EQ(fires.size(), c.spots.size());
        for (size_t i = 0; i < fires.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(fires[i]->transform().position().x, c.spots[i].x, 1e-4);
            EXPECT_NEAR(fires[i]->transform().position().y, c.spots[i].y, 1e-4);
            EXPECT_EQ(fires[i]->GetComponent<game::Hfire>()->dirId, c.spots[i].dir);
        }
        // The first spawner's third timer starts again at a whole 0, 1 or 2 seconds.
        if (c.spots.size() == 3) {
            // The restart value varies from run to run, so any of the three is accepted. Small
            // whole numbers are exact in a float and can be compared directly.
            EXPECT_TRUE(spawner.timeThree == 0 || spawner.timeThree == 1 || spawner.timeThree == 2)
                << spawner.timeThree;
        }
    }
}

TEST_F(FireTest, AResetListSetsTheSkullsBeat) {
    SetChapter(3);
    Json panel = sections::ChapterThreePanel();
    // Index 3 in Map's children is ResetObject, after the three maps. The skull is added to it
    // before loading, because the targets of a reset list are looked up at load time.
    Json& group = panel["children"][0]["children"][3];  // ResetObject
    group["children"].push_back(Node("Kulou", {}, {Json{{"type", "Kulou"}}}));
    group["components"] = Json::array({Json{
        {"type", "ResetObject"},
        {"OnResetHandler", Json::array({Json{{"target", "PlayingThree/Map/ResetObject/Kulou"},
                                             {"component", "Kulou"},
                                             {"method", "SetCountTime"},
                                             {"argument", 2.5}}})}}});
    gamekit::Scene s;
    s.Add(panel);
    Load(s);
    auto& skull = *At("PlayingThree/Map/ResetObject/Kulou")->GetComponent<game::Kulou>();
    // The beat before any reset; without this check, the 2.5 below could not be put down to the
    // list's argument.
    EXPECT_EQ(skull.count, 5);
    At("PlayingThree/Map/ResetObject")->GetComponentByType("ResetObject")->CallOperation("Reset");
    EXPECT_EQ(skull.count, 2.5f);
}

// The skull's timer also adds before it tests: 1.5 s plus two steps of 0.25 gives exactly 2, which
// is not yet above the beat, and the third step reaches 2.25 and drops the fire. The skull stands
// at (3, 4), so the fire is expected one unit lower, at (3, 3).
TEST_F(FireTest, TheSkullDropsAFireBelowItselfOnItsBeat) {
    LoadWith(Json{{"type", "Kulou"}, {"hyTemplate", "templates/hazards/Huoyan"}}, {3, 4, 0});
    auto& skull = *At("thing")->GetComponent<game::Kulou>();
    skull.SetCountTime(2);
    skull.timer = 1.5f;
    Step(0.25f, 2);  // exactly 2: not yet
    EXPECT_TRUE(At("PlayingThree/MapManager")->children().empty());
    Step(0.25f);
    ASSERT_EQ(At("PlayingThree/MapManager")->children().size(), 1u);
    GameObject* fire = At("PlayingThree/MapManager")->children()[0];
    EXPECT_EQ(fire->tag, "Huoyan");
    EXPECT_NEAR(fire->transform().position().x, 3, 1e-4);
    EXPECT_NEAR(fire->transform().position().y, 3, 1e-4);
    EXPECT_EQ(skull.timer, 0);
}

// ---------------------------------------------------------------- keys and the figure

TEST_F(SectionMachineryTest, AKeyPulsesBetweenItsBounds) {
    gamekit::Scene s;
    s.Add(gamekit::Trigger("yaoshi", "Untagged", {0, 0}, {1, 1}, 0, {Json{{"type", "KeyYaoshi"}}}));
    Load(s);
    // Both start outside the range of the pulse, so the first sample replaces each of them.
    float low = 10, high = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        Frames(1);
        const float scale = At("yaoshi")->transform().localScale().x;
        low = std::min(low, scale);
        high = std::max(high, scale);
    }
    // The tolerance leaves room for the pulse to pass or miss its bound by part of a frame's
    // change.
    EXPECT_NEAR(low, 0.8f, 0.01f);
    EXPECT_NEAR(high, 1.2f, 0.01f);
}

TEST_F(SectionMachineryTest, ATakenKeyHidesAndRemovesItsTileLayerWhenItHasOne) {
    struct Case {
        const char* what;
        bool withLayer;
        bool showTileMap;
        const char* toucher;
        bool keyTaken;
        bool layerRemoved;
    };
    // The layer goes only if all three hold: the key names one, showTileMap is true, and the one
    // touching it is the player. Despite its name, showTileMap = true is what makes the layer
    // disappear. The key itself hides for the player in each case.
    const Case cases[] = {
        {"the player takes a key with a layer", true, true, "Player", true, true},
        {"a key without a layer", false, true, "Player", true, false},
        {"a key that keeps its layer", true, false, "Player", true, false},
        {"something else touches it", true, true, "MonsterOne", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        Json key = {{"type", "KeyYaoshi"}, {"showTileMap", c.showTileMap}};
        // Without this member the key knows of no layer, although TilemapHide is still in the
        // scene and has to stay shown.
        if (c.withLayer) key["tileMap"] = "Level/TilemapHide";
        gamekit::Scene s;
        // Other is a bystander that shows that only the named layer is affected.
        s.Add(Node("Level", {Node("TilemapHide"), Node("Other"),
                             gamekit::Trigger("yaoshi", "Untagged", {0, 0}, {1, 1}, 0, {key})}));
        s.Add(gamekit::Body("toucher", c.toucher, {5, 0}));
        Load(s);
        // The body is loaded 5 units away and moved onto the key afterwards, so the contact begins
        // during the frames that follow and not while loading.
        At("toucher")->transform().SetPosition({0, 0, 0});
        Frames(2);
        EXPECT_EQ(!Shown("Level/yaoshi"), c.keyTaken);
        // A removed layer is switched off, not destroyed, so it can still be found by its path.
        EXPECT_EQ(!Shown("Level/TilemapHide"), c.layerRemoved);
        EXPECT_TRUE(Shown("Level/Other"));
    }
}

TEST_F(SectionMachineryTest, TheFiguresBubbleShowsWhileThePlayerStandsByHim) {
    gamekit::Scene s;
    s.Add({{"name", "figure"}, {"template", "templates/TalkingFigure"}, {"position", {0, 0, 0}}});
    s.Add(gamekit::Body("monster", "MonsterOne", {10, 0}));
    s.Add(gamekit::Player({20, 0}));
    Load(s);
    GameObject* bubble = At("figure/dialog");
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->activeSelf());
    // The monster stays at the figure until the end. The bubble therefore has to appear for the
    // player alone, and to vanish when the player leaves even though something else is still
    // standing there.
    At("monster")->transform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_FALSE(bubble->activeSelf()) << "only the player";
    E().FindWithTag("Player")->transform().SetPosition({0.5f, 0, 0});
    Frames(2);
    EXPECT_TRUE(bubble->activeSelf());
    auto* words = bubble->transform().Find("Bubble/Words")->GetComponent<engine::Text>();
    EXPECT_FALSE(words->text.empty());
    E().FindWithTag("Player")->transform().SetPosition({20, 0, 0});
    Frames(2);
    EXPECT_FALSE(bubble->activeSelf());
}

// ---------------------------------------------------------------- reset groups' event lists

TEST_F(SectionMachineryTest, AResetListNamingAMissingObjectOrOperationIsALoadErrorNamingSceneAndEntry) {
    struct Case {
        Json call;
        std::vector<std::string> parts;
    };
    // Three different mistakes: a path with no object, an operation the component does not have,
    // and an existing object without the named component. Each message must give the scene file
    // and the path of the reset group, besides the detail.
    const Case cases[] = {
        {{{"target", "PlayingTwo/Map/ResetObjectThree/brick9"}, {"component", "BrickProps"}, {"method", "ResetStatus"}},
         {"Chapter.json", "PlayingTwo/Map/ResetObjectThree", "no object at path \"PlayingTwo/Map/ResetObjectThree/brick9\""}},
        {{{"target", "PlayingTwo/MapManager"}, {"component", "MapManager"}, {"method", "ResetFour"}},
         {"Chapter.json", "PlayingTwo/Map/ResetObjectThree", "unknown operation \"MapManager.ResetFour\""}},
        {{{"target", "PlayingTwo/Map/ResetObjectThree/brick1"}, {"component", "MapManager"}, {"method", "ResetThree"}},
         {"Chapter.json", "PlayingTwo/Map/ResetObjectThree", "has no MapManager"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.dump());
        NewEngine();
        Json panel = sections::ChapterTwoPanel({Json{{"type", "MapManager"}}});
        // Index 1 in Map's children is ResetObjectThree, the path that the messages have to
        // contain.
        Json& group = panel["children"][0]["children"][1];
        // A valid entry comes first, so the loader has to check beyond the start of the list to
        // find the bad one.
        group["components"] = Json::array(
            {Json{{"type", "ResetObject"},
                  {"OnResetHandler",
                   Json::array({Json{{"target", "PlayingTwo/MapManager"}, {"component", "MapManager"}, {"method", "ResetThree"}},
                                c.call})}}});
        // Stays empty if loading throws nothing, which the assertion below reports as a scene that
        // wrongly loaded.
        std::string message;
        try {
            // The last argument names the source of the scene; it is where the file name in the
            // message comes from.
            E().LoadSceneFromJson(Json{{"objects", Json::array({panel})}}, "Chapter", "Chapter.json");
        } catch (const engine::ContentError& e) {
            message = e.what();
        }
        ASSERT_FALSE(message.empty()) << "loaded";
        for (const std::string& part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

TEST_F(SectionMachineryTest, AResetListCallsOperationsOfAnyObjectOfItsSectionInOrder) {
    // The map manager hides the section's pieces and re-arms the cannon; a brick put back after
    // it by its own reset stays out only because it comes later in the list.
    SetChapter(2);
    // pIndex starts at 0, as it stands after a shot, so finding 1 at the end proves that
    // ResetThree ran through the list.
    Json panel = sections::ChapterTwoPanel({Json{{"type", "MapManager"}, {"pIndex", 0}}});
    Json& group = panel["children"][0]["children"][1];
    // Both targets lie outside the group that owns the list, one being the map manager and the
    // other a tile piece under Grid.
    group["components"] = Json::array({Json{
        {"type", "ResetObject"},
        {"OnResetHandler",
         Json::array({Json{{"target", "PlayingTwo/MapManager"}, {"component", "MapManager"}, {"method", "ResetThree"}},
                      Json{{"target", "PlayingTwo/Grid/TilemapTwo"}, {"component", "MapGone"}, {"method", "ResetStatus"}}})}}});
    gamekit::Scene s;
    s.Add(panel);
    Load(s);
    // Each piece is put into the state opposite to the one expected, so both operations have to
    // run: one hides the brick, the other brings the tile piece back.
    At("PlayingTwo/Map/ResetObjectThree/brick2")->SetActive(true);
    At("PlayingTwo/Grid/TilemapTwo")->SetActive(false);
    At("PlayingTwo/Map/ResetObjectThree")->GetComponentByType("ResetObject")->CallOperation("Reset");
    EXPECT_FALSE(Shown("PlayingTwo/Map/ResetObjectThree/brick2"));
    EXPECT_EQ(At("PlayingTwo/MapManager")->GetComponent<game::MapManager>()->pIndex, 1);
    EXPECT_TRUE(Shown("PlayingTwo/Grid/TilemapTwo"));
}

}  // namespace
