// TouchButton and TestScripts: the on-screen jump button, the fixed touch square, the button's own
// jump phase, and the left shift probe.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/Log.h"
#include "game/player/PlayerOne.h"
#include "game/player/TestScripts.h"
#include "game/player/TouchButton.h"
#include "tests/game/PlayerTestSupport.h"

namespace {

using engine::Vec2;
using game::TouchButton;

// The button shares the player's object, so these tests see both its own phase and the player's. A
// phase of 1 means the next accepted jump is a ground jump, and 2 means an air jump is still to
// come. The looping tests call NewEngine and then LoadFloor for each case, and LoadFloor looks
// button_ up again in the new scene.
class TouchButtonTest : public playertest::GameTest {
protected:
    // Loads a floor with the player standing on it and runs two frames, so that the foot check has
    // seen the ground before a test presses anything. The isGround check guards that start: a
    // player still in the air would take the first press differently.
    void LoadFloor(bool receiveTouchStarts = false, bool withSound = false) {
        playertest::BodyOptions o;
        // The fragment ends in a comma because it goes in ahead of further entries in the player's
        // component list.
        o.extraComponents = R"({ "type": "TouchButton", "ground": ["Ground"], "groundObject": "Player/Foot", )"
                            R"("receiveTouchStarts": )" +
                            std::string(receiveTouchStarts ? "true" : "false") + " },";
        std::string scene = playertest::FloorAndPlayer(o);
        // Placed right after the first bracket, so the sound manager comes before the floor and
        // the player.
        if (withSound) scene.insert(scene.find("[") + 1, std::string(playertest::kSoundManagerEntry) + ",");
        Load(scene);
        Frames(2);
        button_ = E().FindWithTag("Player")->GetComponent<TouchButton>();
        ASSERT_NE(button_, nullptr);
        ASSERT_TRUE(button_->isGround);
    }
    Vec2 Velocity() { return button_->rb->velocity(); }
    int DustPlays() { return game::PlayerOne::Instance->playerPs->playCount(); }

    TouchButton* button_ = nullptr;
};

// The name must match whole and in case: "jumpbutton" differs only in its capitals and
// "JumpButton2" only by its last character, and neither jumps. A jump sets the upward speed to 6,
// so anything under 1 is enough to show that none happened.
TEST_F(TouchButtonTest, OnlyTheJumpButtonJumps) {
    for (const char* name : {"Jump", "jumpbutton", "JumpButton2", ""}) {
        SCOPED_TRACE(name);
        NewEngine();
        LoadFloor();
        E().input().RaiseButtonDown(name);
        EXPECT_LT(Velocity().y, 1.f);
        EXPECT_EQ(button_->jumpPhase(), 1);
    }
    NewEngine();
    LoadFloor();
    E().input().RaiseButtonDown("JumpButton");
    // No frame runs between the press and this check, so gravity has not yet changed the speed and
    // it can be compared exactly.
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    EXPECT_EQ(button_->jumpPhase(), 2);
    // Disabled, it no longer listens.
    Frames(5);
    // In phase 2 a press that was heard could still give an air jump, putting the speed back to 6
    // and the phase to 1. Five frames of gravity have brought the speed below 6, so both checks
    // would show it.
    button_->SetEnabled(false);
    E().input().RaiseButtonDown("JumpButton");
    EXPECT_LT(Velocity().y, 6.f);
    EXPECT_EQ(button_->jumpPhase(), 2);
}

// The square takes x strictly between 785 and 845 and y strictly between 45 and 105. A point half
// a unit inside the upper corner jumps, while a point on each of the four edges does not. The
// position is logged in either case, before or without a jump.
TEST_F(TouchButtonTest, TouchSquareBoundsAreExcluded) {
    struct Case {
        Vec2 at;
        const char* line;
        bool jumps;
    };
    const Case cases[] = {
        {{800, 60}, "Touch=(800.0, 60.0)", true},
        {{844.5f, 104.5f}, "Touch=(844.5, 104.5)", true},
        {{785, 60}, "Touch=(785.0, 60.0)", false},
        {{845, 60}, "Touch=(845.0, 60.0)", false},
        {{800, 45}, "Touch=(800.0, 45.0)", false},
        {{800, 105}, "Touch=(800.0, 105.0)", false},
        {{100, 60}, "Touch=(100.0, 60.0)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        NewEngine();
        LoadFloor();
        engine::LogCapture log;
        // Called directly, so the scene's receiveTouchStarts setting, false here, plays no part.
        button_->On_TouchStart(c.at);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(button_->jumpPhase(), c.jumps ? 2 : 1);
        if (c.jumps) {
            EXPECT_EQ(Velocity(), (Vec2{0, 6}));
        } else {
            EXPECT_LT(Velocity().y, 1.f);
        }
    }
}

TEST_F(TouchButtonTest, TouchStartsReachItOnlyWhenTheSceneAsks) {
    for (bool receive : {false, true}) {
        SCOPED_TRACE(receive ? "receiving" : "not receiving");
        NewEngine();
        LoadFloor(receive);
        engine::LogCapture log;
        // The point lies inside the jump square, so a delivered touch must both log its line and
        // jump. With the setting off, neither happens.
        E().input().RaiseTouchStart({800, 60});
        EXPECT_EQ(log.Lines().size(), receive ? 1u : 0u);
        EXPECT_EQ(button_->jumpPhase(), receive ? 2 : 1);
    }
}

TEST_F(TouchButtonTest, OnThePlayerAGroundJumpThenOneAirJumpInThePlayersPhase) {
    playertest::CountingAudio audio;
    LoadFloor(false, true);
    button_->JumpMobile();
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    EXPECT_TRUE(button_->anim->GetBool("Jumping"));
    EXPECT_EQ(audio.Plays("Jump"), 1);
    EXPECT_EQ(DustPlays(), 1);
    // A finger and the keys play by one phase, the player's: no third jump by mixing them.
    EXPECT_EQ(game::PlayerOne::Instance->jumpPhase(), 2);

    Frames(10);  // rising, off the ground
    ASSERT_FALSE(button_->isGround);
    // Ten frames of gravity have slowed the rise, yet the speed is exactly 6 again: the air jump
    // sets the vertical speed instead of adding to it.
    button_->JumpMobile();
    EXPECT_EQ(Velocity(), (Vec2{0, 6}));
    EXPECT_FALSE(button_->anim->GetBool("Jumping"));
    EXPECT_TRUE(button_->anim->GetBool("HighJump"));
    EXPECT_EQ(button_->jumpPhase(), 1);
    EXPECT_EQ(audio.TotalPlays(), 1);  // no sound ...
    EXPECT_EQ(DustPlays(), 1);         // ... and no dust for the air jump

    // Airborne in phase 1: nothing.
    Frames(5);
    const float vy = Velocity().y;
    button_->JumpMobile();
    EXPECT_FLOAT_EQ(Velocity().y, vy);
}

// The air jump is still owed after the ground jump, but it is refused once the fall is faster than
// 2. Waiting for -2.05 puts the press clearly past that limit. The phase still ends at 1, as it
// does after an air jump that took place.
TEST_F(TouchButtonTest, NoAirJumpOnceFallingFasterThanTwo) {
    LoadFloor();
    button_->JumpMobile();
    ASSERT_TRUE(FramesUntil([&] { return Velocity().y < -2.05f; }));
    button_->JumpMobile();
    EXPECT_LT(Velocity().y, -2.f);
    EXPECT_FALSE(button_->anim->GetBool("HighJump"));
    EXPECT_EQ(button_->jumpPhase(), 1);
}

TEST(TestScriptsTest, LeftShiftPressAndReleaseAreLogged) {
    game::RegisterGameTypes();
    datatest::TempFolder dir;
    datatest::QuietLog quiet;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.Path();
    engine::Engine e(cfg);
    e.LoadSceneFromJson(engine::Json::parse(R"([{ "name": "Probe", "components": [ { "type": "TestScripts" } ] }])"),
                        "Probe");
    // Capturing starts after the scene is loaded, so only lines from the frames below are
    // compared.
    engine::LogCapture log;
    e.Frame(1 / 60.f);
    e.input().QueueKey(engine::Key::LeftShift, true);
    e.Frame(1 / 60.f);
    e.Frame(1 / 60.f);  // held: no new line
    e.input().QueueKey(engine::Key::LeftShift, false);
    e.Frame(1 / 60.f);
    // A tap inside one frame gives both lines, press first.
    e.input().QueueKey(engine::Key::LeftShift, true);
    e.input().QueueKey(engine::Key::LeftShift, false);
    e.Frame(1 / 60.f);
    // Other keys say nothing.
    e.input().QueueKey(engine::Key::Space, true);
    e.Frame(1 / 60.f);
    // One comparison of the whole list covers every step: a repeated line for the held key, or a
    // line for the space bar, would make it longer than four.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"按下shift左键了", "抬起shift左键了", "按下shift左键了",
                                                     "抬起shift左键了"}));
}

}  // namespace
