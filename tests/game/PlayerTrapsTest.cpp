// The traps the player's own contacts spring: the trap zones by their x, the height condition,
// the once-per-life zones and their re-arming, the scripted cannonball, the grass bee and the
// knife trigger; a zone whose target is missing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/Media.h"
#include "game/ScenePath.h"
#include "game/hazards/Knife.h"
#include "game/hazards/MapGone.h"
#include "game/hazards/Paodanone.h"
#include "game/player/PlayerOne.h"
#include "tests/game/SectionFixtures.h"

namespace {

using engine::GameObject;
using engine::Json;
using engine::Vec2;
using sections::ChapterOnePanel;
using sections::ChapterTwoPanel;

// Every object a zone can show.
const char* const kTargets[] = {
    "PlayingOne/Map/ResetObjectTwo/brickOne",   "PlayingTwo/Map/ResetObject/spriteone",
    "PlayingTwo/Map/ResetObjectThree/brick1",   "PlayingTwo/Map/ResetObjectThree/brickone",
    "PlayingTwo/Map/ResetObjectThree/brick2",   "PlayingTwo/Map/ResetObjectThree/brick3",
    "PlayingTwo/Map/ResetObjectThree/Jingji2",  "PlayingOne/Map/ResetObjectTwo/beeeight",
};

// Places trap zones at chosen x positions, moves the player's body into them and reads back what
// appeared or started moving, so the contacts come from the physics and not from direct calls.
// LoadSections builds the scene with the player at the origin, away from the zones; a test that
// needs a checkpoint writes it before that call. Results are read as the list of active targets,
// the cannonballs under the map manager, or a flag on the piece concerned. Tests of the
// once-per-life rule enter a zone, leave and enter again, then call ResetPlayer and enter once
// more.
class PlayerTrapsTest : public gamekit::GameKit {
protected:
    // Both panels, the player far from everything, and `extra` entries (zones, knives).
    void LoadSections(std::vector<Json> extra, bool withChapterOne = true) {
        SetChapter(2);
        gamekit::Scene s;
        if (withChapterOne) s.Add(ChapterOnePanel());
        s.Add(ChapterTwoPanel());
        s.Add(gamekit::Player({0, 0}, {Json{{"type", "PlayerOne"}, {"paodan", "templates/Cannonball"}}}));
        for (Json& e : extra) s.Add(std::move(e));
        Load(s);
    }
    GameObject* PlayerObject() { return E().FindWithTag("Player"); }
    game::PlayerOne& Player() { return *PlayerObject()->GetComponent<game::PlayerOne>(); }
    // Moves the player's body there and lets the physics report what it now touches.
    void MoveTo(Vec2 at) {
        PlayerObject()->transform().SetPosition({at.x, at.y, 0});
        Frames(2);
    }
    // Steps out to the origin and back in.
    void Reenter(Vec2 at) {
        // An enter event needs a new overlap, so moving straight to the same spot would report
        // nothing; the stop at the origin ends the old contact first.
        MoveTo({0, 0});
        MoveTo(at);
    }
    std::vector<std::string> ActiveTargets() {
        std::vector<std::string> out;
        // A path that is not in the scene is skipped instead of failing, which lets the list be
        // used when chapter one's panel is left out.
        for (const char* p : kTargets)
            if (GameObject* o = E().FindByPath(p); o && o->activeSelf()) out.push_back(p);
        return out;
    }
    std::vector<GameObject*> Balls() {
        std::vector<GameObject*> out;
        // The container is dereferenced unchecked, so chapter two's panel must be loaded. A ball
        // created anywhere else in the scene would not be counted.
        for (GameObject* c : E().FindByPath("PlayingTwo/MapManager")->children())
            if (!c->destroyed() && c->GetComponent<game::Paodanone>()) out.push_back(c);
        return out;
    }
};

// A tall zone: it covers the player standing at its x whether it lies above or below.
Json Zone(float x, float y, const std::string& name = "zone") {
    // The 4 of height is far more than the one-unit offsets used in the table, so a zone placed
    // above or below still touches the player and only the height condition can refuse it.
    return gamekit::Trigger(name, "EmptyArea", {x, y}, {0.4f, 4});
}

struct ZoneCase {
    const char* what;
    float x;
    float zoneAbove;        // the zone's y minus the player's
    const char* revealed;   // the target shown, or nullptr
};

TEST_F(PlayerTrapsTest, EachZoneShowsItsTargetInsideItsOpenWindowOnly) {
    // The windows are open at both ends: 67 shows the brick, while 66 and 68 show nothing. Where
    // height counts, the zone must lie strictly above the player, so for brick2 an offset of 1
    // works but 0 and -1 do not. The row at 85 uses offset 1, so that its refusal is due to x
    // alone.
    const ZoneCase cases[] = {
        {"brick zone of chapter one", 67, 0, "PlayingOne/Map/ResetObjectTwo/brickOne"},
        {"x exactly 66", 66, 0, nullptr},
        {"x exactly 68", 68, 0, nullptr},
        {"brick1 needs no height", 81.5f, -1, "PlayingTwo/Map/ResetObjectThree/brick1"},
        {"brickone from below", 82.5f, 1, "PlayingTwo/Map/ResetObjectThree/brickone"},
        {"brick2 from below", 84.5f, 1, "PlayingTwo/Map/ResetObjectThree/brick2"},
        {"brick2 with the zone lower than the player", 84.5f, -1, nullptr},
        {"brick2 with the zone level with the player", 84.5f, 0, nullptr},
        {"brick3 from below", 86.5f, 1, "PlayingTwo/Map/ResetObjectThree/brick3"},
        {"thorns", 112.5f, 0, "PlayingTwo/Map/ResetObjectThree/Jingji2"},
        {"x exactly 85", 85, 1, nullptr},
        {"a zone of no window", 95, 0, nullptr},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        LoadSections({Zone(c.x, c.zoneAbove)});
        MoveTo({c.x, 0});
        const std::vector<std::string> expected =
            c.revealed ? std::vector<std::string>{c.revealed} : std::vector<std::string>{};
        // Comparing the whole list also catches a zone that shows its own target and another one
        // with it.
        EXPECT_EQ(ActiveTargets(), expected);
    }
}

TEST_F(PlayerTrapsTest, TheMonsterZoneFiresOncePerLifeAndAgainAfterARespawn) {
    // The checkpoint at the origin lies outside the zone, so after the respawn the last MoveTo is
    // a fresh entry.
    WriteCheckpoint(2, "NodeOne", {0, 0, 0});
    LoadSections({Zone(4.5f, 0)});
    GameObject* monster = E().FindByPath("PlayingTwo/Map/ResetObject/spriteone");
    MoveTo({4.5f, 0});
    EXPECT_TRUE(monster->activeSelf());
    EXPECT_TRUE(Player().activeFlag);

    // With the monster hidden by hand, a second firing in the same life would show as it becoming
    // active again.
    monster->SetActive(false);  // spent by the player
    Reenter({4.5f, 0});
    EXPECT_FALSE(monster->activeSelf()) << "a second entry in the same life";

    Player().ResetPlayer("LevelTwo.json");
    EXPECT_FALSE(Player().activeFlag);
    // This frame lets the physics see the player away from the zone before the next entry.
    Frames(1);
    MoveTo({4.5f, 0});
    EXPECT_TRUE(monster->activeSelf()) << "a new life";
}

TEST_F(PlayerTrapsTest, TheCannonballRisesOncePerLifeFromItsSpotIntoTheContainer) {
    WriteCheckpoint(2, "NodeThree", {0, 0, 0});
    LoadSections({Zone(87.5f, 0)});
    MoveTo({87.5f, 0});
    std::vector<GameObject*> balls = Balls();
    ASSERT_EQ(balls.size(), 1u);
    GameObject* ball = balls[0];
    auto* shell = ball->GetComponent<game::Paodanone>();
    EXPECT_EQ(ball->parent(), E().FindByPath("PlayingTwo/MapManager"));
    EXPECT_FLOAT_EQ(shell->speed, 5);
    EXPECT_EQ(shell->direction().x, 0);
    EXPECT_EQ(shell->direction().y, 1);
    EXPECT_EQ(ball->GetComponent<engine::SpriteRenderer>()->sortingOrder, 0);
    // Made at (87.44, -2.64); since then it has only risen, by at most two frames of flight.
    const engine::Vec3 at = ball->transform().position();
    EXPECT_NEAR(at.x, 87.44f, 1e-4);
    EXPECT_GE(at.y, -2.64f - 1e-4f);
    // Two frames at speed 5 are 2 * 5 / 60, about 0.167, so the ball may be no higher than about
    // -2.473; the small extra term absorbs rounding.
    EXPECT_LE(at.y, -2.64f + 2 * 5 * kDt + 1e-4f);
    // The index is 0 once the shot is spent and 1 after ResetPlayer, which is what arms the zone
    // again.
    EXPECT_EQ(Player().paodanIndex, 0);

    Reenter({87.5f, 0});
    EXPECT_EQ(Balls().size(), 1u) << "once per life";

    Player().ResetPlayer("LevelTwo.json");
    EXPECT_EQ(Player().paodanIndex, 1);
    Frames(1);
    MoveTo({87.5f, 0});
    // The first ball is still in the container, so the count of 2 is the old ball plus one new
    // one.
    EXPECT_EQ(Balls().size(), 2u) << "armed again by the respawn";
}

// The normal way into chapter two: the player comes from chapter one, started before chapter
// two's panel existed. The ball still goes into the container, where a reset clears it.
TEST_F(PlayerTrapsTest, TheCannonballOfAPlayerCarriedInFromChapterOneGoesIntoTheContainer) {
    WriteCheckpoint(2, "NodeThree", {0, 0, 0});
    SetChapter(1);
    gamekit::Scene one;
    one.Add(gamekit::Player({0, 0}, {Json{{"type", "PlayerOne"}, {"paodan", "templates/Cannonball"}}}));
    Load(one, "SceneOne");
    Frames(2);
    SetChapter(2);
    gamekit::Scene two;
    two.Add(ChapterTwoPanel()).Add(Zone(87.5f, 0));
    Load(two, "SceneTwo");
    MoveTo({87.5f, 0});
    const std::vector<GameObject*> balls = Balls();
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0]->parent(), E().FindByPath("PlayingTwo/MapManager"));
}

TEST_F(PlayerTrapsTest, TheSinkingZoneStartsTheMapPiece) {
    LoadSections({Zone(90.5f, 0)});
    auto* piece = E().FindByPath("PlayingTwo/Grid/TilemapTwo")->GetComponent<game::MapGone>();
    EXPECT_FALSE(piece->canMove);
    MoveTo({90.5f, 0});
    EXPECT_TRUE(piece->canMove);
}

TEST_F(PlayerTrapsTest, OnlyTheGrassInsideItsWindowReleasesTheBee) {
    struct GrassCase {
        const char* name;
        float x;
        bool released;
    };
    // The window runs from 88 to 89 with both ends excluded. The last row stands at the same x as
    // the first and differs in name, so the place alone does not release the bee.
    const GrassCase cases[] = {{"grass", 88.5f, true}, {"grass", 89, false}, {"grass", 88, false},
                               {"thorns", 88.5f, false}};
    for (const GrassCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x));
        NewEngine();
        LoadSections({gamekit::Trigger(c.name, "Jingji", {c.x, 0}, {0.4f, 2})});
        MoveTo({c.x, 0});
        EXPECT_EQ(E().FindByPath("PlayingOne/Map/ResetObjectTwo/beeeight")->activeSelf(), c.released);
    }
}

TEST_F(PlayerTrapsTest, TheKnifeTriggerStartsTheKnifeItHangsUnder) {
    Json knife = sections::Node("knife", {gamekit::Trigger("trigger", "Knife", {0, -5}, {0.4f, 2})},
                                {Json{{"type", "Knife"}}}, true, {30, 5, 0});
    Json bare = sections::Node("post", {gamekit::Trigger("trigger", "Knife", {0, -5}, {0.4f, 2})}, {}, true,
                               {40, 5, 0});
    LoadSections({knife, bare});
    auto* k = E().FindByPath("knife")->GetComponent<game::Knife>();
    EXPECT_FALSE(k->canMove);
    MoveTo({40, 0});  // a trigger under something that is no knife: nothing to start
    EXPECT_FALSE(k->canMove);
    MoveTo({30, 0});
    EXPECT_TRUE(k->shaking());
}

TEST_F(PlayerTrapsTest, AZoneWhoseTargetIsMissingLogsThePathOnceAndDoesNothingElse) {
    LoadSections({Zone(67, 0)}, /*withChapterOne=*/false);
    // The capture starts after the load, so it holds just the messages from the three entries that
    // follow.
    engine::LogCapture log;
    MoveTo({67, 0});
    Reenter({67, 0});
    Reenter({67, 0});
    const std::string line = game::ScenePath::MissingText("PlayingOne/Map/ResetObjectTwo/brickOne");
    // Three entries give one line: a missing path is reported the first time and then kept quiet.
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), line), 1);
    EXPECT_TRUE(ActiveTargets().empty());
}

}  // namespace
