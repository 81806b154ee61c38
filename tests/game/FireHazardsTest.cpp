// Fire: bolts across the screen and their delayed kill, drops that go out after landing (or
// below -8), flame shots that live half a second, and fire balls that only act on slopes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/hazards/FireBall.h"
#include "game/hazards/FireOne.h"
#include "game/hazards/Hfire.h"
#include "game/hazards/Huoyan.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "tests/support/GameKit.h"

namespace {

using gamekit::Json;

// With no rotation the top face lies at y 0: the centre is at -0.5 and the box is 1 high. A circle
// of radius 0.3 resting on it therefore has its centre at 0.3. A rotation in degrees tilts it
// about its own centre, so the surface at x 0 stays close to y 0.
Json Floor(float rotation = 0) {
    return {{"name", "Floor"},
            {"layer", "Ground"},
            {"position", {0, -0.5, 0}},
            {"rotation", rotation},
            {"components", Json::array({Json{{"type", "BoxCollider2D"}, {"size", {40, 1}}}})}};
}
// The order of the components matters: the wall test swaps the entry at index 2 for a FireOne and
// keeps the body and the trigger circle before it.
Json Bolt(float x) {
    return {{"name", "bolt"},
            {"position", {x, 3, 0}},
            {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}},
                                        Json{{"type", "CircleCollider2D"}, {"radius", 0.3}, {"isTrigger", true}},
                                        Json{{"type", "Hfire"}}})}};
}

// A flame shot on a kinematic body at the origin, not launched.
Json Flame() {
    // It has no collider, so the speed and lifetime tests that use it cannot be cut short by a
    // contact.
    return {{"name", "flame"},
            {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}},
                                        Json{{"type", "FireOne"}}})}};
}

class FireHazardsTest : public gamekit::GameKit {
protected:
    void Build(const gamekit::Scene& s) { E().LoadSceneFromJson(Json{{"objects", s.objects}}, "Fixture", "Fixture.json"); }
};

TEST_F(FireHazardsTest, ABoltFromTheRightEdgeIsRemovedOnceItPassesMinusSixteen) {
    gamekit::Scene s;
    s.Add(Bolt(14.55f));
    Build(s);
    // The Ref turns false once the component is destroyed, and the loop below uses that to end. A
    // plain pointer would dangle after the removal.
    engine::Ref<game::Hfire> bolt = E().FindByPath("bolt")->GetComponent<game::Hfire>();
    bolt->InitDir(0);
    EXPECT_FLOAT_EQ(bolt->transform().localScale().x, -1.f);
    // One physics step per frame, so every frame moves the bolt by a full step.
    const float dt = engine::Time::kFixedStep;
    // Read before each frame, so after the loop it holds the last position from before the frame
    // that removed the bolt. The limit of 5 s ends the loop if no removal comes.
    float lastX = 14.55f;
    while (bolt && E().time().time < 5) {
        lastX = bolt->transform().position().x;
        E().Frame(dt);
    }
    ASSERT_FALSE(bolt);
    // From 14.55 to -16 is 30.55 units, which at about 10 units a second takes close to 3.06 s.
    EXPECT_NEAR(E().time().time, 3.06, 0.05);
    EXPECT_GE(lastX, -16.f) << "it was there while inside the playfield";
}

TEST_F(FireHazardsTest, InitDirTakesOnlyLeftOrRight) {
    gamekit::Scene s;
    s.Add(Bolt(0));
    Build(s);
    auto* bolt = E().FindByPath("bolt")->GetComponent<game::Hfire>();
    EXPECT_EQ(bolt->dirId, 1);
    bolt->InitDir(0);
    // An id outside 0 and 1 must change nothing. Going left first makes this visible: the 0 that
    // remains is neither the rejected 3 nor the starting value 1.
    bolt->InitDir(3);
    EXPECT_EQ(bolt->dirId, 0);
    EXPECT_FLOAT_EQ(bolt->dirVector.x, -1.f);
    bolt->InitDir(1);
    EXPECT_FLOAT_EQ(bolt->dirVector.x, 1.f);
    EXPECT_FLOAT_EQ(bolt->transform().localScale().x, 1.f);
}

// Who the bolt kills 0.1 s after a touch: PlayerOne, else the chapter-four handler, else nobody.
TEST_F(FireHazardsTest, ABoltKillsWhatTouchedItATenthOfASecondLater) {
    enum class Body { PlayerOne, ChapterFour, Plain };
    for (Body kind : {Body::PlayerOne, Body::ChapterFour, Body::Plain}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Each kind gets its own engine, so no dying player, pending delayed call or clock time
        // carries over to the next one.
        NewEngine();
        gamekit::Scene s;
        Json extra = kind == Body::PlayerOne     ? Json{{"type", "PlayerOne"}}
                     : kind == Body::ChapterFour ? Json{{"type", "PlayerConllisions"}}
                                                 : Json{{"type", "Rigidbody2D"}, {"bodyType", "Static"}};
        Json player = gamekit::Player({0, 3});
        if (kind != Body::Plain) player["components"].push_back(extra);
        s.Add(player).Add(Bolt(0));
        Load(s);
        engine::Ref<game::Hfire> bolt = E().FindByPath("bolt")->GetComponent<game::Hfire>();
        engine::GameObject* who = E().FindByPath("Player");
        engine::LogCapture log;
        // Two touches: two delayed calls, one death.
        bolt->OnTriggerEnter2D(who->GetComponent<engine::Collider2D>());
        bolt->OnTriggerEnter2D(who->GetComponent<engine::Collider2D>());
        const double touched = E().time().time;
        // The 1e-4 absorbs the rounding of summed frame times. Six frames of 1/60 s reach the 0.1
        // s deadline, and without the slack the sum could fall just short and ask for a seventh.
        while (bolt && E().time().time < touched + 0.1 - 1e-4) {
            Frames(1);
            // The time is tested again because the frame just run may have reached the deadline,
            // where the bolt is allowed to be gone. Only after frames that end earlier must it
            // still exist.
            if (E().time().time < touched + 0.1 - 1e-4) {
                EXPECT_TRUE(bolt) << "gone too early";
            }
        }
        // The loop can stop right at the deadline with the delayed call still due, so one more
        // frame is given before the bolt must be gone.
        Frames(1);
        EXPECT_FALSE(bolt);
        int deaths = 0;
        // Searching backwards from index 0 can match only at the start of the line, so this is a
        // prefix test, and each matching line adds one. Two touches that each started a death
        // would give 2.
        for (const auto& l : log.Lines()) deaths += l.rfind("开始死亡了", 0) == 0;
        if (kind == Body::PlayerOne) {
            EXPECT_TRUE(who->GetComponent<game::PlayerOne>()->isDeading);
            EXPECT_EQ(deaths, 1);
        } else if (kind == Body::ChapterFour) {
            EXPECT_TRUE(who->GetComponent<game::PlayerConllisions>()->isDeading);
        } else {
            // The bolt goes out here too, although the object it touched has no handler to kill.
            EXPECT_EQ(deaths, 0);
        }
    }
}

// The gravity scale is 0 in the scene, so the fall from y 1 has to come from the Huoyan component.
// The time is counted from the landing and not from the start of the scene.
TEST_F(FireHazardsTest, ADropGoesOutATenthOfASecondAfterLanding) {
    gamekit::Scene s;
    s.Add(Floor()).Add(Json{{"name", "drop"},
                            {"tag", "Huoyan"},
                            {"position", {0, 1, 0}},
                            {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"gravityScale", 0}},
                                                        Json{{"type", "CircleCollider2D"}, {"radius", 0.3}},
                                                        Json{{"type", "Huoyan"}}})}});
    Build(s);
    engine::Ref<engine::GameObject> drop = E().FindByPath("drop");
    const float dt = engine::Time::kFixedStep;
    double landedAt = -1;
    float lastY = 1;
    while (drop && E().time().time < 2) {
        E().Frame(dt);
        // The frame may have destroyed the drop, so this must come before its position is read.
        if (!drop) break;
        const float y = drop->transform().position().y;
        // The 0.01 leaves room for the small upward correction when the drop settles on the floor.
        EXPECT_LE(y, lastY + 0.01f) << "a drop never rises";
        if (landedAt < 0 && y < 0.35f) landedAt = E().time().time;  // resting on the floor: centre at 0.3
        lastY = y;
    }
    ASSERT_FALSE(drop);
    // The value is still -1 if the drop vanished in the air, which would otherwise make the time
    // difference below meaningless.
    ASSERT_GE(landedAt, 0);
    // The tolerance is wide because landing is noticed at height 0.35, before the resting height
    // of 0.3, and only at the end of a whole step.
    EXPECT_NEAR(E().time().time - landedAt, 0.1, 0.045);
}

TEST_F(FireHazardsTest, ADropThatNeverLandsIsRemovedBelowMinusEight) {
    gamekit::Scene s;
    s.Add(Json{{"name", "drop"},
               {"tag", "Huoyan"},
               {"position", {0, -7, 0}},
               {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"gravityScale", 0}},
                                           Json{{"type", "CircleCollider2D"}, {"radius", 0.3}},
                                           Json{{"type", "Huoyan"}}})}});
    Build(s);
    engine::Ref<engine::GameObject> drop = E().FindByPath("drop");
    float lastY = 0;
    while (drop && E().time().time < 2) {
        // Taken before the frame, so at the end it is the height from which the last frame
        // started. It must not be below -8 yet, or the drop has outlived the limit by a frame.
        lastY = drop->transform().position().y;
        E().Frame(engine::Time::kFixedStep);
    }
    EXPECT_FALSE(drop);
    EXPECT_GE(lastY, -8.f) << "removed on the first frame below -8";
    // One unit lies between the start at -7 and the limit, so the drop has to fall at more than 5
    // units a second on average.
    EXPECT_LT(E().time().time, 0.2);
}

TEST_F(FireHazardsTest, ALaunchedFlameFliesAtOneSpeedAtEveryFrameRate) {
    for (float hz : {30.f, 60.f, 120.f, 144.f}) {
        SCOPED_TRACE(hz);
        NewEngine();
        gamekit::Scene s;
        s.Add(Flame());
        Load(s);
        engine::Ref<game::FireOne> flame = E().FindByPath("flame")->GetComponent<game::FireOne>();
        flame->Launch(1);
        const float from = flame->transform().position().x;
        // The cast rounds down, giving 12, 24, 48 and 57 frames. That is at most 0.4 s, short of
        // the half second after which the flame would be removed.
        for (int f = 0; f < static_cast<int>(0.4f * hz); ++f) E().Frame(1.f / hz);
        ASSERT_TRUE(flame);
        // 700 / 60 is about 11.67 units a second, a fixed number that must not vary with hz. The
        // upper bound for the distance is then about 4.67 units.
        EXPECT_NEAR(flame->rb->velocity().x, 700.f / 60.f, 1e-3);
        // Flying since the first frame's step: 0.4 s less at most one frame and one step.
        const float covered = flame->transform().position().x - from;
        EXPECT_GT(covered, 700.f / 60.f * (0.4f - 1.f / hz - engine::Time::kFixedStep) - 1e-3f);
        EXPECT_LT(covered, 700.f / 60.f * 0.4f + 1e-3f);
    }
}

TEST_F(FireHazardsTest, ALaunchedFlameIsRemovedOnTheFrameItsTimerReachesHalfASecond) {
    gamekit::Scene s;
    s.Add(Flame());
    Load(s);
    engine::Ref<game::FireOne> flame = E().FindByPath("flame")->GetComponent<game::FireOne>();
    // Not launched: it stays.
    Frames(60);
    ASSERT_TRUE(flame);
    EXPECT_FLOAT_EQ(flame->rb->velocity().x, 0);
    flame->Launch(-1);
    int frames = 0;
    while (flame && frames < 100) {
        Frames(1);
        ++frames;
        if (flame) {
            // A flame that is still there after a frame must have a timer under the limit. One
            // seen at 0.5 or more would have been removed a frame late.
            EXPECT_LT(flame->timer, 0.5f);
            EXPECT_NEAR(flame->rb->velocity().x, -700.f * gamekit::GameKit::kDt, 1e-3);
        }
    }
    EXPECT_FALSE(flame);
    // 30 frames of 1/60 s make 0.5 s, give or take the rounding of the sum.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
}

TEST_F(FireHazardsTest, BoltsAndFlamesGoOutAtAWallButFlyOutOfTheOneTheyStartIn) {
    // A wall (ground layer) at x 3..4, 2 units high around the lanes at y 3, and a trigger of the
    // ground layer at x -3 that fire flies through.
    auto wall = [](const char* name, float x, bool trigger) {
        return Json{{"name", name},
                    {"layer", "Ground"},
                    {"position", {x, 3, 0}},
                    {"components", Json::array({Json{{"type", "BoxCollider2D"}, {"size", {1, 2}}, {"isTrigger", trigger}}})}};
    };
    struct Case {
        const char* what;
        bool flame;
        float from;   // start x, flying right
        float goneBy;  // gone before its centre passes this x (0: still flying after 0.4 s)
    };
    // The 3.3 is the wall's near face at x 3 plus the circle's radius of 0.3. The bolt from -5
    // covers about 4 units in 0.4 s and ends near -1, beyond the trigger's far side at -2.5, so it
    // really crosses the zone.
    const Case cases[] = {
        {"bolt into the wall", false, 0, 3.3f},
        {"flame into the wall", true, 1.5f, 3.3f},
        {"bolt through a trigger", false, -5, 0},
        {"bolt out of the wall it starts in", false, 3.5f, 0},
        {"flame out of the wall it starts in", true, 3.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        gamekit::Scene s;
        s.Add(wall("wall", 3.5f, false));
        s.Add(wall("zone", -3, true));
        Json shot = Bolt(c.from);
        // Only the behaviour changes. The flame keeps the trigger circle that Flame() lacks and
        // needs here to meet the wall, and the object keeps the name "bolt" that the lookup below
        // uses.
        if (c.flame) shot["components"][2] = Json{{"type", "FireOne"}};
        s.Add(shot);
        Build(s);
        engine::GameObject* o = E().FindByPath("bolt");
        engine::Ref<engine::GameObject> alive(o);
        // A bolt needs no such call, since its direction starts as 1, to the right.
        if (c.flame) o->GetComponent<game::FireOne>()->Launch(1);
        float lastX = c.from;
        while (alive && E().time().time < 0.4) {
            // The plain pointer may be used here because the loop condition has just checked the
            // Ref to the same object.
            lastX = o->transform().position().x;
            Frames(1);
        }
        if (c.goneBy == 0) {
            EXPECT_TRUE(alive) << "stopped at " << lastX;
        } else {
            EXPECT_FALSE(alive);
            EXPECT_LT(lastX, c.goneBy);
        }
    }
}

TEST_F(FireHazardsTest, AFireBallActsOnlyOnASlope) {
    struct Case {
        float slopeDegrees;  // the floor's tilt; the normal's x is -sin of it
        bool acts;
    };
    // The normal's x is 0, -0.05 and about -0.32 in turn. The middle case shows that a slight tilt
    // still counts as flat ground.
    for (const Case& c : {Case{0, false}, Case{2.866f, false} /* normal x -0.05 */, Case{18.43f, true}}) {
        SCOPED_TRACE(c.slopeDegrees);
        NewEngine();
        gamekit::Scene s;
        s.Add(Floor(c.slopeDegrees))
            .Add(Json{{"name", "ball"},
                      {"position", {0, 1, 0}},
                      {"components", Json::array({Json{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}},
                                                  Json{{"type", "CircleCollider2D"}, {"radius", 0.45}},
                                                  Json{{"type", "FireBall"}, {"ground", {"Ground"}}, {"rotateSpeed", 30}}})}});
        // Opened before Load so that lines written while the scene loads are caught as well: the
        // acting case expects 11 although only ten frames are run below.
        engine::LogCapture log;
        Load(s);
        Frames(10);
        auto* ball = E().FindByPath("ball")->GetComponent<game::FireBall>();
        int logged = 0;
        for (const auto& l : log.Lines()) logged += l.rfind("射线距离：", 0) == 0;
        if (c.acts) {
            EXPECT_GT(ball->transform().rotation(), 0.f);
            EXPECT_GT(ball->rb->velocity().x, 0.f) << "pushed up the slope, to the right";
            EXPECT_EQ(ball->rb->gravityScale(), 0.f) << "the ball floats higher than its half width";
            EXPECT_EQ(logged, 11);
        } else {
            // These are the values the ball starts with. On flat ground it must leave its
            // rotation, velocity and gravity scale alone and log nothing.
            EXPECT_EQ(ball->transform().rotation(), 0.f);
            EXPECT_EQ(ball->rb->velocity().x, 0.f);
            EXPECT_EQ(ball->rb->velocity().y, 0.f);
            EXPECT_EQ(ball->rb->gravityScale(), 1.f);
            EXPECT_EQ(logged, 0);
        }
    }
}

TEST_F(FireHazardsTest, ASpawnerCopiesItsHazardOnItsBeatAndLaunchesFlames) {
    UseOwnContent();
    // The name has to match the spawner's "hazard" field, and the asset is written before the
    // scene is loaded so that it is there to be copied.
    WriteAsset("Flame", R"({"name": "Flame", "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
                                                            {"type": "FireOne"}]})");
    gamekit::Scene s;
    s.Add(Json{{"name", "Spout"},
               {"position", {2, 1, 0}},
               {"components", Json::array({Json{{"type", "HazardSpawner"}, {"hazard", "Flame"}, {"interval", 1},
                                                {"firstDelay", 0.5}, {"launchDirection", -1}}})}});
    Load(s);
    EXPECT_EQ(E().FindByName("Flame"), nullptr) << "nothing before the first delay";
    while (E().time().time < 0.52) Frames(1);
    engine::GameObject* flame = E().FindByName("Flame");
    ASSERT_NE(flame, nullptr);
    // The exact match needs the wait to end before the flame first moves. At about 11.67 units a
    // second, one frame of 1/60 s would shift it by nearly 0.2.
    EXPECT_FLOAT_EQ(flame->transform().position().x, 2.f);
    EXPECT_TRUE(flame->GetComponent<game::FireOne>()->beginLaunch);
    EXPECT_FLOAT_EQ(flame->GetComponent<game::FireOne>()->direction, -1.f);
    EXPECT_FLOAT_EQ(flame->transform().localScale().x, -1.f) << "sent left, drawn mirrored";
    // One second later the first has burnt out and the next is on its way.
    while (E().time().time < 1.55) Frames(1);
    // The copies are due near 0.5 s and 1.5 s, and a flame lives half a second. A first flame
    // still burning would make the count 3, and a missed second beat would make it 1.
    EXPECT_EQ(E().FindAllWithTag("Untagged").size(), 2u) << "the spout and one flame";
}

}  // namespace
