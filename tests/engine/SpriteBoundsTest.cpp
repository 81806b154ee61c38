// A sprite renderer's world bounds follow the sprite it shows now: another sheet, a frame the
// sheet lacks, no sprite at all, and the sprite store emptied in between.
#include "engine/media/Media.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

class SpriteBoundsTest : public enginetest::EngineTest {};

TEST_F(SpriteBoundsTest, BoundsFollowTheSpriteShownNow) {
    Load(R"([{"name": "Thing", "position": [2, 1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/coin"}]}])");
    auto* sr = Obj("Thing")->GetComponent<engine::SpriteRenderer>();
    engine::Vec2 mn, mx;
    auto width = [&] { return mx.x - mn.x; };

    ASSERT_TRUE(sr->Bounds(mn, mx));
    EXPECT_FLOAT_EQ(width(), 1.f) << "a 16-pixel frame";
    EXPECT_FLOAT_EQ(mn.x + mx.x, 4.f) << "centred on the object";

    struct Step {
        const char* sprite;
        bool shown;
        float width;
    };
    const Step steps[] = {
        {"sprites/hills", true, 8.f},         // a 128-pixel sheet
        {"sprites/coin#spin3", true, 1.f},
        {"sprites/coin#nosuchframe", false, 0},
        {"", false, 0},
        {"sprites/hills#nosuchframe", false, 0},
        {"sprites/hills", true, 8.f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sprite);
        sr->sprite.name = s.sprite;
        ASSERT_EQ(sr->Bounds(mn, mx), s.shown);
        if (s.shown) {
            EXPECT_FLOAT_EQ(width(), s.width);
        }
        // Asked again, and after the store lost every sheet it had read: the same answer.
        ASSERT_EQ(sr->Bounds(mn, mx), s.shown);
        engine::SpriteStore::Get().Clear();
        ASSERT_EQ(sr->Bounds(mn, mx), s.shown);
        if (s.shown) {
            EXPECT_FLOAT_EQ(width(), s.width);
        }
    }
    // The object moved: the bounds move with it.
    Obj("Thing")->transform().SetPosition({10, 0, 0});
    ASSERT_TRUE(sr->Bounds(mn, mx));
    EXPECT_FLOAT_EQ(mn.x + mx.x, 20.f);
}

}  // namespace
