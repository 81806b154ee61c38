// PlayerConllisions, the chapter-four player's contacts and death: its two deadly tags with their
// delays, and a death that runs once per life and pushes the failure panel of the stored chapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/PlayerConllisions.h"
#include "game/progress/ProgressKeys.h"
#include "tests/game/DeathTestSupport.h"

namespace {

using deathtest::kNoDeath;
using deathtest::Row;
using engine::Vec2;
using engine::Vec3;
using game::PlayerConllisions;
using Lines = std::vector<std::string>;

// Puts the chapter-four contact handler into a small scene and hands it touches directly.
// LoadChapterFour must run before handler is used, and again after NewEngine, since the pointer
// belongs to the scene of the old engine.
class PlayerConllisionsTest : public deathtest::DeathTest {
protected:
    // A floating chapter-four player with its contact handler, the sound manager and the
    // four managers.
    void LoadChapterFour() {
        E().prefs().SetInt(game::keys::kLevelNum, 4);
        // With gravityScale 0 and no floor the body stays where it is put, so the tests need no
        // ground to hold it.
        engine::Json scene = engine::Json::parse(R"({"objects": [
          { "name": "Player", "tag": "Player", "layer": "Player", "position": [2, 1, 0],
            "components": [
              { "type": "Rigidbody2D", "gravityScale": 0 },
              { "type": "CircleCollider2D", "radius": 0.5 },
              { "type": "Animator" },
              { "type": "PlayerConllisions", "deathTemplate": "templates/Poof" } ] } ]})");
        AddServices(scene);
        E().LoadSceneFromJson(scene, "Four", "Four.json");
        // The handler fetches its body and animator when it starts, so one frame has to pass
        // before a test may use them.
        Frames(1);
        handler = PlayerConllisions::Instance.get();
        ASSERT_NE(handler, nullptr);
        log.Clear();
    }

    PlayerConllisions* handler = nullptr;
    engine::LogCapture log;
};

TEST_F(PlayerConllisionsTest, StartFetchesTheBodyAndTheAnimations) {
    LoadChapterFour();
    EXPECT_EQ(handler->rb.get(), handler->gameObject()->GetComponent<engine::Rigidbody2D>());
    EXPECT_EQ(handler->anim.get(), handler->gameObject()->GetComponent<engine::Animator>());
}

TEST_F(PlayerConllisionsTest, OnlyItsTwoDeadlyTagsKill) {
    // The kind of contact matters as much as the tag: a solid DeathLine kills after 0.1 s and a
    // trigger one at once, while Doghut kills only as a solid. In this table the hit sound goes
    // with the deadly rows alone.
    const Row rows[] = {
        {"chapter-four monster", false, "Doghut", 0.2f, true},
        {"solid deadly line", false, "DeathLine", 0.1f, true},
        {"deadly line", true, "DeathLine", 0, true},
        {"monster's trigger", true, "Doghut", kNoDeath, false},
        {"patrolling monster", false, "MonsterOne", kNoDeath, false},
        {"thorn", false, "Jingji", kNoDeath, false},
        {"bee", false, "Bee", kNoDeath, false},
        {"shell", true, "Paodan", kNoDeath, false},
        {"deadly object", true, "Konglong", kNoDeath, false},
    };
    LoadChapterFour();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        handler->EndHit();  // a new life for each row
        // A deadly row leaves the latch set, and a set latch would swallow the death of the next
        // row.
        handler->isDeading = false;
        log.Clear();
        // The play counter runs on through all rows, so each row compares the difference.
        const int hits = audio_.Plays("Hit");
        const double touchedAt = E().time().time;

        Touch(*handler, Other(r.tag, r.name, {50, 0, 0}), r.trigger);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().front(), r.tag);
        EXPECT_EQ(audio_.Plays("Hit") - hits, r.hit ? 1 : 0);
        ExpectDeathAfter(touchedAt, r.delay, [&] { return handler->isDeading; });
        // The tag, then for a death the chapter number GoDie logs.
        EXPECT_EQ(log.Lines(), r.delay == kNoDeath ? Lines{r.tag} : (Lines{r.tag, "4"}));
    }
}

// GoDie logs the chapter number only when it really ends a life, so a single "4" shows that the
// second call stopped at the latch. The touch still logs its tag, but its delayed death adds no
// effect, sound or panel.
TEST_F(PlayerConllisionsTest, DiesOncePerLifeWhereTheBodyIs) {
    LoadChapterFour();
    handler->GoDie();
    handler->GoDie();
    Touch(*handler, Other("Doghut", "dog", {50, 0, 0}), false);
    Frames(30);

    EXPECT_TRUE(handler->isDeading);
    EXPECT_EQ(log.Lines(), (Lines{"4", "Doghut"}));
    EXPECT_TRUE(handler->anim->IsTriggerSet("Die"));
    EXPECT_EQ(audio_.Plays("GameOver"), 1);
    EXPECT_EQ(Stack(4), (Lines{"UILose"}));
    ASSERT_EQ(DeathEffects(), 1);
    engine::GameObject* effect = E().FindByName("Poof");
    EXPECT_EQ(effect->parent(), nullptr);
    const Vec2 at = handler->rb->position();
    EXPECT_EQ(effect->transform().position(), (Vec3{at.x, at.y, 0}));

    // A replay clears the latch: the next life can end again.
    handler->isDeading = false;
    handler->GoDie();
    // The count includes the effect of the first death, and the stack likewise keeps the first
    // panel.
    EXPECT_EQ(DeathEffects(), 2);
    EXPECT_EQ(Stack(4), (Lines{"UILose", "UILose"}));
}

TEST_F(PlayerConllisionsTest, FailurePanelGoesToTheStoredChaptersManager) {
    struct Case {
        int levelNum;
        std::vector<int> withPanel;
        Lines log;  // chapter one's manager logs its pushes
    };
    // The numbers 0 and 5 belong to no manager, so no panel is pushed, yet the number is logged
    // and the latch is set.
    const Case cases[] = {
        {1, {1}, {"1", "新加入的：UILose"}}, {2, {2}, {"2"}}, {3, {3}, {"3"}}, {4, {4}, {"4"}},
        {0, {}, {"0"}}, {5, {}, {"5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelNum);
        // A new engine for each case, so that panels pushed in an earlier one are not counted.
        NewEngine(dir_.Path() / "content");
        LoadChapterFour();
        // Must follow LoadChapterFour, which stores 4 itself.
        E().prefs().SetInt(game::keys::kLevelNum, c.levelNum);
        handler->GoDie();
        EXPECT_EQ(ChaptersWithPanels(), c.withPanel);
        EXPECT_EQ(log.Lines(), c.log);
        EXPECT_TRUE(handler->isDeading);
    }
}

}  // namespace
