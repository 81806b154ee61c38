// The fatal touch reads on its frame, for both player bodies: the player stops where it was hit,
// shows its hit look, the hit sound plays and the killer flashes; the controls do nothing until
// the respawn, the failure panel's still shows that moment, and the respawn puts it all back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/hazards/Knife.h"
#include "game/player/KillerMark.h"
#include "game/player/Player.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "game/progress/ProgressKeys.h"
#include "tests/game/DeathTestSupport.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::PlayerConllisions;
using game::PlayerOne;

// What the world looked like when the failure panel took its still.
struct StillSeen {
    // Counted rather than flagged, so a second still taken during one death shows up as 2.
    int taken = 0;
    std::string playerState;
    bool killerMarked = false;
    int puffs = 0;
};

// Drives a touch by hand and records what the still taker saw, so one test can compare three
// moments: the touch, the still and the respawn. The pointers below belong to the engine now
// running. After NewEngine, LoadChapter has to run before player is used, and Killer before look
// is read.
class FatalTouchTest : public deathtest::DeathTest {
protected:
    // Loads the shared floor and player with the death services. The chapter number is stored
    // before the scene loads, so whatever starts with the scene already reads it. The function
    // must keep returning void, because a fatal gtest assertion cannot stand in one that returns a
    // value.
    void LoadChapter(int chapter) {
        E().prefs().SetInt(game::keys::kLevelNum, chapter);
        engine::Json scene = engine::Json::parse(playertest::FloorAndPlayer());
        AddServices(scene);
        E().LoadSceneFromJson(scene, "Touch", "Touch.json");
        Frames(2);
        player = PlayerOne::Instance.get();
        ASSERT_NE(player, nullptr);
        // Poof comes from the fixture's own content, and DeathEffects counts objects by that name.
        player->deathTemplate = {"templates/Poof"};
        WatchTheStill(*player->anim);
    }

    // A killer beside the player with a picture of its own colour.
    engine::GameObject* Killer(const std::string& tag, const std::string& name, float dy = 0) {
        // Placed 0.6 to the right of wherever the player stands now, so call it right before the
        // touch. A dy of 1 puts the killer above the player and -1 below.
        const Vec3 p = E().FindWithTag("Player")->transform().position();
        engine::GameObject* o = Other(tag, name, {p.x + 0.6f, p.y + dy, 0});
        // Each call replaces look, so Marked always speaks of the newest killer.
        look = o->AddComponent<engine::SpriteRenderer>();
        look->sprite = {"sprites/thorns"};
        look->color = kOwn;
        return o;
    }
    // Reads the tint from green and blue alone. The killer's own colour has both at 0.9, well
    // above 0.6, so an unmarked killer gives false, as does having no killer yet.
    bool Marked() const { return look && look->color.g < 0.6f && look->color.b < 0.6f; }

    // The callback keeps a reference to the animator, so it is installed again for each newly
    // loaded player. It copies values at the moment of the still, because the mark and the puffs
    // change afterwards.
    void WatchTheStill(engine::Animator& anim) {
        E().SetStillTaker([this, &anim] {
            ++seen.taken;
            seen.playerState = anim.state();
            seen.killerMarked = Marked();
            seen.puffs = DeathEffects();
        });
    }

    static constexpr engine::Color kOwn{0.9f, 0.9f, 0.9f, 1};
    PlayerOne* player = nullptr;
    engine::SpriteRenderer* look = nullptr;
    StillSeen seen;
};

TEST_F(FatalTouchTest, ChaptersOneToThreeStopShowTheHitAndMarkTheKillerOnTheTouchFrame) {
    struct Case {
        const char* what;
        bool trigger;
        const char* tag;
        const char* name;
        float dy;  // the killer's height over the player
    };
    // The dropping block is the one row with a height: it kills from above (dy 1), while the same
    // tag at dy -1 is a harmless row in a later test.
    const Case cases[] = {
        {"thorn", false, "Jingji", "jingji", 0},
        {"bee", false, "Bee", "bee", 0},
        {"fire drop", false, "Huoyan", "drop", 0},
        {"solid deadly line", false, "DeathLine", "line", 0},
        {"dropping block above", false, "Gobanner", "banner", 1},
        {"deadly line", true, "DeathLine", "pit", 0},
        {"shell", true, "Paodan", "shell", 0},
        {"deadly object", true, "Konglong", "flame", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A death changes the player, the panels and the sounds, so each row gets a new engine,
        // and the record of the still is emptied with it.
        NewEngine(dir_.Path() / "content");
        seen = {};
        LoadChapter(1);
        // Running right when it is hit.
        E().input().RaiseJoystickMove({"joystick", {1, 0}});
        Frames(10);
        // Without real speed beforehand, the zero velocity checked after the touch would prove
        // nothing.
        ASSERT_GT(player->rb->velocity().x, 1.f);
        // The audio counter belongs to the fixture and not to the row, so plays are compared as a
        // difference from here.
        const int hits = audio_.Plays("Hit");
        engine::GameObject* killer = Killer(c.tag, c.name, c.dy);

        Touch(*player, killer, c.trigger);
        // On the frame of the touch, before any other frame runs.
        EXPECT_TRUE(player->hit());
        EXPECT_EQ(player->rb->velocity(), (Vec2{0, 0}));
        // A kinematic body ignores gravity, so the player hangs where it was hit, even in mid-air.
        EXPECT_EQ(player->rb->bodyType(), engine::BodyType::Kinematic);
        EXPECT_EQ(player->anim->state(), "hit");
        EXPECT_EQ(audio_.Plays("Hit") - hits, 1);
        EXPECT_TRUE(Marked());

        // Until the death the player stays put and the controls do nothing.
        const Vec2 at = player->rb->position();
        // The stick is pushed the opposite way and a jump is tapped, so a control that still
        // worked would show in x or in y.
        E().input().RaiseJoystickMove({"joystick", {-1, 0}});
        TapJump();
        // The wait ends on the very frame the latch is set, with 120 frames as the limit.
        ASSERT_TRUE(FramesUntil([&] { return player->isDeading; }, 120));
        EXPECT_NEAR(player->rb->position().x, at.x, 1e-4f);
        EXPECT_NEAR(player->rb->position().y, at.y, 1e-4f);
        EXPECT_EQ(audio_.Plays("Hit") - hits, 1) << "one hit sound per life";

        // The failure panel's still shows the moment: the hit look and the killer marked, no
        // puff over them.
        EXPECT_EQ(seen.taken, 1);
        EXPECT_EQ(seen.playerState, "hit");
        EXPECT_TRUE(seen.killerMarked);
        // No puff in the still but one right after the death: the still has to be taken before the
        // effect is created.
        EXPECT_EQ(seen.puffs, 0);
        EXPECT_EQ(DeathEffects(), 1);

        // The respawn: the body falls and walks again, the killer has its own colour back.
        player->ResetPlayer("LevelOne.json");
        EXPECT_FALSE(player->hit());
        EXPECT_EQ(player->rb->bodyType(), engine::BodyType::Dynamic);
        EXPECT_EQ(look->color, kOwn);
        E().input().RaiseJoystickMove({"joystick", {1, 0}});
        // No frame runs between the stick event and this check, so the event itself must set the
        // velocity again.
        EXPECT_GT(player->rb->velocity().x, 1.f);
    }
}

// Uses the real player template, since the fixture content has no pictures. No killer picture is
// made here, so only the player's own sprite is judged.
TEST_F(FatalTouchTest, TheGamesPlayerShowsItsHitLookFromTheTouchToTheDeath) {
    NewEngine();  // the game's own content: its animations and pictures
    E().prefs().SetInt(game::keys::kLevelNum, 1);
    engine::GameObject* p = E().Instantiate(engine::TemplateRef{"templates/Player"}, {4, 2, 0}, 0);
    Frames(30);  // standing idle, the animation running
    PlayerOne* one = p->GetComponent<PlayerOne>();
    auto* picture = p->GetComponent<engine::SpriteRenderer>();
    // Makes sure the idle look is a different picture, or the next check would pass without any
    // change.
    ASSERT_NE(picture->sprite.name, "sprites/player#hit");

    Touch(*one, Other("Bee", "bee", {4.5f, 2, 0}), false);
    EXPECT_EQ(picture->sprite.name, "sprites/player#hit");
    // Comparing names alone would also pass for a frame that the sprite sheet does not have.
    EXPECT_NE(engine::SpriteStore::Get().Frame(picture->sprite), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return one->isDeading; }, 60));
    // Every frame up to the death showed it; the respawn goes back to the everyday look.
    EXPECT_EQ(picture->sprite.name, "sprites/player#hit");
    one->ResetPlayer("LevelOne.json");
    // The animation needs frames to run before it puts its own picture back.
    Frames(2);
    EXPECT_NE(picture->sprite.name, "sprites/player#hit");
}

// All rows share one player and one scene, which works because no touch here may leave a trace. A
// row that did stop the player would also upset the rows after it.
TEST_F(FatalTouchTest, HarmlessTouchesNeitherStopNorMark) {
    struct Case {
        const char* what;
        const char* tag;
        float dy;
    };
    const Case cases[] = {
        {"dropping block below", "Gobanner", -1},
        {"monster's side", "MonsterOne", 0},
        {"wall", "wall", 0},
    };
    LoadChapter(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->isGround = true;
        Touch(*player, Killer(c.tag, "thing", c.dy), false);
        EXPECT_FALSE(player->hit());
        EXPECT_EQ(player->rb->bodyType(), engine::BodyType::Dynamic);
        EXPECT_NE(player->anim->state(), "hit");
        EXPECT_FALSE(Marked());
    }
    // A death can follow its touch after a delay, so the latch is read only after these frames and
    // covers all the rows together.
    Frames(60);
    EXPECT_FALSE(player->isDeading);
}

TEST_F(FatalTouchTest, AKnifeThatKillsIsMarkedInTheStillThenVanishes) {
    LoadChapter(2);
    // Untagged, so the death has to come from the knife's own trigger hook and not from a tag the
    // player reacts to.
    engine::GameObject* blade = Killer("Untagged", "knife");
    auto* knife = blade->AddComponent<game::Knife>();
    auto* c = blade->AddComponent<engine::BoxCollider2D>();
    c->isTrigger = true;
    knife->OnTriggerEnter2D(player->coll.get());
    // No frame has run since the hook, so the knife kills within the call itself. The still, the
    // mark's removal and the hiding of the blade all happen in there too, in that order.
    EXPECT_TRUE(player->isDeading);
    EXPECT_EQ(seen.playerState, "hit");
    EXPECT_TRUE(seen.killerMarked);
    EXPECT_FALSE(blade->activeSelf());
    EXPECT_EQ(look->color, kOwn) << "put away with its own colour";
}

// In chapter four the body carries two components: PlayerConllisions takes the touch and holds the
// hit state, while the respawn is asked of Player.
TEST_F(FatalTouchTest, ChapterFourStopsShowsTheHitAndMarksTheKiller) {
    struct Case {
        const char* what;
        bool trigger;
        const char* tag;
    };
    const Case cases[] = {
        {"chapter-four monster", false, "Doghut"},
        {"solid deadly line", false, "DeathLine"},
        {"deadly line", true, "DeathLine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine(dir_.Path() / "content");
        seen = {};
        E().prefs().SetInt(game::keys::kLevelNum, 4);
        // This scene has no floor, so the body is already falling when it is touched. An unchanged
        // y afterwards therefore shows that the fall was stopped as well.
        engine::Json scene = engine::Json::parse(R"({"objects": [
          { "name": "Player", "tag": "Player", "layer": "Player", "position": [2, 1, 0],
            "components": [
              { "type": "Rigidbody2D", "gravityScale": 1 },
              { "type": "CircleCollider2D", "radius": 0.45 },
              { "type": "Animator" },
              { "type": "Player" },
              { "type": "PlayerConllisions", "deathTemplate": "templates/Poof" } ] } ]})");
        AddServices(scene);
        E().LoadSceneFromJson(scene, "Four", "Four.json");
        Frames(2);
        PlayerConllisions* four = PlayerConllisions::Instance.get();
        ASSERT_NE(four, nullptr);
        WatchTheStill(*four->anim);
        const int hits = audio_.Plays("Hit");

        Touch(*four, Killer(c.tag, "killer"), c.trigger);
        EXPECT_TRUE(four->hit());
        EXPECT_EQ(four->rb->velocity(), (Vec2{0, 0}));
        EXPECT_EQ(four->rb->bodyType(), engine::BodyType::Kinematic);
        EXPECT_EQ(four->anim->state(), "hit");
        EXPECT_EQ(audio_.Plays("Hit") - hits, 1);
        EXPECT_TRUE(Marked());

        // The body's own controls are held too.
        const Vec2 at = four->rb->position();
        // The key stays down through the death and ten frames beyond it, so the controls must be
        // held until the respawn and not just until the latch is set.
        E().input().QueueKey(engine::Key::Right, true);
        ASSERT_TRUE(FramesUntil([&] { return four->isDeading; }, 60));
        Frames(10);
        E().input().QueueKey(engine::Key::Right, false);
        EXPECT_NEAR(four->rb->position().x, at.x, 1e-4f);
        EXPECT_NEAR(four->rb->position().y, at.y, 1e-4f);
        EXPECT_EQ(seen.playerState, "hit");
        EXPECT_TRUE(seen.killerMarked);
        EXPECT_EQ(seen.puffs, 0);

        // Called on Player, yet the checks below read PlayerConllisions: one reset has to clear
        // the state of both.
        game::Player::Instance->ResetPlayer("LevelFour.json");
        EXPECT_FALSE(four->hit());
        EXPECT_FALSE(four->isDeading);
        EXPECT_EQ(four->rb->bodyType(), engine::BodyType::Dynamic);
        EXPECT_EQ(look->color, kOwn);
    }
}

TEST_F(FatalTouchTest, TheMarkPulsesButNeverShowsTheKillersOwnColour) {
    LoadChapter(1);
    engine::GameObject* killer = Killer("Bee", "bee");
    // The mark is set directly, without a touch, so no death or respawn can clear it during the
    // loop.
    game::KillerMark* mark = game::KillerMark::Mark(*killer);
    // Both start at the far end of the range, so the first frame replaces them.
    float lightest = 0, darkest = 1;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ASSERT_TRUE(Marked());
        lightest = std::max(lightest, look->color.g);
        darkest = std::min(darkest, look->color.g);
    }
    // Marked keeps green under 0.6, so the swing has to fit below that: from 0.55 down to 0.3, for
    // example, gives 0.25 and passes.
    EXPECT_GT(lightest - darkest, 0.2f) << "it flashes";
    mark->Clear();
    EXPECT_EQ(look->color, kOwn);
}

}  // namespace
