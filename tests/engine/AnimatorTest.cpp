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

}  // namespace
