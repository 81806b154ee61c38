// The knife: hanging still, the drop, the kill (once) and the reset that hangs a spent blade again.
#include <gtest/gtest.h>

#include "game/hazards/Knife.h"
#include "tests/game/ShooterTestSupport.h"

namespace {

using game::Knife;

class KnifeTest : public shootertest::ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        E().prefs().SetInt("level_num", 3);  // no layout manager here: blades come back where they are
        Load(playertest::FloorAndPlayer());
        Frames(1);
    }
    // A blade hanging at `at` over the player's lane, with a trigger collider on a kinematic body
    // (so that, moved by its position, it still meets a player at rest), as in its template.
    Knife* NewKnife(engine::Vec3 at) {
        engine::GameObject* o = Place("knife", "Untagged", at);
        o->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::BodyType::Kinematic);
        auto* c = o->AddComponent<engine::BoxCollider2D>();
        c->isTrigger = true;
        c->size = {0.3f, 0.8f};
        return o->AddComponent<Knife>();
    }
};

TEST_F(KnifeTest, HangsStillUntilSprungThenShakesWhereItHangsBeforeItDrops) {
    for (float rate : {30.f, 60.f, 144.f}) {
        SCOPED_TRACE(rate);
        const float dt = 1.f / rate;
        Knife* k = NewKnife({8, 3, 0});  // beside the player
        Frames(60);
        EXPECT_FLOAT_EQ(k->transform().position().y, 3);
        EXPECT_FLOAT_EQ(k->transform().position().x, 8);
        k->BeginMove();
        k->BeginMove();  // a second touch changes nothing
        // Shaking: it swings visibly to both sides, at its height, for kShakeTime.
        float left = 8, right = 8;
        double t = 0;
        while (k->shaking()) {
            E().Frame(dt);
            t += dt;
            left = std::min(left, k->transform().position().x);
            right = std::max(right, k->transform().position().x);
            ASSERT_FLOAT_EQ(k->transform().position().y, 3);
            ASSERT_LT(t, 1.0);
        }
        EXPECT_NEAR(t, Knife::kShakeTime, dt);
        EXPECT_LT(left, 8 - 0.03f);
        EXPECT_GT(right, 8 + 0.03f);
        EXPECT_FLOAT_EQ(k->transform().position().x, 8) << "back on its line";
        EXPECT_TRUE(k->canMove);
        for (int i = 0; i < 10; ++i) E().Frame(dt);
        EXPECT_NEAR(k->transform().position().y, 3 - k->dropSpeed() * 10 * dt, 1e-3);
        k->gameObject()->SetActive(false);
    }
}

TEST_F(KnifeTest, ABladeThatMissesIsGoneWhereItLands) {
    Knife* k = NewKnife({8, 3, 0});  // beside the player, over the floor (top at y = -1)
    engine::GameObject* blade = k->gameObject();
    k->BeginMove();
    ASSERT_TRUE(FramesUntil([&] { return !blade->activeSelf(); }, 600));
    EXPECT_FALSE(k->canMove);
    EXPECT_EQ(Deaths(), 0);
    // Its point reached the floor's top, and it went no deeper than a frame's drop.
    EXPECT_NEAR(blade->transform().position().y, -1 + 0.4f, 0.15f);
    k->ResetStatus();
    EXPECT_TRUE(blade->activeSelf());
    EXPECT_FALSE(k->canMove);
}

TEST_F(KnifeTest, KillsThePlayerOnceAndVanishesThenTheResetHangsItAgain) {
    Knife* k = NewKnife({0, 3, 0});
    engine::GameObject* blade = k->gameObject();
    k->BeginMove();
    ASSERT_TRUE(FramesUntil([&] { return !blade->activeSelf(); }, 120));
    EXPECT_FALSE(k->canMove);
    EXPECT_EQ(Deaths(), 1);
    const float spentY = blade->transform().position().y;
    EXPECT_LT(spentY, 1);  // it met the player's head
    Frames(60);
    EXPECT_EQ(Deaths(), 1);
    // No layout in this chapter: back where it vanished, hanging still.
    k->ResetStatus();
    EXPECT_TRUE(blade->activeSelf());
    EXPECT_FALSE(k->canMove);
    Frames(30);
    EXPECT_FLOAT_EQ(blade->transform().position().y, spentY);
}

TEST_F(KnifeTest, TheResetLeavesADroppingBladeAlone) {
    Knife* k = NewKnife({5, 3, 0});  // beside the player: it falls past
    k->BeginMove();
    Frames(20);
    const engine::Vec3 before = k->transform().position();
    k->ResetStatus();
    EXPECT_TRUE(k->canMove);
    EXPECT_EQ(k->transform().position(), before);
    Frames(1);
    EXPECT_LT(k->transform().position().y, before.y);
}

TEST_F(KnifeTest, ABladeThatFellPastEveryoneIsPutAwaySoTheNextResetHangsItAgain) {
    Knife* k = NewKnife({25, 3, 0});  // off the floor: nothing stops it
    engine::GameObject* blade = k->gameObject();
    k->BeginMove();
    ASSERT_TRUE(FramesUntil([&] { return !blade->activeSelf(); }, 600));
    EXPECT_FALSE(k->canMove);
    EXPECT_LT(blade->transform().position().y, Knife::kLostBelowY);
    EXPECT_GT(blade->transform().position().y, Knife::kLostBelowY - k->dropSpeed() * kDt * 1.01f);
    EXPECT_EQ(Deaths(), 0);
    k->ResetStatus();
    EXPECT_TRUE(blade->activeSelf());
    EXPECT_FALSE(k->canMove);
}

TEST_F(KnifeTest, OnlyThePlayerSpendsTheBlade) {
    Knife* k = NewKnife({5, 3, 0});
    Touch(*k, Place("wall", "wall", {5, 2, 0}), false);
    Touch(*k, Place("zone", "Untagged", {5, 2, 0}), true);
    EXPECT_TRUE(k->gameObject()->activeSelf());
    EXPECT_EQ(Deaths(), 0);
}

}  // namespace
