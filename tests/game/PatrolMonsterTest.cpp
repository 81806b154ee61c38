// The walking monsters: bounds, turns, the player's touch, the exit below -8, world gravity and
// ResetState by chapter, each family member through its own row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/flow/ResetObject.h"
#include "game/hazards/Doghut.h"
#include "game/hazards/Monone.h"
#include "game/hazards/Snake.h"
#include "game/hazards/SpriteOne.h"
#include "game/hazards/Zhu.h"
#include "tests/support/GameKit.h"

namespace {

using gamekit::Json;
using gamekit::Vec2;

// A static floor on the Ground layer, 40 wide, its top at y = 0.
Json Floor() {
    // The box is 1 high and centred at -0.5, which puts its top at 0, and it reaches from x = -20
    // to 20. The layer matters as much as the shape, because the probing monsters look for
    // "Ground".
    return {{"name", "Floor"},
            {"layer", "Ground"},
            {"position", {0, -0.5, 0}},
            {"components", Json::array({Json{{"type", "BoxCollider2D"}, {"size", {40, 1}}}})}};
}
// A monster of `type` standing on the floor at x, with `fields` for its component.
Json Monster(const std::string& type, const std::string& name, float x, Json fields = Json::object(),
             float y = 0.41f) {
    Json c = {{"type", type}};
    // The monsters that probe for ground look at the Ground layer.
    if (type == "Snake" || type == "SpriteOne") c["ground"] = Json::array({"Ground"});
    // Merged last, so a test's fields win over the defaults above. The check lets callers pass {},
    // which may arrive as a null value instead of an empty object; there is nothing to merge then.
    if (fields.is_object()) c.update(fields);
    gamekit::BodyOptions o;
    o.layer = "Monster";
    // Gravity acts on the monsters, so one placed in the air falls during the frames a test runs.
    o.gravityScale = 1;
    Json e = gamekit::Body(name, "MonsterOne", {x, y}, {c}, o);
    // Relies on Body() putting the collider second in its component list. With a height of 0.8 the
    // default y of 0.41 leaves the underside at 0.01, just clear of the floor.
    e["components"][1]["size"] = {0.8, 0.8};
    return e;
}
// Only the x of a marker ends up in a bound; its height has no part in it.
Json Marker(const std::string& name, float x) { return {{"name", name}, {"position", {x, 0.4, 0}}}; }

class PatrolMonsterTest : public gamekit::GameKit {
protected:
    // Builds the scene without running a frame, so a test can set fields before the first update.
    void Build(const gamekit::Scene& s) {
        // Objects exist after this, and the effects of their creation can be checked, but no
        // update has moved them yet.
        E().LoadSceneFromJson(Json{{"objects", s.objects}}, "Fixture", "Fixture.json");
    }
    template <class T>
    T* Get(const std::string& name) {
        // A missing object is reported here and comes back as null, since ASSERT cannot be used in
        // a function that returns a value. Tests that go on to use the pointer should assert it
        // first.
        engine::GameObject* o = E().FindByPath(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Facing is kept in the sign of the x scale. Which sign means right differs between the
    // monster types.
    float ScaleX(const engine::Behaviour* b) const { return b->transform().localScale().x; }
};

// ---------------------------------------------------------------- bounds

TEST_F(PatrolMonsterTest, ASnakeOutsideItsBoundsTurnsInThatFrameUnlessABoundIsZero) {
    struct Case {
        float leftX, rightX, x;
        int dir, expected;
        const char* what;
    };
    // Each snake stands 0.01 to one side of a bound, so the outcome is settled in the first frame.
    // At 5.01 with bounds -2 and 5 direction 1 becomes 0; with leftX 0 the same place changes
    // nothing, because a zero on either side switches both bounds off.
    const Case cases[] = {
        {-2, 5, 5.01f, 1, 0, "past the right bound: turns left"},
        {-2, 5, 4.99f, 1, 1, "inside: keeps walking right"},
        {0, 5, 5.01f, 1, 1, "leftX 0: no bounds"},
        {-2, 5, -2.01f, 0, 1, "past the left bound: turns right"},
        {-2, 0, -2.01f, 0, 0, "rightX 0: no bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        gamekit::Scene s;
        s.Add(Floor()).Add(Monster("Snake", "snake", c.x, {}));
        Build(s);
        auto* snake = Get<game::Snake>("snake");
        ASSERT_NE(snake, nullptr);
        // Written by hand between creation and the first frame, in place of the markers that would
        // otherwise supply the bounds.
        snake->leftX = c.leftX;
        snake->rightX = c.rightX;
        snake->InitDir(c.dir);
        Frames(1);
        EXPECT_EQ(snake->dirId, c.expected);
        // The direction vector and the facing have to change together with dirId; a snake with
        // only one of them updated would slide backwards.
        EXPECT_FLOAT_EQ(snake->dirVector.x, c.expected == 1 ? 1.f : -1.f);
        // The snake's facing: -1 walking right, +1 walking left.
        EXPECT_FLOAT_EQ(ScaleX(snake), c.expected == 1 ? -1.f : 1.f);
    }
}

TEST_F(PatrolMonsterTest, MarkersBecomeTheBoundsAtStartAndAreRemoved) {
    gamekit::Scene s;
    s.Add(Floor())
        .Add(Marker("a", -2))
        .Add(Marker("b", 5))
        .Add(Monster("Monone", "monone", 0, {{"areaA", "a"}, {"areaB", "b"}}))
        .Add(Marker("c", -3))
        .Add(Marker("d", 3))
        .Add(Monster("Doghut", "dog", 0, {{"areaA", "c"}, {"areaB", "d"}, {"grivityFlag", true}}))
        .Add(Monster("Zhu", "zhu", 8, {{"areaA", "missing"}}));
    // The marker called "missing" does exist in this scene. What the pig lacks is its second
    // marker, as it names no areaB.
    gamekit::Scene withMissing = s;
    withMissing.objects.push_back(Marker("missing", 2));
    Load(withMissing);
    auto* monone = Get<game::Monone>("monone");
    EXPECT_FLOAT_EQ(monone->leftX, -2);
    EXPECT_FLOAT_EQ(monone->rightX, 5);
    // A flagged dog takes them the other way round.
    auto* dog = Get<game::Doghut>("dog");
    // The markers stand at -3 and 3, and the flag swaps them: areaA fills rightX and areaB fills
    // leftX.
    EXPECT_FLOAT_EQ(dog->leftX, 3);
    EXPECT_FLOAT_EQ(dog->rightX, -3);
    // One marker only: no bounds, and the marker stays.
    auto* zhu = Get<game::Zhu>("zhu");
    EXPECT_EQ(zhu->leftX, 0);
    EXPECT_EQ(zhu->rightX, 0);
    // One marker of each complete pair is looked up: "a" from the beetle's and "d" from the dog's.
    // Both are gone once their positions have been taken over.
    EXPECT_EQ(E().FindByPath("a"), nullptr);
    EXPECT_EQ(E().FindByPath("d"), nullptr);
    EXPECT_NE(E().FindByPath("missing"), nullptr);
}

TEST_F(PatrolMonsterTest, AMononeWalkingRightTurnsBackAtItsRightBound) {
    gamekit::Scene s;
    s.Add(Floor()).Add(Marker("a", -2)).Add(Marker("b", 2)).Add(Monster("Monone", "monone", 0, {{"areaA", "a"}, {"areaB", "b"}}));
    Load(s);
    auto* monone = Get<game::Monone>("monone");
    // Starts far left of the walk, so the first frame already replaces it.
    float maxX = -100;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        maxX = std::max(maxX, monone->transform().position().x);
    }
    // The turn happens only once the position is past the bound, so a small overshoot beyond 2 is
    // expected. A maximum of exactly 2 would mean that the walk was clamped or never got there.
    EXPECT_GT(maxX, 2.f);
    EXPECT_LT(maxX, 2.2f) << "it turns on the first frame past the bound";
    // After 120 frames it is back inside, so it did walk away from the bound after turning.
    EXPECT_LT(monone->transform().position().x, 2.f);
}

// Walking needs ground under the probe: a snake probes from itself, a slime from its marker.
TEST_F(PatrolMonsterTest, WithoutGroundUnderItsProbeAMonsterOnlyGetsNudged) {
    struct Case {
        const char* type;
        float y;           // the body's height: 0.41 stands on the floor, 6 is in the air
        const char* probe;  // SpriteOne's checkGround
        bool walks;
        const char* what;
    };
    // Height 6 is far above the floor's top at 0, and "Sky" hangs at y = 20. The slime in the
    // fourth case stands on the floor and still does not walk, so it is the marker's place that
    // counts and not the body's.
    const Case cases[] = {
        {"Snake", 0.41f, nullptr, true, "snake on the floor"},
        {"Snake", 6, nullptr, false, "snake in the air"},
        {"SpriteOne", 0.41f, "m/Foot", true, "slime with its marker at its feet"},
        {"SpriteOne", 0.41f, "Sky", false, "slime whose marker is over nothing"},
        {"Zhu", 6, nullptr, true, "a pig never looks for ground"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        Json fields = Json::object();
        // Set only for the cases that name a probe, so the snake and the pig are built without the
        // field.
        if (c.probe) fields["checkGround"] = c.probe;
        Json m = Monster(c.type, "m", 0, fields, c.y);
        // The child sits 0.35 below the body's centre, at 0.41 - 0.35 = 0.06, just above the
        // floor. It is added for every type, but only the slime's third case names it.
        m["children"] = Json::array({Json{{"name", "Foot"}, {"position", {0, -0.35, 0}}}});
        gamekit::Scene s;
        s.Add(Floor()).Add(Json{{"name", "Sky"}, {"position", {0, 20, 0}}}).Add(m);
        Load(s);
        // Fetched through the common base class, so one loop can drive all the types.
        auto* monster = E().FindByPath("m")->GetComponent<game::PatrolMonster>();
        const float x0 = monster->transform().position().x;
        Frames(30);
        // The distance counts here, whichever way the monster went.
        const float moved = std::abs(monster->transform().position().x - x0);
        // Half a second: a walk covers more than 0.7, the nudges (at most 1 unit a second) less than 0.5.
        if (c.walks)
            EXPECT_GT(moved, 0.7f);
        else
            EXPECT_LT(moved, 0.5f);
    }
}

// ---------------------------------------------------------------- contacts

TEST_F(PatrolMonsterTest, ContactsTurnOrSpendByTheRowsWayOfMeetingThings) {
    enum class Via { Collision, Trigger };
    struct Case {
        const char* type;
        Via via;
        const char* tag;
        bool turns;
    };
    // Snake, Zhu and SpriteOne turn on solid contacts, Monone and Doghut on triggers. The "wall"
    // rows that go through the other hook show that the same tag does nothing there, so a type
    // that listened to both would fail.
    const Case cases[] = {
        {"Snake", Via::Collision, "wall", true},          {"Snake", Via::Collision, "MonsterOne", true},
        {"Snake", Via::Collision, "MonsterTwoSnake", true}, {"Snake", Via::Trigger, "wall", false},
        {"Zhu", Via::Collision, "wall", true},            {"SpriteOne", Via::Collision, "MonsterOne", true},
        {"Zhu", Via::Collision, "Huoyan", false},         {"Zhu", Via::Collision, "Untagged", false},
        {"Monone", Via::Trigger, "wall", true},           {"Monone", Via::Trigger, "MonsterTwoSnake", true},
        {"Monone", Via::Collision, "wall", false},        {"Doghut", Via::Trigger, "MonsterOne", true},
        {"Doghut", Via::Collision, "wall", false},  // the dog's solid contacts only notice the player
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.via == Via::Trigger ? " trigger " : " collision ") + c.tag);
        NewEngine();
        gamekit::Scene s;
        // The monster is at height 5 and the other object at (10, 10), well apart, so the physics
        // adds no contact to the ones delivered by hand.
        s.Add(Floor()).Add(Monster(c.type, "m", 0, {}, 5)).Add(gamekit::Trigger("other", c.tag, {10, 10}));
        Load(s);
        auto* m = E().FindByPath("m")->GetComponent<game::PatrolMonster>();
        // Gives every type the same known start, so that a turn reads 1, 0, 1 over the two
        // contacts.
        m->InitDir(1);
        engine::GameObject* other = E().FindByPath("other");
        // One contact could not tell a turn from a switch to a fixed direction; the second must
        // bring the first direction back.
        for (int hit = 0; hit < 2; ++hit) {
            const int before = m->dirId;
            if (c.via == Via::Collision) {
                engine::Collision2D col;
                // Only the object is filled in, so the hook has to decide by its tag without
                // contact points or normals.
                col.gameObject = other;
                m->OnCollisionEnter2D(col);
            } else {
                m->OnTriggerEnter2D(other->GetComponent<engine::Collider2D>());
            }
            // A second contact turns it back.
            EXPECT_EQ(m->dirId, c.turns ? 1 - before : before) << "contact " << hit;
        }
        // Meeting an obstacle or another monster never uses the monster up, whether it turned or
        // not.
        EXPECT_TRUE(m->gameObject()->activeSelf());
    }
}

TEST_F(PatrolMonsterTest, AZhuTurnsAtARealWallAndAgainAtTheNext) {
    // A wall 1 wide at x = 3 has its inner face at 2.5, so a monster 0.8 wide touches it at about
    // x = 2.1. Centred at y = 1 and 2 high, it stands on the floor and blocks the whole body.
    auto wall = [](const char* name, float x) {
        return Json{{"name", name},
                    {"tag", "wall"},
                    {"position", {x, 1, 0}},
                    {"components", Json::array({Json{{"type", "BoxCollider2D"}, {"size", {1, 2}}}})}};
    };
    gamekit::Scene s;
    s.Add(Floor()).Add(wall("east", 3)).Add(wall("west", -3)).Add(Monster("Zhu", "zhu", 0));
    Load(s);
    auto* zhu = Get<game::Zhu>("zhu");
    // No InitDir here: the pig walks right as created, so it reaches the east wall first.
    ASSERT_EQ(zhu->dirId, 1);
    int turns = 0, last = zhu->dirId;
    std::vector<int> seen;
    // Stops at the second turn. The limit of 150 frames keeps a pig that never turns from hanging
    // the test.
    for (int i = 0; i < 150 && turns < 2; ++i) {
        Frames(1);
        if (zhu->dirId != last) {
            seen.push_back(zhu->dirId);
            last = zhu->dirId;
            ++turns;
        }
    }
    // Left at the east wall, then right at the west wall. A contact that turned the pig twice
    // would put extra entries here.
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(ScaleX(zhu), 1.f) << "Zhu faces +1 walking right";
}

TEST_F(PatrolMonsterTest, APlayersTouchSpendsASnakeAtOnceAndAMononeAfterFourTenths) {
    // The game's own content: the monster death effect template.
    struct Case {
        const char* type;
        float delay;
    };
    for (const Case& c : {Case{"Snake", 0}, Case{"SpriteOne", 0}, Case{"Zhu", 0}, Case{"Doghut", 0.1f}, Case{"Monone", 0.4f}}) {
        SCOPED_TRACE(c.type);
        NewEngine();
        gamekit::Scene s;
        s.Add(Floor())
            .Add(Monster(c.type, "m", 2, {{"deathTemplate", "templates/MonsterDeathEffect"}}))
            .Add(gamekit::Player({-5, 3}));
        Load(s);
        auto* m = E().FindByPath("m")->GetComponent<game::PatrolMonster>();
        engine::GameObject* player = E().FindByPath("Player");
        // Taken before the hook is called, so the delay is measured from the touch itself.
        const double touched = E().time().time;
        // The beetle meets the player only through its trigger; the dog also through solid contacts.
        if (std::string(c.type) == "Monone") {
            m->OnTriggerEnter2D(player->GetComponent<engine::Collider2D>());
        } else {
            engine::Collision2D col;
            col.gameObject = player;
            m->OnCollisionEnter2D(col);
        }
        engine::Vec2 at = m->rb->position();
        // `at` is refreshed before every frame and so ends up as the place where the monster was
        // last seen, which is where the effect is expected. When the touch spends the monster at
        // once, the loop is skipped and the value read above stands. A monster that is never spent
        // ends the loop after one second.
        while (m->gameObject()->activeSelf() && E().time().time < touched + 1) {
            at = m->rb->position();
            Frames(1);
        }
        EXPECT_FALSE(m->gameObject()->activeSelf());
        // Spent on the first frame at or after the delay; it was there until then.
        const double spentAt = c.delay == 0 ? touched : E().time().time;
        // For the beetle the time must lie between 0.4 seconds and 0.4 plus one frame, because a
        // delay can only run out on a frame. The 1e-4 allows for rounding in the summed frame
        // times.
        EXPECT_GE(spentAt - touched, c.delay - 1e-4);
        EXPECT_LT(spentAt - touched, c.delay + gamekit::GameKit::kDt + 1e-4);
        engine::GameObject* effect = E().FindByName("MonsterDeathEffect");
        ASSERT_NE(effect, nullptr);
        // The tolerance leaves room for a small step between the last reading and the moment the
        // effect was made.
        EXPECT_NEAR(effect->transform().position().x, at.x, 0.05f);
        EXPECT_NEAR(effect->transform().position().y, at.y, 0.05f);
        EXPECT_EQ(effect->transform().position().z, 0.f);
    }
}

TEST_F(PatrolMonsterTest, MononeAndDoghutPutAFallingDropOutTheOthersLeaveIt) {
    for (const char* type : {"Monone", "Doghut", "Snake", "Zhu"}) {
        SCOPED_TRACE(type);
        NewEngine();
        gamekit::Scene s;
        s.Add(Floor())
            .Add(Monster(type, "m", 2, {}, 5))
            .Add(gamekit::Trigger("drop", "Huoyan", {8, 8}, {0.5f, 0.5f}, 0, {Json{{"type", "Huoyan"}}}));
        Load(s);
        auto* m = E().FindByPath("m")->GetComponent<game::PatrolMonster>();
        engine::GameObject* drop = E().FindByPath("drop");
        const bool putsOut = std::string(type) == "Monone" || std::string(type) == "Doghut";
        // Both hooks are called for every type, so the outcome depends on the type and not on the
        // kind of contact. The second call may receive a drop that the first one has already put
        // out.
        m->OnTriggerEnter2D(drop->GetComponent<engine::Collider2D>());
        engine::Collision2D col;
        col.gameObject = drop;
        m->OnCollisionEnter2D(col);
        // Read with no frame in between, so the drop has to count as gone as soon as the hooks
        // return.
        EXPECT_EQ(!drop->alive(), putsOut);
    }
}

// ---------------------------------------------------------------- the world

TEST_F(PatrolMonsterTest, BelowMinusEightAMonsterIsDeactivated) {
    for (const char* type : {"Snake", "Monone"}) {
        SCOPED_TRACE(type);
        NewEngine();
        gamekit::Scene s;
        // One on each side of the limit. There is no floor, so both also fall; the upper one
        // starts 0.1 above -8 and must still be above it after the single frame.
        s.Add(Monster(type, "low", 0, {}, -8.01f)).Add(Monster(type, "high", 4, {}, -7.9f));
        Build(s);
        engine::GameObject* low = E().FindByPath("low");
        engine::GameObject* high = E().FindByPath("high");
        ASSERT_TRUE(low && high);
        Frames(1);
        EXPECT_FALSE(low->activeSelf());
        EXPECT_TRUE(high->activeSelf());
    }
}

TEST_F(PatrolMonsterTest, GravityFlaggedMonstersSetTheWorldGravityAndTheLastCreatedDecides) {
    struct Case {
        std::vector<std::pair<const char*, bool>> monsters;  // type, grivityFlag, in creation order
        engine::Vec2 gravity;
        int lastDir;
    };
    // A flagged monster sets gravity to (0, 10) and starts walking left, an unflagged one sets (0,
    // -10) and starts right. In the third case the dog first turns the world over, and the pig
    // created after it turns it back.
    const Case cases[] = {
        {{{"Doghut", true}}, {0, 10}, 0},
        {{{"Zhu", false}}, {0, -10}, 1},
        {{{"Doghut", true}, {"Zhu", false}}, {0, -10}, 1},
        {{{"Zhu", false}, {"Zhu", true}}, {0, 10}, 0},
    };
    for (const Case& c : cases) {
        NewEngine();
        gamekit::Scene s;
        int i = 0;
        for (auto [type, flag] : c.monsters) {
            // Placed 3 apart and created in list order, which is the order that decides the
            // outcome.
            s.Add(Monster(type, "m" + std::to_string(i), 3.f * i, {{"grivityFlag", flag}}, 5));
            ++i;
        }
        // No frame is run, so gravity and direction must both be set while the monsters are
        // created.
        Build(s);
        const engine::Vec2 g = E().physics().gravity();
        EXPECT_FLOAT_EQ(g.x, c.gravity.x);
        EXPECT_FLOAT_EQ(g.y, c.gravity.y);
        auto* last = E().FindByPath("m" + std::to_string(i - 1))->GetComponent<game::PatrolMonster>();
        EXPECT_EQ(last->dirId, c.lastDir);
        EXPECT_FLOAT_EQ(last->transform().localScale().x, 1.f) << "no facing is set at creation";
    }
    // A monster outside the gravity rows leaves the project's gravity alone.
    NewEngine();
    // Read from a fresh engine, as the last case above left its own world pointing up.
    const engine::Vec2 before = E().physics().gravity();
    gamekit::Scene s;
    s.Add(Monster("Monone", "m", 0, {}, 5));
    Build(s);
    EXPECT_FLOAT_EQ(E().physics().gravity().y, before.y);
}

TEST_F(PatrolMonsterTest, AFlaggedZhuFacesTheOtherWay) {
    gamekit::Scene s;
    s.Add(Monster("Zhu", "zhu", 0, {{"grivityFlag", true}}, 5));
    Build(s);
    auto* zhu = Get<game::Zhu>("zhu");
    // The mirror image of an unflagged pig, which has scale +1 when it walks right.
    zhu->InitDir(1);
    EXPECT_FLOAT_EQ(ScaleX(zhu), -1.f);
    zhu->InitDir(0);
    EXPECT_FLOAT_EQ(ScaleX(zhu), 1.f);
    // An id other than 0 or 1 must not be stored: dirId still has to read 0 afterwards.
    zhu->InitDir(7);
    EXPECT_EQ(zhu->dirId, 0);
}

// ---------------------------------------------------------------- ResetState

class MonsterResetTest : public PatrolMonsterTest {
protected:
    // The chapter's first layout holding `records`, its checkpoint at NodeOne, "level_num" set.
    void Chapter(int chapter, const std::vector<game::Student>& records) {
        // Indexed by chapter number, so slot 0 is only a filler and chapter must be 1 to 4.
        static const char* kFirst[] = {"", "Student", "LevelTwo_NodeOne", "LevelThree_NodeOne", "LevelFour_NodeOne"};
        WriteLayout(kFirst[chapter], records);
        // Names the first node, so the manager chooses the layout just written. Call this after
        // NewEngine() and before the scene is loaded, since the choice is made at start.
        WriteCheckpoint(chapter, "NodeOne");
        SetChapter(chapter);
    }
};

TEST_F(MonsterResetTest, ASpentOrFallenMonsterComesBackAtItsLayoutPlaceAndDirection) {
    // Records are matched by the object's name. Direction "0" is left and "1" is right.
    Chapter(1, {gamekit::Layout("snake", -4, 0.41f, "0"), gamekit::Layout("monone", 6, 0.41f, "1")});
    gamekit::Scene s;
    s.Add(Floor())
        .Add(gamekit::LayoutManagerOf(1))
        .Add(Monster("Snake", "snake", 2, {}))
        .Add(Monster("Monone", "monone", 0, {}, -8.5f));
    Build(s);
    auto* snake = Get<game::Snake>("snake");
    auto* monone = Get<game::Monone>("monone");
    ASSERT_TRUE(snake && monone);
    // One frame is enough for the beetle at -8.5 to be found below the limit and deactivated.
    Frames(1);
    // Both monsters are given the direction opposite to their record, here 1 against "0" and below
    // 0 against "1", so that a reset that skipped the direction would show.
    snake->InitDir(1);
    snake->gameObject()->SetActive(false);
    ASSERT_FALSE(monone->gameObject()->activeSelf());
    monone->InitDir(0);

    snake->ResetState();
    monone->ResetState();
    EXPECT_TRUE(snake->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(snake->transform().position().x, -4);
    EXPECT_EQ(snake->dirId, 0);
    // The snake walks left and the beetle right, yet both end at scale +1, because their types
    // face opposite ways.
    EXPECT_FLOAT_EQ(ScaleX(snake), 1.f);
    EXPECT_TRUE(monone->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(monone->transform().position().x, 6);
    EXPECT_EQ(monone->dirId, 1);
    EXPECT_FLOAT_EQ(ScaleX(monone), 1.f);
    // The steps they had queued before they were spent or fell do not carry them back.
    Frames(2);
    // They walk on after the reset, so the place is only near the record. A queued step that
    // survived would show as a jump back towards x = 2 for the snake, or below the floor for the
    // beetle.
    EXPECT_NEAR(snake->transform().position().x, -4, 0.2f);
    EXPECT_NEAR(monone->transform().position().x, 6, 0.2f);
    EXPECT_NEAR(monone->transform().position().y, 0.41f, 0.1f);
    // The next wall contact turns the snake right again.
    engine::GameObject* wall = E().CreateObject("wall");
    // The tag alone makes this bare object a wall to the hook. The contact turns 0 into 1, so
    // turning goes on from the restored direction.
    wall->tag = "wall";
    engine::Collision2D col;
    col.gameObject = wall;
    snake->OnCollisionEnter2D(col);
    EXPECT_EQ(snake->dirId, 1);
    EXPECT_FLOAT_EQ(ScaleX(snake), -1.f);
}

TEST_F(MonsterResetTest, WhatResetStateRestoresByClassAndChapter) {
    struct Case {
        const char* type;
        int chapter;
        bool moves;          // position taken from the layout
        bool turns;          // direction taken from the layout ("0", while it walks right)
        bool reactivates;    // an inactive monster comes back
    };
    // Read {"Zhu", 1, true, false, true} as: the pig goes to x = -6, keeps walking right and
    // becomes active again. The rule depends on class and chapter together: in chapter three the
    // dog is moved and turned while the snake is only switched on, and the slime is left
    // untouched.
    const Case cases[] = {
        {"Snake", 1, true, true, true},     {"Snake", 2, true, true, true},   {"Snake", 3, false, false, true},
        {"Snake", 4, false, false, true},   {"Zhu", 1, true, false, true},    {"Zhu", 4, true, false, true},
        {"Zhu", 3, false, false, true},     {"Doghut", 1, true, true, true},  {"Doghut", 3, true, true, true},
        {"Doghut", 2, false, false, true},  {"Monone", 3, true, true, true},  {"Monone", 4, false, false, true},
        {"SpriteOne", 1, true, true, true}, {"SpriteOne", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " in chapter " + std::to_string(c.chapter));
        NewEngine();
        // The record differs from the monster in both place (-6 against 3) and direction (left
        // against right), so each of the flags leaves a visible difference.
        Chapter(c.chapter, {gamekit::Layout("m", -6, 0.41f, "0")});
        gamekit::Scene s;
        s.Add(Floor()).Add(gamekit::LayoutManagerOf(c.chapter)).Add(Monster(c.type, "m", 3, {}));
        Load(s);
        auto* m = E().FindByPath("m")->GetComponent<game::PatrolMonster>();
        m->InitDir(1);
        // Read after loading, as the monster may have moved from x = 3 by then.
        const float x = m->transform().position().x;
        m->gameObject()->SetActive(false);
        m->ResetState();
        EXPECT_EQ(m->gameObject()->activeSelf(), c.reactivates);
        EXPECT_FLOAT_EQ(m->transform().position().x, c.moves ? -6.f : x);
        EXPECT_EQ(m->dirId, c.turns ? 0 : 1);
    }
}

TEST_F(MonsterResetTest, NoRecordLeavesPlaceAndDirectionAfterTheReactivation) {
    // The layout itself is fine but holds no record called "m". The beetle is switched on all the
    // same, and only its place and direction stay.
    Chapter(1, {gamekit::Layout("someone else", -6, 0.41f, "0")});
    gamekit::Scene s;
    s.Add(Floor()).Add(gamekit::LayoutManagerOf(1)).Add(Monster("Monone", "m", 3));
    Load(s);
    auto* m = Get<game::Monone>("m");
    m->gameObject()->SetActive(false);
    const float x = m->transform().position().x;
    m->ResetState();
    EXPECT_TRUE(m->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(m->transform().position().x, x);
    EXPECT_EQ(m->dirId, 1);
}

TEST_F(MonsterResetTest, InChapterTwoASpriteOneBetweenSixAndSevenStaysHidden) {
    struct Case {
        float x;
        bool activeBefore;
        bool activeAfter;
    };
    // The range is open: 6 and 7 themselves come back active, and only a value between them hides
    // the slime, even one that was active before. What is tested is the record's x, as every slime
    // starts at 0.
    for (const Case& c : {Case{6.5f, true, false}, Case{6.5f, false, false}, Case{7, false, true}, Case{6, false, true},
                          Case{9, true, true}}) {
        SCOPED_TRACE(c.x);
        NewEngine();
        Chapter(2, {gamekit::Layout("spriteone", c.x, 0.41f, "1")});
        gamekit::Scene s;
        s.Add(Floor()).Add(gamekit::LayoutManagerOf(2)).Add(Monster("SpriteOne", "spriteone", 0, {}));
        Load(s);
        auto* m = Get<game::SpriteOne>("spriteone");
        m->gameObject()->SetActive(c.activeBefore);
        m->ResetState();
        EXPECT_EQ(m->gameObject()->activeSelf(), c.activeAfter);
        // A hidden slime is moved and turned as well; the range decides only about its activity.
        EXPECT_FLOAT_EQ(m->transform().position().x, c.x);
        EXPECT_EQ(m->dirId, 1);
        EXPECT_FLOAT_EQ(ScaleX(m), 1.f) << "the slime has no facing";
    }
    // No record in chapter two: nothing changes, not even the activity.
    NewEngine();
    Chapter(2, {});
    gamekit::Scene s;
    s.Add(Floor()).Add(gamekit::LayoutManagerOf(2)).Add(Monster("SpriteOne", "spriteone", 0, {}));
    Load(s);
    auto* m = Get<game::SpriteOne>("spriteone");
    // Made inactive first, so a reset that switched it on without a record would be seen. The
    // beetle in chapter one behaves the other way and does come back.
    m->gameObject()->SetActive(false);
    m->ResetState();
    EXPECT_FALSE(m->gameObject()->activeSelf());
}

TEST_F(MonsterResetTest, AResetGroupsEventListPutsSpentAndFallenMonstersBack) {
    // The pig's record says left, but a pig takes only its place from the layout, which the
    // direction check at the end relies on.
    Chapter(1, {gamekit::Layout("snake", -4, 0.41f, "0"), gamekit::Layout("zhu", 9, 0.41f, "0"),
                gamekit::Layout("dog", 12, 0.41f, "1")});
    // One entry of the event list: the object, its component and the method to call on it.
    auto call = [](const char* target, const char* type) {
        return Json{{"target", target}, {"component", type}, {"method", "ResetState"}};
    };
    gamekit::Scene s;
    s.Add(Floor())
        .Add(gamekit::LayoutManagerOf(1))
        .Add(Monster("Snake", "snake", 2, {}))
        .Add(Monster("Zhu", "zhu", 5))
        .Add(Monster("Doghut", "dog", 7))
        .Add(gamekit::Player({-15, 0.5f}))
        .Add(Json{{"name", "ResetObject"},
                  {"components", Json::array({Json{{"type", "ResetObject"},
                                                   {"OnResetHandler", Json::array({call("snake", "Snake"), call("zhu", "Zhu"),
                                                                                   call("dog", "Doghut")})}}})}});
    Load(s);
    auto* snake = Get<game::Snake>("snake");
    auto* zhu = Get<game::Zhu>("zhu");
    auto* dog = Get<game::Doghut>("dog");
    // The player spends the snake and the dog; the pig falls out of the world.
    engine::Collision2D touch;
    touch.gameObject = E().FindByPath("Player");
    // Each hook is called directly with the player, who stands at x = -15, away from all three
    // monsters.
    snake->OnCollisionEnter2D(touch);
    dog->OnCollisionEnter2D(touch);
    zhu->transform().SetPosition({5, -9, 0});
    // The body gets the same target as the transform, so the two agree that the pig is below -8.
    zhu->rb->MovePosition({5, -9});
    // Turned right on purpose, since the record says left and the reset has to change it.
    snake->InitDir(1);
    // Enough frames for the dog's delay of 0.1 seconds to run out and for the pig to be found
    // below the limit.
    Frames(10);
    ASSERT_FALSE(snake->gameObject()->activeSelf());
    ASSERT_FALSE(zhu->gameObject()->activeSelf());
    ASSERT_FALSE(dog->gameObject()->activeSelf());
    // Kept from before the reset, to compare with afterwards.
    const int zhuDir = zhu->dirId;

    E().FindByPath("ResetObject")->GetComponent<game::ResetObject>()->Reset();
    Frames(1);
    EXPECT_TRUE(snake->gameObject()->activeSelf());
    // One frame has passed since the reset, so the positions may be a step away from their
    // records.
    EXPECT_NEAR(snake->transform().position().x, -4, 0.1f);
    EXPECT_EQ(snake->dirId, 0);
    EXPECT_TRUE(zhu->gameObject()->activeSelf());
    EXPECT_NEAR(zhu->transform().position().x, 9, 0.2f);
    EXPECT_NEAR(zhu->transform().position().y, 0.41f, 0.1f);
    // Unchanged by the reset although the record names a direction.
    EXPECT_EQ(zhu->dirId, zhuDir);
    EXPECT_TRUE(dog->gameObject()->activeSelf());
    EXPECT_NEAR(dog->transform().position().x, 12, 0.1f);
    EXPECT_EQ(dog->dirId, 1);
}

TEST_F(MonsterResetTest, ASnakeResetWritesItsProgressToTheLog) {
    Chapter(1, {gamekit::Layout("snake", -4, 0.41f, "0")});
    gamekit::Scene s;
    s.Add(Floor()).Add(gamekit::LayoutManagerOf(1)).Add(Monster("Snake", "snake", 2, {}));
    Load(s);
    // Opened after the load, so the first captured line is the reset's own.
    engine::LogCapture capture;
    Get<game::Snake>("snake")->ResetState();
    const std::vector<std::string>& lines = capture.Lines();
    // Guards the indexing below: three lines are checked from the front and two from the back.
    // Lines in between are left open.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "开始重置小蛇了");
    EXPECT_EQ(lines[1], "True");
    EXPECT_EQ(lines[2], "1");
    EXPECT_EQ(lines[lines.size() - 2], "snake");
    // The coordinates are those of the layout record, (-4, 0.41), and not the x = 2 where the
    // scene placed the snake.
    EXPECT_EQ(lines.back(), "(-4.00, 0.41, 0.00)");
}

}  // namespace
