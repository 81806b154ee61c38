// PlayerOne: one live player carried across scenes, the joystick, the ground and air jumps, and
// the animation parameters that follow the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/player/PlayerOne.h"
#include "game/progress/ProgressKeys.h"
#include "tests/game/PlayerTestSupport.h"

namespace {

using engine::JoystickMove;
using engine::Vec2;
using game::PlayerOne;

// Drives a live player over a flat floor through real engine frames and reads back what the player
// did to its body, animator, jump phase and dust effect. LoadFloor builds the scene and runs two
// frames, so start has run and the ground test has a result before a test sends input. The
// accessors go through PlayerOne::Instance at each call, so they follow a new engine after
// NewEngine, but they dereference it unchecked and need a live player. Table tests build a new
// engine per row, because the player otherwise survives scene loads.
class PlayerOneTest : public playertest::GameTest {
protected:
    void LoadFloor(const playertest::BodyOptions& o = {}) {
        Load(playertest::FloorAndPlayer(o));
        Frames(2);  // starts run, the ground test sees the floor
    }
    PlayerOne* Player() { return PlayerOne::Instance.get(); }
    engine::Rigidbody2D* Body() { return Player()->rb.get(); }
    engine::Animator* Anim() { return Player()->anim.get(); }
    Vec2 Velocity() { return Body()->velocity(); }
    int DustPlays() { return Player()->playerPs->playCount(); }
    void Stick(const std::string& name, Vec2 axis) { E().input().RaiseJoystickMove({name, axis}); }
};

// ---------------------------------------------------------------- creation and lifetime

TEST_F(PlayerOneTest, NewcomerRemovesItselfWhileAPlayerIsLive) {
    LoadFloor();
    PlayerOne* first = Player();
    ASSERT_NE(first, nullptr);
    Stick("joystick", {1, 0});
    TapJump();
    const engine::Vec3 before = first->transform().position();
    const int phase = first->jumpPhase();
    // Phase 2 differs from the 1 of a player that has not jumped, so finding it unchanged below
    // shows that creating the copy reset nothing on the live player.
    ASSERT_EQ(phase, 2);

    engine::GameObject* copy = E().Instantiate(engine::TemplateRef{"templates/Player"});
    // Checked before any frame runs: the copy must already be dead when Instantiate returns, not
    // at the end of the next frame.
    EXPECT_FALSE(copy->alive());
    EXPECT_EQ(PlayerOne::Instance.get(), first);
    EXPECT_EQ(first->transform().position(), before);
    EXPECT_EQ(first->jumpPhase(), phase);
    E().Frame(kDt);
    EXPECT_EQ(E().FindAllWithTag("Player").size(), 1u);
}

TEST_F(PlayerOneTest, CarriedIntoTheNextSceneWhereTheSceneCopyRemovesItself) {
    // Set before the load because the player decides by this number whether to stay; with 4 it
    // would remove itself.
    E().prefs().SetInt(game::keys::kLevelNum, 1);
    LoadFloor();
    PlayerOne* first = Player();
    const engine::Vec3 start = first->DefaultPosition;
    EXPECT_EQ(start, first->transform().position());
    EXPECT_FALSE(first->mapManager);
    Stick("joystick", {1, 0});
    // Thirty frames are half a second, so 3 units/s gives at most 1.5 units. The bound of 1 below
    // leaves room for slowing by floor friction.
    Frames(30);
    const float walkedTo = first->transform().position().x;
    ASSERT_GT(walkedTo, 1.f);

    // The next chapter's scene holds its own copy, elsewhere, and a map manager.
    Load(R"({"objects": [
        { "name": "PlayingTwo", "children": [ { "name": "MapManager" } ] },
        { "template": "templates/Player", "position": [40, 5, 0] } ]})",
         "Next");
    ASSERT_EQ(E().FindAllWithTag("Player").size(), 1u);
    EXPECT_EQ(PlayerOne::Instance.get(), first);
    EXPECT_EQ(E().FindWithTag("Player"), first->gameObject());
    // The scene's copy was placed at x = 40, so the walked x also tells which of the two survived.
    EXPECT_FLOAT_EQ(first->transform().position().x, walkedTo);
    // Start ran once, in the first scene: the start point and the missing map manager stay.
    Frames(1);
    EXPECT_EQ(first->DefaultPosition, start);
    EXPECT_FALSE(first->mapManager);
}

TEST_F(PlayerOneTest, FindsTheChapterTwoMapManagerAtStart) {
    Load(R"({"objects": [
        { "name": "PlayingTwo", "children": [ { "name": "MapManager" } ] },
        { "template": "templates/Player", "position": [0, 0, 0] } ]})");
    Frames(1);
    ASSERT_TRUE(Player()->mapManager);
    EXPECT_EQ(Player()->mapManager->Path(), "PlayingTwo/MapManager");
}

TEST_F(PlayerOneTest, RemovesItselfInChapterFourOnly) {
    struct Case {
        int levelNum;
        bool kept;
    };
    for (Case c : {Case{4, false}, Case{1, true}, Case{3, true}, Case{0, true}}) {
        SCOPED_TRACE("level_num " + std::to_string(c.levelNum));
        NewEngine();
        E().prefs().SetInt(game::keys::kLevelNum, c.levelNum);
        // LoadFloor never dereferences Player(), so it also serves the chapter 4 row, where no
        // player is left afterwards.
        LoadFloor();
        EXPECT_EQ(static_cast<bool>(PlayerOne::Instance), c.kept);
        EXPECT_EQ(E().FindWithTag("Player") != nullptr, c.kept);
        if (c.kept) {
            // The new scene has no player of its own, so one found after this load can only have
            // been carried over.
            Load(R"({"objects": []})", "Empty");
            EXPECT_NE(E().FindWithTag("Player"), nullptr);
        }
    }
}

// ---------------------------------------------------------------- joystick

TEST_F(PlayerOneTest, JoystickMoves) {
    struct Case {
        const char* what;
        const char* name;
        Vec2 axis;
        float vx;      // horizontal speed right after the event
        float walk;    // "Walk"
        float facing;  // facedircetion and scale x
    };
    // Speed is 3 times the horizontal axis and "Walk" is its size without the sign: -0.5 gives
    // -1.5 and 0.5, and the 0.3 of vertical axis does not count. A move with x = 0 still faces
    // right, while a facing of 0 in the table means that no move was accepted.
    const Case cases[] = {
        {"another joystick is ignored", "joystick2", {1, 0}, 0, 0, 0},
        {"release before any move changes nothing", "joystick", {0, 0}, 0, 0, 0},
        {"full right walks at 3 units/s", "joystick", {1, 0}, 3, 1, 1},
        {"half left walks left at 1.5", "joystick", {-0.5f, 0.3f}, -1.5f, 0.5f, -1},
        {"straight up stops and faces right", "joystick", {0, 1}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        LoadFloor();
        Stick(c.name, c.axis);
        EXPECT_FLOAT_EQ(Velocity().x, c.vx);
        EXPECT_FLOAT_EQ(Anim()->GetFloat("Walk"), c.walk);
        EXPECT_FLOAT_EQ(Player()->facedircetion, c.facing);
        // With no accepted move the scale keeps the 1 it was loaded with, although the facing is
        // still 0.
        EXPECT_FLOAT_EQ(Player()->transform().localScale().x, c.facing == 0 ? 1.f : c.facing);
        EXPECT_FALSE(Anim()->GetBool("Run"));
    }
}

TEST_F(PlayerOneTest, ReleaseKeepsTheSpeedAndOnlyPutsTheFacingBack) {
    LoadFloor();
    Stick("joystick", {-1, 0});
    Frames(3);
    // The scale is turned the wrong way by hand, so that the -1 below can come only from the
    // release event restoring the remembered facing.
    Player()->transform().SetLocalScale({1, 1, 1});
    const Vec2 v = Velocity();
    ASSERT_LT(v.x, -2.5f);
    Stick("joystick", {0, 0});
    // No frame runs between the two readings, so the speeds must match exactly; friction has no
    // chance to act.
    EXPECT_EQ(Velocity(), v);
    EXPECT_FLOAT_EQ(Player()->transform().localScale().x, -1.f);
    EXPECT_FLOAT_EQ(Anim()->GetFloat("Walk"), 1.f);
}

TEST_F(PlayerOneTest, ListensToTheJoystickOnlyWhileActive) {
    LoadFloor();
    engine::GameObject* obj = Player()->gameObject();
    obj->SetActive(false);
    Stick("joystick", {-1, 0});
    // The facing starts at 0 and both events push left, so a 0 here means the first event was not
    // heard at all rather than heard and undone.
    EXPECT_FLOAT_EQ(Player()->facedircetion, 0.f);
    obj->SetActive(true);
    Stick("joystick", {-1, 0});
    EXPECT_FLOAT_EQ(Player()->facedircetion, -1.f);
    EXPECT_FLOAT_EQ(Velocity().x, -3.f);
}

// ---------------------------------------------------------------- jumps

TEST_F(PlayerOneTest, GroundJumpGoesStraightUpWithDust) {
    LoadFloor();
    Stick("joystick", {1, 0});
    E().Frame(kDt);
    ASSERT_GT(Velocity().x, 2.5f);
    ASSERT_TRUE(Player()->isGround);
    TapJump();
    // The jump replaces the velocity instead of adding to it: the walking speed of over 2.5
    // becomes 0. The exact 6 also shows that gravity has not yet acted on the new speed when the
    // frame ends.
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    EXPECT_EQ(Player()->jumpPhase(), 2);
    EXPECT_TRUE(Anim()->GetBool("Jumping"));
    EXPECT_FALSE(Anim()->GetBool("HighJump"));
    EXPECT_EQ(DustPlays(), 1);
}

TEST_F(PlayerOneTest, JumpFromTheAirWithoutAGroundJumpDoesNothing) {
    playertest::BodyOptions o;
    o.startY = 4;
    LoadFloor(o);
    ASSERT_FALSE(Player()->isGround);
    // The body has fallen for just two frames, well short of the fall speed that forbids an air
    // jump, so it is the phase that refuses the press: an air jump needs the 2 left by a ground
    // jump.
    ASSERT_EQ(Player()->jumpPhase(), 1);
    TapJump();
    EXPECT_LT(Velocity().y, 0.f);
    EXPECT_FALSE(Anim()->GetBool("HighJump"));
    EXPECT_EQ(DustPlays(), 0);
}

TEST_F(PlayerOneTest, AirJumpUntilTheFallIsFasterThanTwo) {
    struct Case {
        const char* what;
        float pressBelow;  // press once the vertical speed is below this
        bool airJump;
    };
    const Case cases[] = {
        {"rising", 3.f, true},
        {"falling slowly", -1.5f, true},
        {"falling faster than 2", -2.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        LoadFloor();
        TapJump();
        // The press comes in the frame after the speed first passes the threshold. Below 3 the
        // body is still rising, just past -1.5 there is room before the limit of 2, and -2.1 is
        // already beyond it.
        ASSERT_TRUE(FramesUntil([&] { return Velocity().y < c.pressBelow; }));
        TapJump();
        if (c.airJump) {
            EXPECT_EQ(Velocity(), (Vec2{0, 6}));
            EXPECT_TRUE(Anim()->GetBool("HighJump"));
            EXPECT_FALSE(Anim()->GetBool("Jumping"));
            EXPECT_EQ(Player()->jumpPhase(), 1);
        } else {
            EXPECT_LT(Velocity().y, -2.f);
            EXPECT_FALSE(Anim()->GetBool("HighJump"));
        }
        EXPECT_EQ(DustPlays(), 1);  // only the ground jump
        // One air jump at most: a third press never lifts the player again.
        if (c.airJump) {
            // Waits until the rise has dropped below 5, because a third jump that worked would set
            // the speed back to 6 and fail the check after it.
            FramesUntil([&] { return Velocity().y < 5.f; });
            TapJump();
            EXPECT_LT(Velocity().y, 5.f);
        }
    }
}

TEST_F(PlayerOneTest, JumpingClearsWhenFallingAndHighJumpOnLanding) {
    // Drag keeps the fall slower than 6 units/s, so only the landing can clear "HighJump".
    playertest::BodyOptions o;
    o.linearDrag = 2;
    LoadFloor(o);
    TapJump();
    EXPECT_TRUE(Anim()->GetBool("Jumping"));
    ASSERT_TRUE(FramesUntil([&] { return Velocity().y < -1.f; }));
    E().Frame(kDt);
    EXPECT_FALSE(Anim()->GetBool("Jumping"));

    NewEngine();
    LoadFloor(o);
    TapJump();
    // Five frames take the body off the floor; a press while isGround still holds would not count
    // as an air jump.
    Frames(5);
    TapJump();
    ASSERT_TRUE(Anim()->GetBool("HighJump"));
    float fastest = 0;
    ASSERT_TRUE(FramesUntil([&] {
        fastest = std::min(fastest, Velocity().y);
        // The frame that finds the ground is left out, since the flag may be cleared from then on.
        if (!Player()->isGround) {
            EXPECT_TRUE(Anim()->GetBool("HighJump"));
        }
        return Player()->isGround;
    }));
    // The two bounds check the setup itself: the body really fell, yet stayed slower than 6, so
    // the speed cannot have cleared the flag before the landing did.
    EXPECT_LT(fastest, -2.f);
    EXPECT_GT(fastest, -6.f);
    E().Frame(kDt);
    EXPECT_FALSE(Anim()->GetBool("HighJump"));
    // Landed: the next press is a ground jump again.
    Frames(20);
    TapJump();
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    // One puff for each of the two ground jumps and none for the air jump between them.
    EXPECT_EQ(DustPlays(), 2);
}

TEST_F(PlayerOneTest, JumpMobileFollowsTheSameRule) {
    LoadFloor();
    Player()->JumpMobile();
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    EXPECT_EQ(Player()->jumpPhase(), 2);
    Player()->JumpMobile();  // still on the ground until the next ground test: nothing
    EXPECT_EQ(Player()->jumpPhase(), 2);
    Frames(5);
    // Calling by name must reach the same method as the direct call: the phase goes from 2 to 1,
    // as after an air jump from the keyboard.
    EXPECT_TRUE(Player()->CallOperation("JumpMobile"));
    EXPECT_TRUE(Anim()->GetBool("HighJump"));
    EXPECT_EQ(Player()->jumpPhase(), 1);
    EXPECT_EQ(DustPlays(), 1);
}

TEST_F(PlayerOneTest, GroundJumpPlaysTheJumpSoundAndAirJumpDoesNot) {
    playertest::CountingAudio audio;
    std::string scene = playertest::FloorAndPlayer();
    // The first "[" of the fixture text opens the object list, so the sound manager becomes its
    // first entry and the comma separates it from the floor.
    scene.insert(scene.find("[") + 1, std::string(playertest::kSoundManagerEntry) + ",");
    Load(scene);
    Frames(2);
    TapJump();
    EXPECT_EQ(audio.Plays("Jump"), 1);
    Frames(5);
    TapJump();
    EXPECT_TRUE(Anim()->GetBool("HighJump"));
    EXPECT_EQ(audio.Plays("Jump"), 1);
    // The total rules out an air jump that plays a sound through some other source.
    EXPECT_EQ(audio.TotalPlays(), 1);
}

// ---------------------------------------------------------------- animation and the run sequence

TEST_F(PlayerOneTest, IdleEveryFrameAndTheRunSequence) {
    LoadFloor();
    Stick("joystick", {1, 0});
    EXPECT_TRUE(Anim()->IsTriggerSet("Idle"));
    // Cleared by hand so that the next check passes only if the single frame in between sets the
    // trigger again.
    Anim()->ResetTrigger("Idle");
    E().Frame(kDt);
    EXPECT_TRUE(Anim()->IsTriggerSet("Idle"));

    // The stick has already set "Walk" to 1; putting it back to 0 makes the 1 below the work of
    // BeginRunAnim.
    Anim()->SetFloat("Walk", 0);
    const double started = E().time().time;
    EXPECT_TRUE(Player()->CallOperation("BeginRunAnim"));
    EXPECT_FLOAT_EQ(Anim()->GetFloat("Walk"), 1.f);
    EXPECT_FALSE(Anim()->GetBool("Run"));
    ASSERT_TRUE(FramesUntil([&] { return Anim()->GetBool("Run"); }));
    EXPECT_GE(E().time().time - started, 0.3 - 1e-6);
    // At 60 frames a second 0.3 s is 18 frames, and the upper bound of 0.325 s allows one more, so
    // the flag must rise on frame 18 or 19.
    EXPECT_LT(E().time().time - started, 0.3 + 1.5 * kDt);
    // The running speed uses the horizontal input, which stays 0: the walk stops.
    EXPECT_FLOAT_EQ(Velocity().x, 0.f);
    E().Frame(kDt);
    EXPECT_FALSE(Anim()->GetBool("Run"));
}

TEST_F(PlayerOneTest, HeldJumpNeedsTheButtonAndTheGround) {
    LoadFloor();
    Player()->Jump();
    EXPECT_LT(Velocity().y, 1.f);
    // No release is queued, so the button stays held for the rest of the test and the later Jump
    // calls differ only in whether the player is on the ground.
    E().input().QueueKey(engine::Key::Space, true);
    E().Frame(kDt);
    ASSERT_EQ(Velocity(), (Vec2{0, 6}));  // the keyboard jump of this frame
    Frames(20);
    const float vy = Velocity().y;
    Player()->Jump();  // held, but in the air
    EXPECT_FLOAT_EQ(Velocity().y, vy);
    ASSERT_TRUE(FramesUntil([&] { return Player()->coll->IsTouchingLayers(Player()->ground); }));
    // Cleared so that the true at the end can come only from this Jump call, not from the earlier
    // keyboard jump.
    Anim()->SetBool("Jumping", false);
    Player()->Jump();
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    EXPECT_TRUE(Anim()->GetBool("Jumping"));
}

}  // namespace
