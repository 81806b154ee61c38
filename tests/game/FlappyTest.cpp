// The flying shooter and its missile: keeping ahead of the player, the 2-second beat, the aim
// taken once, what a missile's contacts do, and the stretch where the shooter leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "game/hazards/Flappy.h"
#include "game/hazards/FlappyBullet.h"
#include "game/player/PlayerOne.h"
#include "tests/game/ShooterTestSupport.h"

namespace {

using game::Flappy;
using game::FlappyBullet;

// Gives each test an engine with its own content folder, holding a missile template, plus a player
// and a MapManager at the origin. Fired missiles become children of the MapManager, so the tests
// count shots through container_.
class FlappyTest : public shootertest::ShooterTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the content path below is built from its dir_. The
        // files are written before NewEngine is given that folder, and the objects are placed last
        // so that they belong to the new engine.
        ShooterTest::SetUp();
        const auto content = dir_.Path() / "content";
        std::filesystem::create_directories(content / "templates");
        datatest::WriteText(content / "project.json", R"({"layers": ["Default", "Ground", "Player"]})");
        datatest::WriteText(content / "templates" / "Missile.json", R"({"name": "Missile",
            "components": [ { "type": "Rigidbody2D", "gravityScale": 0 }, { "type": "CircleCollider2D", "radius": 0.2 },
                            { "type": "FlappyBullet" } ] })");
        NewEngine(content);
        player_ = Place("Player", "Player", {0, 0, 0});
        container_ = Place("MapManager", "MapManager", {0, 0, 0});
    }
    // The x of 50 is far from the place the shooter should take ahead of the player, so a start
    // that failed to move it would show. The missile is set before any frame runs.
    Flappy* NewShooter(float y) {
        Flappy* f = Make<Flappy>("flappy", {50, y, 0});
        f->missile = engine::TemplateRef{"templates/Missile"};
        return f;
    }
    // Both objects belong to the engine made in SetUp. The fixture only points at them and does
    // not destroy them.
    engine::GameObject* player_ = nullptr;
    engine::GameObject* container_ = nullptr;
};

TEST_F(FlappyTest, StartsSixAheadThenKeepsFiveAheadPlusItsLeadAtAnyFrameLength) {
    Flappy* f = NewShooter(3);
    E().Frame(0.25f);
    // The start places it, the same frame's update moves it on: its extra lead is the 10 x 1/60
    // it was tuned at, whatever the frame's length.
    EXPECT_FLOAT_EQ(f->transform().position().x, 0 + 5 + 10.f / 60);
    EXPECT_FLOAT_EQ(f->transform().position().y, 3);
    player_->transform().SetPosition({-7, 0, 0});
    E().Frame(1.f / 144);
    EXPECT_FLOAT_EQ(f->transform().position().x, -7 + 5 + 10.f / 60);
}

TEST_F(FlappyTest, TheFirstMissileComesOnceMoreThanTwoSecondsHavePassedUpAndRightOfIt) {
    Flappy* f = NewShooter(3);
    // 0.25 has an exact binary form, so eight frames sum to exactly 2 with no rounding. That lets
    // the test tell "more than 2 s" from "at least 2 s": the shot comes on the ninth frame, at
    // 2.25 s.
    for (int i = 0; i < 8; ++i) E().Frame(0.25f);  // exactly 2 s: not yet
    EXPECT_TRUE(container_->children().empty());
    const engine::Vec3 at = f->transform().position();
    E().Frame(0.25f);
    ASSERT_EQ(container_->children().size(), 1u);
    engine::GameObject* m = container_->children().front();
    // Where the shooter was when it fired, before this frame's move; no turn yet at creation.
    EXPECT_FLOAT_EQ(m->transform().position().x, at.x + 0.2f);
    EXPECT_FLOAT_EQ(m->transform().position().y, at.y + 0.2f);
    EXPECT_FLOAT_EQ(m->transform().rotation(), 0);
    // The count restarts at 0 and does not keep the 0.25 s left over, so the next missile again
    // takes nine of these frames and not eight.
    EXPECT_FLOAT_EQ(f->sinceLastMissile(), 0);
    for (int i = 0; i < 8; ++i) E().Frame(0.25f);
    EXPECT_EQ(container_->children().size(), 1u);  // the next one after another 2 s
    E().Frame(0.25f);
    EXPECT_EQ(container_->children().size(), 2u);
}

TEST_F(FlappyTest, AMissileAimsOnceTwoUnitsRightOfThePlayerAndNeverTurns) {
    player_->transform().SetPosition({3, 4, 0});
    engine::GameObject* m = E().Instantiate(engine::TemplateRef{"templates/Missile"}, {0, 0, 0}, 0);
    auto* b = m->GetComponent<FlappyBullet>();
    Frames(1);
    ASSERT_TRUE(b->aimed());
    // The player at (3, 4) plus two units to the right gives (5, 4) as seen from the missile at
    // the origin. Normalized, that is about (0.78, 0.62), an angle of about 38.7 degrees.
    const engine::Vec2 aim = engine::Vec2{5, 4}.Normalized();
    EXPECT_NEAR(b->heading().x, aim.x, 1e-6);
    EXPECT_NEAR(b->heading().y, aim.y, 1e-6);
    EXPECT_NEAR(m->transform().rotation(), std::atan2(4.f, 5.f) * 180 / 3.14159265f, 1e-3);
    // The player now lies in the opposite direction. A missile that aimed again would turn back,
    // while this one must keep its velocity of 3.5 times the first heading, about (2.73, 2.19).
    player_->transform().SetPosition({-30, -30, 0});
    Frames(30);
    auto* body = m->GetComponent<engine::Rigidbody2D>();
    EXPECT_NEAR(body->velocity().x, 3.5f * aim.x, 1e-4);
    EXPECT_NEAR(body->velocity().y, 3.5f * aim.y, 1e-4);
}

TEST_F(FlappyTest, AMissileVanishesOnAnyContactAndKillsOnlyThePlayer) {
    player_->AddComponent<game::PlayerOne>();
    struct Case {
        const char* what;
        bool trigger;
        bool player;
        long deaths;
    };
    // The cases share one engine and one player, so the fatal touch stands last and the zeros
    // before it are read while the player is still unhurt. The third case shows that a trigger on
    // the player removes the missile without killing.
    const Case cases[] = {
        {"a wall", false, false, 0},
        {"a trigger zone", true, false, 0},
        {"the player's trigger", true, true, 0},
        {"the player", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created 40 units from the player, so the missile cannot run into the player by itself
        // and the contact made by hand below is the one that counts.
        engine::Ref<engine::GameObject> m = E().Instantiate(engine::TemplateRef{"templates/Missile"}, {40, 0, 0}, 0);
        engine::GameObject* other = c.player ? player_ : Place("other", "wall", {41, 0, 0});
        Touch(*m->GetComponent<FlappyBullet>(), other, c.trigger);
        Frames(1);
        EXPECT_TRUE(Gone(m));
        EXPECT_EQ(Deaths(), c.deaths);
    }
}

TEST_F(FlappyTest, ResetRemovesAMissile) {
    engine::Ref<engine::GameObject> m = E().Instantiate(engine::TemplateRef{"templates/Missile"}, {40, 0, 0}, 0);
    m->GetComponent<FlappyBullet>()->ResetStatus();
    Frames(1);
    EXPECT_TRUE(Gone(m));
}

TEST_F(FlappyTest, LeavesInsideTheStretchOnlyAndComesBackOnReset) {
    struct Case {
        float playerX;
        bool stays;
    };
    // Both ends are outside the stretch: at 24 and 130 the shooter stays, while just inside, at
    // 24.01 and 129.99, it leaves.
    const Case cases[] = {{24, true}, {24.01f, false}, {129.99f, false}, {130, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerX);
        Flappy* f = NewShooter(3);
        player_->transform().SetPosition({c.playerX, 0, 0});
        Frames(2);
        EXPECT_EQ(f->gameObject()->activeSelf(), c.stays);
        // Back at x 0 the player is outside the stretch, so a shooter that merely tracked the
        // player's position would reappear in the next two frames.
        player_->transform().SetPosition({0, 0, 0});
        Frames(2);
        EXPECT_EQ(f->gameObject()->activeSelf(), c.stays);  // gone for good until a reset
        f->ResetStatus();
        EXPECT_TRUE(f->gameObject()->activeSelf());
        // A new shooter is made for each case, so the old one, active again after the reset, is
        // removed before the next begins.
        E().Destroy(f->gameObject());
        Frames(1);
    }
}

}  // namespace
