// The player carried from chapter to chapter: in chapter four's scene it removes itself, so only
// that chapter's own body is tagged "Player"; on the title and the chapter select it stays alive
// but hidden and still, its body asleep; back in a chapter it shows and moves again.
#include "game/player/PlayerOne.h"

#include "tests/engine/EngineTestSupport.h"

namespace {

class CarriedPlayerTest : public enginetest::EngineTest {
protected:
    // The scene's name decides what the carried player does, so it is passed to Load; the two
    // frames let that take effect before a test looks.
    void Scene(const std::string& name, const std::string& objects = "") {
        Load("[" + objects + "]", name);
        Frames(2);
    }
    // Goes through the static Instance rather than a scene lookup, so it finds the player whatever
    // scene is loaded and gives null once the player has removed itself.
    engine::GameObject* Player() {
        game::PlayerOne* p = game::PlayerOne::Instance.get();
        return p ? p->gameObject() : nullptr;
    }
    static bool Shown(engine::GameObject* o) {
        auto* s = o->GetComponent<engine::SpriteRenderer>();
        return s && s->enabled();
    }
};

TEST_F(CarriedPlayerTest, ParkedOnTheTitleAndChapterSelectPlaysAgainInAChapterAndLeavesChapterFour) {
    Scene("SceneOne", R"({"template": "templates/Player", "position": [3, 0, 0]})");
    engine::GameObject* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(Shown(player));

    for (const char* scene : {"Start", "StartMenu"}) {
        SCOPED_TRACE(scene);
        Scene(scene);
        ASSERT_EQ(Player(), player) << "kept alive";
        engine::Vec3 at = player->transform().position();
        // Long enough for a body that was still awake to fall far beyond the 1e-4 allowed below.
        Frames(120);
        EXPECT_TRUE(player->activeSelf());
        EXPECT_TRUE(game::PlayerOne::Instance->parked());
        EXPECT_FALSE(Shown(player)) << "hidden";
        auto* body = player->GetComponent<engine::Rigidbody2D>();
        EXPECT_FALSE(body->awake()) << "its body asleep";
        EXPECT_NEAR(player->transform().position().y, at.y, 1e-4) << "not falling";
        EXPECT_NEAR(player->transform().position().x, at.x, 1e-4);
    }

    // The scene brings its own player from the template while the carried one is still alive. The
    // same pointer afterwards shows which of the two stayed.
    Scene("SceneTwo", R"({"template": "templates/Player", "position": [9, 0, 0]})");
    ASSERT_EQ(Player(), player) << "the scene's own copy gave way to the carried player";
    EXPECT_FALSE(game::PlayerOne::Instance->parked());
    EXPECT_TRUE(Shown(player));
    engine::Vec3 at = player->transform().position();
    Frames(30);
    EXPECT_LT(player->transform().position().y, at.y) << "falls again under gravity: awake";

    Scene("SceneFour", R"({"name": "Body", "tag": "Player"})");
    EXPECT_FALSE(game::PlayerOne::Instance) << "removed itself";
    int players = 0;
    // Counts by tag over the engine's objects, since a carried player left behind would make two.
    E().ForEachObject([&](engine::GameObject* o) { players += o->tag == "Player"; });
    EXPECT_EQ(players, 1) << "only chapter four's own body is tagged \"Player\"";
}

// Chapter four entered while the carried player is hidden (dead, its failure panel up), or from
// the chapter select: chapter four's root removes it all the same.
TEST_F(CarriedPlayerTest, ChapterFoursRootRemovesACarriedPlayerThatIsHidden) {
    for (const char* from : {"SceneOne", "StartMenu"}) {
        SCOPED_TRACE(from);
        Scene("SceneOne", R"({"template": "templates/Player", "position": [3, 0, 0]})");
        ASSERT_NE(Player(), nullptr);
        if (std::string(from) == "StartMenu") Scene("StartMenu");
        Player()->SetActive(false);
        Scene("SceneFour", R"({"name": "GameRoot", "components": [{"type": "SceneFourGameRoot"}]},
                              {"name": "Body", "tag": "Player"})");
        EXPECT_FALSE(game::PlayerOne::Instance) << "removed";
        int players = 0;
        E().ForEachObject([&](engine::GameObject* o) { players += o->name == "Player" || o->tag == "Player"; });
        EXPECT_EQ(players, 1);
    }
}

// CarriedAction is static and needs only the scene's name, so no engine is started. Start and
// StartMenu park the player, SceneFour makes it leave, and the four names in the loop, RouteOne
// among them, let it play.
TEST(CarriedPlayer, EveryOtherSceneIsAChapterOfThisPlayer) {
    using C = game::PlayerOne::Carried;
    EXPECT_EQ(game::PlayerOne::CarriedAction("SceneFour"), C::Leave);
    EXPECT_EQ(game::PlayerOne::CarriedAction("Start"), C::Park);
    EXPECT_EQ(game::PlayerOne::CarriedAction("StartMenu"), C::Park);
    for (const char* s : {"SceneOne", "SceneTwo", "SceneThree", "RouteOne"})
        EXPECT_EQ(game::PlayerOne::CarriedAction(s), C::Play) << s;
}

}  // namespace
