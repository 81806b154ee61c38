// The bee: bobbing between its marker heights while the player is within range, hanging still
// otherwise or without markers, its heading and its reset.
#include <gtest/gtest.h>

#include <cmath>

#include "game/hazards/Bee.h"
#include "tests/game/ShooterTestSupport.h"

namespace {

using game::Bee;

class BeeTest : public shootertest::ShooterTest {
protected:
    void SetUp() override {
        ShooterTest::SetUp();
        E().prefs().SetInt("level_num", 3);
        player_ = Place("Player", "Player", {0, 0, 0});
    }
    // A bee at `at` between markers at y `top` and `bottom` (a marker left out with NaN).
    Bee* NewBee(engine::Vec3 at, float top, float bottom, float speed = 2) {
        engine::GameObject* o = Place("bee", "Bee", at);
        Bee* b = o->AddComponent<Bee>();
        b->movespeed = speed;
        if (top == top) b->areaA = Place("areaA", "Untagged", {at.x, top, 0});
        if (bottom == bottom) b->areaB = Place("areaB", "Untagged", {at.x, bottom, 0});
        return b;
    }
    // Keeps the player `distance` to the right of the bee, so the range stays the same.
    void FramesBeside(Bee* b, float distance, int n) {
        for (int i = 0; i < n; ++i) {
            player_->transform().SetPosition(b->transform().position() + engine::Vec3{distance, 0, 0});
            Frames(1);
        }
    }
    engine::GameObject* player_ = nullptr;
};

TEST_F(BeeTest, WithinRangeItBobsBetweenTheMarkersOvershootingByAtMostOneMove) {
    Bee* b = NewBee({0, 0, 0}, 2, -1);
    const float move = b->movespeed * kDt;
    float highest = 0, lowest = 0;
    int turns = 0;
    int32_t heading = b->heading();
    for (int i = 0; i < 240; ++i) {  // 4 s at 2 units/s: past the top, down past the bottom, and up
        FramesBeside(b, 4.9f, 1);
        const float y = b->transform().position().y;
        highest = std::max(highest, y);
        lowest = std::min(lowest, y);
        if (b->heading() != heading) ++turns, heading = b->heading();
    }
    EXPECT_GT(highest, 2);
    EXPECT_LE(highest, 2 + move * 1.01f);
    EXPECT_LT(lowest, -1);
    EXPECT_GE(lowest, -1 - move * 1.01f);
    EXPECT_GE(turns, 2);
    EXPECT_FALSE(E().FindByName("areaA"));  // markers are taken once and removed
    EXPECT_FALSE(E().FindByName("areaB"));
}

TEST_F(BeeTest, HangsStillWithThePlayerAtTheRangeOrBeyondOrInactive) {
    struct Case {
        const char* what;
        float distance;
        bool playerActive;
        bool moves;
    };
    const Case cases[] = {
        {"4.9 away", 4.9f, true, true},
        {"exactly 5 away", 5.f, true, false},
        {"far", 40.f, true, false},
        {"near but inactive", 1.f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bee* b = NewBee({0, 0, 0}, 2, -1);
        player_->SetActive(c.playerActive);
        FramesBeside(b, c.distance, 30);
        EXPECT_EQ(b->transform().position().y != 0, c.moves);
        player_->SetActive(true);
        E().Destroy(b->gameObject());
        Frames(1);
    }
}

TEST_F(BeeTest, WithoutBothMarkersItHangsStillAndSaysSoOnce) {
    Bee* b = NewBee({3, 1, 0}, 2, NAN);
    b->gameObject()->name = "beeNine";
    FramesBeside(b, 1, 60);
    EXPECT_FALSE(b->hasHeights());
    EXPECT_EQ(b->transform().position(), (engine::Vec3{3, 1, 0}));
    EXPECT_EQ(LinesWith("beeNine"), 1);
    EXPECT_TRUE(E().FindByName("areaA"));  // a lone marker is left where it is
}

TEST_F(BeeTest, InitDirSetsTheHeadingForZeroAndOneOnly) {
    Bee* b = NewBee({0, 0, 0}, 2, -1);
    b->InitDir(1);
    EXPECT_EQ(b->heading(), 1);
    b->InitDir(7);
    EXPECT_EQ(b->heading(), 1);
    FramesBeside(b, 1, 10);
    EXPECT_LT(b->transform().position().y, 0);  // heading down
    b->InitDir(0);
    EXPECT_EQ(b->heading(), 0);
    b->InitDir(-1);
    EXPECT_EQ(b->heading(), 0);
}

TEST_F(BeeTest, TheResetBringsBackAnInactiveBeeAndLeavesAnActiveOneAlone) {
    Bee* b = NewBee({0, 0, 0}, 2, -1);
    FramesBeside(b, 1, 10);
    const engine::Vec3 at = b->transform().position();
    b->ResetStatus();
    EXPECT_EQ(b->transform().position(), at);
    b->gameObject()->SetActive(false);
    b->ResetStatus();
    EXPECT_TRUE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->transform().position(), at);  // no layout in this chapter: where it was
}

}  // namespace
