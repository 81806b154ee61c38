// PlayerOne's contacts, death and respawn: one death per life, the contact tables with their
// delays, monsters bounced on or pushed back, the failure panel of the stored chapter, the
// respawn at the checkpoint, and the game's own death effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/player/PlayerOne.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SaveJsonFile.h"
#include "tests/game/DeathTestSupport.h"
#include "tests/support/CheckpointRecords.h"

namespace {

using deathtest::kDeathLine;
using deathtest::kNoDeath;
using deathtest::LosePanel;
using deathtest::Row;
using engine::Vec2;
using engine::Vec3;
using game::PlayerOne;
using Lines = std::vector<std::string>;

// The monster row's three log lines.
const std::string kLanding = "踩到怪物头上了，弹起来";
// Expected when the monster's x is greater than the player's, which pushes the player away at -2;
// kFromRight is the mirror case with +2.
const std::string kFromLeft = "从左边撞到怪物了，被弹回去";
const std::string kFromRight = "从右边撞到怪物了，被弹回去";
const std::string kSprite = "sprites/yun#calm";
// The only entry LoadChapter puts in spritesArray, so a touched cloud that changes its look must
// end up with this name.
const std::string kThornySprite = "sprites/yun#thorny";

// Whole lines are compared, so the logged tag "DeathLine" and the message kDeathLine are counted
// separately.
int Count(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Tests call LoadChapter before using player, Body() or Anim(). The last respawn and effect tests
// that build their own player leave the player member null and work on a local pointer instead.
class PlayerDeathTest : public deathtest::DeathTest {
protected:
    // The floor fixture with the player, the sound manager, the four managers and `extra`
    // objects, in chapter `chapter`; the player gets the fixture death effect.
    void LoadChapter(int chapter = 1, const engine::Json& extra = engine::Json::array()) {
        // The chapter is stored before the player exists, since a player created under chapter 4
        // removes itself. Tests that need another number at death change it after loading.
        E().prefs().SetInt(game::keys::kLevelNum, chapter);
        engine::Json scene = engine::Json::parse(playertest::FloorAndPlayer());
        AddServices(scene);
        for (const auto& o : extra) scene["objects"].push_back(o);
        E().LoadSceneFromJson(scene, "Death", "Death.json");
        // The player has to have started before the tests go on, because Body() and Anim()
        // dereference the rb and anim it holds.
        Frames(2);
        player = PlayerOne::Instance.get();
        ASSERT_NE(player, nullptr);
        // Set after the start, so the tests can find the effect by the name "Poof" whatever the
        // player came with.
        player->deathTemplate = {"templates/Poof"};
        player->spritesArray = {{kThornySprite}};
        log.Clear();
    }
    engine::Rigidbody2D& Body() { return *player->rb; }
    engine::Animator& Anim() { return *player->anim; }
    // Gives null while no panel is in the scene, so a test has to check the result before it reads
    // entered.
    LosePanel* Lose() {
        engine::GameObject* o = E().FindByPath("UILose");
        return o ? o->GetComponent<LosePanel>() : nullptr;
    }

    PlayerOne* player = nullptr;
    engine::LogCapture log;
};

// ---------------------------------------------------------------- death

TEST_F(PlayerDeathTest, DeadlyContactsInOneLifeGiveOneDeath) {
    // A deadly line across the player's spot, switched on after the start: the physics reports
    // it at the next step.
    LoadChapter(1, engine::Json::parse(R"([{ "name": "Hazards", "children": [
        { "name": "Line", "tag": "DeathLine", "active": false, "position": [0, -0.5, 0],
          "components": [{ "type": "BoxCollider2D", "size": [2, 2], "isTrigger": true }] } ] }])"));
    ASSERT_FALSE(player->isDeading);
    E().FindByPath("Hazards/Line")->SetActive(true);
    // One frame is enough because a DeathLine trigger kills without a delay.
    Frames(1);

    ASSERT_TRUE(player->isDeading);
    EXPECT_EQ(Count(log.Lines(), "DeathLine"), 1);
    EXPECT_EQ(Count(log.Lines(), kDeathLine), 1);
    EXPECT_TRUE(Anim().IsTriggerSet("Die"));
    ASSERT_EQ(DeathEffects(), 1);
    engine::GameObject* effect = E().FindByName("Poof");
    EXPECT_EQ(effect->parent(), nullptr);
    const Vec2 at = Body().position();
    EXPECT_EQ(effect->transform().position(), (Vec3{at.x, at.y, 0}));
    EXPECT_EQ(audio_.Plays("GameOver"), 1);
    EXPECT_EQ(Stack(1), (Lines{"UILose"}));
    ASSERT_NE(Lose(), nullptr);
    EXPECT_EQ(Lose()->entered, 1);

    // More deadly things in the same life: a hazard's direct call and a bee's delayed one.
    player->GoDie();
    // The bee's death comes 0.4 s after the touch, so the frames that follow have to outlast it.
    // Checking right away would miss a late second death.
    Touch(*player, Other("Bee", "bee", {50, 0, 0}), false);
    Frames(40);
    EXPECT_EQ(Count(log.Lines(), kDeathLine), 1);
    EXPECT_EQ(DeathEffects(), 1);
    EXPECT_EQ(audio_.Plays("GameOver"), 1);
    EXPECT_EQ(Stack(1), (Lines{"UILose"}));
    EXPECT_EQ(Lose()->entered, 1);
}

TEST_F(PlayerDeathTest, FailurePanelGoesToTheStoredChaptersManager) {
    struct Case {
        int levelNum;
        std::vector<int> withPanel;
    };
    // Unlike the chapter-four handler, this player's death pushes no panel for chapter 4. Chapters
    // 0, 4 and 7 still get the effect, the log line and the latch.
    const Case cases[] = {{1, {1}}, {2, {2}}, {3, {3}}, {4, {}}, {0, {}}, {7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelNum);
        NewEngine(dir_.Path() / "content");
        LoadChapter();
        // Set after creation: a player made while "level_num" is 4 removes itself.
        E().prefs().SetInt(game::keys::kLevelNum, c.levelNum);
        player->GoDie();
        EXPECT_EQ(ChaptersWithPanels(), c.withPanel);
        EXPECT_TRUE(player->isDeading);
        EXPECT_EQ(DeathEffects(), 1);
        EXPECT_EQ(Count(log.Lines(), kDeathLine), 1);
    }
}

TEST_F(PlayerDeathTest, WithoutADeathTemplateTheRestOfTheDeathStillRuns) {
    LoadChapter();
    // Has to come after LoadChapter, which assigns the fixture effect.
    player->deathTemplate = {};
    player->GoDie();
    EXPECT_EQ(DeathEffects(), 0);
    EXPECT_EQ(audio_.Plays("GameOver"), 1);
    EXPECT_EQ(Stack(1), (Lines{"UILose"}));
    EXPECT_TRUE(player->isDeading);
}

// ---------------------------------------------------------------- contact tables

TEST_F(PlayerDeathTest, ContactRowsLogTheTagThenActAfterTheirDelay) {
    const Row rows[] = {
        {"thorn cloud", false, "Jingji", 0.4f, true, 0, "yun"},
        {"thorn", false, "Jingji", 0.4f, true, 0, "jingji6"},
        {"bee", false, "Bee", 0.4f, true},
        {"fire drop", false, "Huoyan", 0.4f, true},
        {"solid deadly line", false, "DeathLine", 0.4f, true},
        {"dropping block above the player", false, "Gobanner", 0.5f, true, 2},
        {"dropping block below the player", false, "Gobanner", kNoDeath, true, -3},
        {"solid mushroom item", false, "MushRoomTimeHq", kNoDeath, false},
        {"solid deadly object", false, "Konglong", kNoDeath, false},
        {"solid shell", false, "Paodan", kNoDeath, false},
        {"wall", false, "wall", kNoDeath, false},
        {"deadly line", true, "DeathLine", 0, true},
        {"mushroom item", true, "MushRoomTimeHq", kNoDeath, false},
        {"shell", true, "Paodan", 0.8f, true},
        {"second shell", true, "Paodantwo", 0.8f, true},
        {"deadly object", true, "Konglong", 0.4f, true},
        {"bee's trigger", true, "Bee", kNoDeath, false},
        {"fire drop's trigger", true, "Huoyan", kNoDeath, false},
        {"monster's trigger", true, "MonsterOne", kNoDeath, false},
        {"untagged trigger", true, "Untagged", kNoDeath, false},
    };
    LoadChapter();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        player->ResetPlayer("LevelOne.json");  // a new life for each row
        Frames(2);                               // the body meets the floor again
        log.Clear();
        engine::GameObject* other = Other(r.tag, r.name, {50, r.otherY, 0});
        auto* look = other->AddComponent<engine::SpriteRenderer>();
        look->sprite = {kSprite};
        const int hits = audio_.Plays("Hit");
        const double touchedAt = E().time().time;

        Touch(*player, other, r.trigger);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().front(), r.tag);
        EXPECT_EQ(audio_.Plays("Hit") - hits, r.hit ? 1 : 0);
        ExpectDeathAfter(touchedAt, r.delay, [&] { return player->isDeading; });
        if (r.delay == kNoDeath)
            EXPECT_EQ(log.Lines(), Lines{r.tag});
        else
            EXPECT_EQ(Count(log.Lines(), kDeathLine), 1);
        // Only a solid cloud named "yun" shows the thorny look.
        const bool thorny = !r.trigger && std::string(r.name) == "yun";
        EXPECT_EQ(look->sprite.name, thorny ? kThornySprite : kSprite);
    }
}

TEST_F(PlayerDeathTest, MonstersAreBouncedOnOrPushBack) {
    struct Case {
        const char* what;
        const char* tag;
        float vy;        // the player's vertical velocity at the touch
        bool grounded;   // the player's last ground test
        float monsterDx;  // the monster's x relative to the player's
        Vec2 velocity;   // the player's velocity after the touch
        bool die;        // "Die" set
        const char* line;  // the line after the tag, if any
    };
    const float vx = 1.5f;  // the player's horizontal velocity at the touch
    // An airborne player with vertical speed 0 or less bounces to {0, 6}. Otherwise the side
    // decides: a monster at greater x gives -2, at smaller x +2, and the vertical speed stays, so
    // rising at 3 gives {-2, 3}. At equal x nothing is pushed and vx stays 1.5.
    const Case cases[] = {
        {"landing while falling", "MonsterOne", -3, false, 0.3f, {0, 6}, false, kLanding.c_str()},
        {"landing at vertical speed exactly 0", "MonsterTwoSnake", 0, false, -0.3f, {0, 6}, false,
         kLanding.c_str()},
        {"walking into its left side", "MonsterOne", 0, true, 1, {-2, 0}, true, kFromLeft.c_str()},
        {"walking into its right side", "MonsterTwoSnake", 0, true, -1, {2, 0}, true, kFromRight.c_str()},
        {"rising into its side", "MonsterOne", 3, false, 1, {-2, 3}, true, kFromLeft.c_str()},
        {"falling onto it while grounded", "MonsterOne", -1, true, -0.5f, {2, -1}, true, kFromRight.c_str()},
        {"grounded at the same x", "MonsterOne", 0, true, 0, {vx, 0}, false, nullptr},
    };
    LoadChapter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        // The trigger and the flag outlast a row: the last case expects no "Die" right after one
        // that sets it.
        Anim().ResetTrigger("Die");
        Anim().SetBool("Jumping", false);
        Body().SetVelocity({vx, c.vy});
        // Set by hand and still valid at the touch, because no frame runs in between to repeat the
        // ground test.
        player->isGround = c.grounded;
        const Vec3 p = player->transform().position();
        const int hits = audio_.Plays("Hit");

        // The monster is at the player's own height even in the landing rows, so the bounce has to
        // follow from the ground flag and the vertical speed alone.
        Touch(*player, Other(c.tag, "monster", {p.x + c.monsterDx, p.y, 0}), false);
        Lines expected{c.tag};
        if (c.line) expected.push_back(c.line);
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_EQ(Body().velocity(), c.velocity);
        EXPECT_EQ(Anim().IsTriggerSet("Die"), c.die);
        // Only the bounce rows expect {0, 6}, so that velocity also tells when "Jumping" must be
        // set.
        EXPECT_EQ(Anim().GetBool("Jumping"), c.velocity == (Vec2{0, 6}));
        EXPECT_EQ(audio_.Plays("Hit") - hits, 1);
    }
    // No touch of a monster ends the life.
    Frames(60);
    // A push sets the "Die" trigger without going through GoDie, so that trigger alone doesn't
    // mean the life is over.
    EXPECT_FALSE(player->isDeading);
    EXPECT_EQ(audio_.Plays("GameOver"), 0);
}

// ---------------------------------------------------------------- respawn

TEST_F(PlayerDeathTest, RespawnWithoutCheckpointReturnsToTheStartAndRearmsTheLife) {
    LoadChapter();
    const Vec3 start = player->transform().position();
    EXPECT_EQ(player->DefaultPosition, start);
    player->GoDie();
    // Flag, index and position are all moved off their respawn values first, so the checks below
    // can pass only if ResetPlayer restores them.
    player->activeFlag = true;
    player->paodanIndex = 0;
    player->transform().SetPosition({7, 3, 0});

    // Hidden while the failure panel shows.
    Anim().ResetTrigger("Idle");
    player->ResetPlayerDie();
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_TRUE(Anim().IsTriggerSet("Idle"));

    log.Clear();
    // Called on an object that is still inactive: ResetPlayer itself has to switch it on again.
    // The "False" it logs says that no checkpoint record was found.
    player->ResetPlayer("LevelOne.json");
    EXPECT_EQ(log.Lines(), (Lines{"开始重置玩家了", "False"}));
    EXPECT_TRUE(player->gameObject()->activeInHierarchy());
    EXPECT_EQ(player->transform().position(), start);
    EXPECT_FALSE(player->isDeading);
    EXPECT_FALSE(player->activeFlag);
    EXPECT_EQ(player->paodanIndex, 1);

    // A new life can end again.
    player->GoDie();
    EXPECT_EQ(DeathEffects(), 2);
    // The respawn doesn't take the first panel off the stack, so the second death leaves two.
    EXPECT_EQ(Stack(1), (Lines{"UILose", "UILose"}));
}

TEST_F(PlayerDeathTest, RespawnBeforeThePlayersStartKeepsItWhereTheSceneHasIt) {
    // A play panel entered first in the scene respawns the player before its start.
    E().prefs().SetInt(game::keys::kLevelNum, 1);
    // A bare object without body or animator, so ResetPlayer must also work before Start has
    // fetched anything. DefaultPosition isn't recorded yet either; moving to it would lose {4, 2,
    // 0}.
    engine::GameObject* p = E().CreateObject("Player");
    p->transform().SetPosition({4, 2, 0});
    auto* one = p->AddComponent<PlayerOne>();
    one->ResetPlayer("LevelOne.json");
    EXPECT_EQ(p->transform().position(), (Vec3{4, 2, 0}));
    Frames(1);
    EXPECT_EQ(one->DefaultPosition, (Vec3{4, 2, 0}));
}

TEST_F(PlayerDeathTest, RespawnGoesToTheCheckpointRecordAndStopsTheBody) {
    LoadChapter();
    ASSERT_TRUE(game::SaveJsonFile::WriteJsonContent(testrecords::Record("LevelOne", "NodeTwo", "1", 12.5f, 3.25f, 0),
                                                     "LevelOne.json"));
    player->isDeading = true;
    Body().SetVelocity({1.5f, 0.5f});
    Anim().ResetTrigger("Idle");
    log.Clear();

    player->ResetPlayer("LevelOne.json");
    EXPECT_EQ(log.Lines(), (Lines{"开始重置玩家了", "True"}));
    EXPECT_EQ(player->transform().position(), (Vec3{12.5f, 3.25f, 0}));
    // The speed it died with is gone: the new life does not slide off the checkpoint.
    EXPECT_EQ(Body().velocity(), (Vec2{0, 0}));
    EXPECT_TRUE(Anim().IsTriggerSet("Idle"));
    EXPECT_FALSE(player->isDeading);
    // The body follows the moved object at the next step and stays there.
    Frames(30);
    EXPECT_NEAR(Body().position().x, 12.5f, 1e-3f);
}

// ---------------------------------------------------------------- the game's death effect

TEST_F(PlayerDeathTest, TheGamesPlayerLeavesAPuffAboveItThatGoesAfterASecond) {
    NewEngine();  // the game's own content
    E().prefs().SetInt(game::keys::kLevelNum, 1);
    // The player comes from its template instead of LoadChapter, so its own deathTemplate and
    // spritesArray are tested, not the fixture's.
    engine::GameObject* p = E().Instantiate(engine::TemplateRef{"templates/Player"}, {4, 2, 0}, 0);
    Frames(1);
    PlayerOne* one = p->GetComponent<PlayerOne>();
    // Asserted because the next line reads element 0.
    ASSERT_EQ(one->spritesArray.size(), 1u);
    EXPECT_NE(engine::SpriteStore::Get().Frame(one->spritesArray[0]), nullptr);

    one->GoDie();  // no chapter manager here: no panel
    const double diedAt = E().time().time;
    engine::GameObject* puff = E().FindByName("DeathEffect");
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->parent(), nullptr);
    // No frame has run since GoDie, so the body is still exactly where it died.
    const Vec2 at = one->rb->position();
    EXPECT_EQ(puff->transform().position(), (Vec3{at.x, at.y, 0}));
    auto* look = puff->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(look, nullptr);
    // A higher sorting order draws the puff in front of the player.
    EXPECT_GT(look->sortingOrder, p->GetComponent<engine::SpriteRenderer>()->sortingOrder);
    EXPECT_NE(engine::SpriteStore::Get().Frame(look->sprite), nullptr);

    while (E().time().time + kDt < diedAt + 1.0 - 1e-3) E().Frame(kDt);
    // The loop stops less than a frame short of one second after the death, with 1e-3 to absorb
    // rounding, so the puff must still exist. The two frames after this check carry the time past
    // the second.
    EXPECT_NE(E().FindByName("DeathEffect"), nullptr) << "gone before a second";
    Frames(2);
    EXPECT_EQ(E().FindByName("DeathEffect"), nullptr);
}

}  // namespace
