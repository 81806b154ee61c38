// The animator: its state machine from content picks the frames of the sprite renderer on its
// object; conditions on bools, floats and triggers, triggers consumed only by the transition
// that takes them, clips that loop or stop on their last frame.
#include "engine/media/Media.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

class AnimatorTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return enginetest::FixtureContent(); }
    void SetUp() override {
        EngineTest::SetUp();
        Load(R"([{"name": "Walker", "components": [{"type": "SpriteRenderer"},
                  {"type": "Animator", "controller": "anim/Walker"}]}])");
        Frames(1, kDt);
    }
    engine::Animator& Anim() { return *Obj("Walker")->GetComponent<engine::Animator>(); }
    std::string Sprite() { return Obj("Walker")->GetComponent<engine::SpriteRenderer>()->sprite.name; }
    static constexpr float kDt = 0.06f;
};

TEST_F(AnimatorTest, ConditionsPickTheStateAndTheClipAdvances) {
    EXPECT_EQ(Anim().state(), "idle");
    EXPECT_EQ(Sprite(), "s#i1");
    Anim().SetFloat("Speed", 1);
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "idle");  // both conditions must hold
    Anim().SetBool("Grounded", true);
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "run");
    EXPECT_EQ(Sprite(), "s#r1");
    Frames(2, kDt);  // 0.12 s at 10 frames a second
    EXPECT_EQ(Sprite(), "s#r2");
    Frames(4, kDt);  // 0.36 s: round again to the first frame
    EXPECT_EQ(Sprite(), "s#r1");
    Anim().SetFloat("Speed", 0);
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "idle");
}

TEST_F(AnimatorTest, TriggersAreConsumedOnlyByTheTransitionThatTakesThem) {
    Anim().SetTrigger("Idle");  // nothing leads from idle on it: it waits
    Frames(2, kDt);
    EXPECT_TRUE(Anim().IsTriggerSet("Idle"));
    Anim().ResetTrigger("Idle");
    Anim().SetTrigger("Die");
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "die");
    EXPECT_FALSE(Anim().IsTriggerSet("Die"));
    EXPECT_EQ(Sprite(), "s#d1");
    Frames(20, kDt);  // a clip that does not loop stays on its last frame
    EXPECT_EQ(Sprite(), "s#d2");
    Anim().SetTrigger("Idle");
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "idle");
    EXPECT_FALSE(Anim().IsTriggerSet("Idle"));
}

TEST_F(AnimatorTest, AStateWithoutFramesKeepsTheLastFrameAndPlayJumpsAnywhere) {
    Anim().SetFloat("Speed", 1);
    Anim().SetBool("Grounded", true);
    Frames(3, kDt);
    ASSERT_EQ(Anim().state(), "run");
    std::string before = Sprite();
    Anim().SetBool("Vanish", true);
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "ghost");
    EXPECT_EQ(Sprite(), before);
    Anim().Play("die");
    EXPECT_EQ(Sprite(), "s#d1");
    Anim().Play("nowhere");  // a state the controller does not have: drawn as it was
    Frames(2, kDt);
    EXPECT_EQ(Anim().state(), "nowhere");
    EXPECT_EQ(Sprite(), "s#d1");
}

// The transitions are tried again only after something they read has changed; these are the
// changes that must open one although the animator had settled in its state.
TEST_F(AnimatorTest, ASettledAnimatorStillSeesEveryChangeThatOpensATransition) {
    Anim().SetFloat("Speed", 1);
    Anim().SetBool("Grounded", true);
    Frames(3, kDt);
    ASSERT_EQ(Anim().state(), "run");

    // Played back into idle with the parameters unchanged: idle's way to run is open at once.
    Anim().Play("idle");
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "run");

    // A value set to what it already is opens nothing; one changed and put back within a frame
    // leaves the conditions as they were; a change that crosses a limit is seen.
    Anim().SetFloat("Speed", 1);
    Anim().SetBool("Grounded", false);
    Anim().SetBool("Grounded", true);
    Frames(2, kDt);
    EXPECT_EQ(Anim().state(), "run");
    Anim().SetFloat("Speed", 0.05f);
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "idle");

    // Settled in idle over many frames, then a trigger: taken on the next update.
    Frames(10, kDt);
    Anim().SetTrigger("Die");
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "die");
    // A trigger reset and set again before the update is still set when the update comes.
    Anim().SetTrigger("Idle");
    Anim().ResetTrigger("Idle");
    Frames(2, kDt);
    EXPECT_EQ(Anim().state(), "die");
    Anim().SetTrigger("Idle");
    Frames(1, kDt);
    EXPECT_EQ(Anim().state(), "idle");
}

// The clip keeps advancing while no transition is tried, and a sprite set from outside is put
// back to the clip's frame on the next update, as before.
TEST_F(AnimatorTest, ASettledAnimatorKeepsDrivingTheSprite) {
    Frames(10, kDt);  // 0.6 s more in idle at 2 frames a second
    EXPECT_EQ(Sprite(), "s#i2");
    Obj("Walker")->GetComponent<engine::SpriteRenderer>()->sprite.name = "s#x";
    Frames(1, kDt);
    EXPECT_EQ(Sprite(), "s#i2");
    Frames(5, kDt);
    EXPECT_EQ(Sprite(), "s#i1");
}

}  // namespace
