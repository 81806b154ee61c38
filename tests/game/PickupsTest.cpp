// Coins and the green mushroom: what a touch takes and gives, what the section reset gives back,
// the rising block coin, and the self-removing death effect.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/player/BtcCoin.h"
#include "game/player/MushRoomGreen.h"
#include "game/player/SpriteOnePwx.h"
#include "tests/game/PlayerTestSupport.h"
#include "tests/support/GameKit.h"

namespace {

using engine::Json;

// A trigger box carrying `type`, at x.
Json Pickup(const char* name, const char* type, float x) {
    return {{"name", name},
            {"position", {x, 0, 0}},
            {"components", {{{"type", "BoxCollider2D"}, {"size", {0.8, 0.8}}, {"isTrigger", true}}, {{"type", type}}}}};
}

// A body that can touch things: dynamic, without gravity, parked far above.
Json Body(const char* name, const char* tag) {
    return {{"name", name},
            {"tag", tag},
            {"position", {0, 50, 0}},
            {"components", {{{"type", "Rigidbody2D"}, {"gravityScale", 0}}, {{"type", "CircleCollider2D"}, {"radius", 0.3}}}}};
}

const std::string kCoin = "PlayingOne/Map/ResetObjectTwo/Coin";

Json Thorn(const char* name) {
    return {{"name", name}, {"active", false}, {"position", {6, 0, 0}}};
}

class Pickups : public gamekit::GameKit {
protected:
    // The coin at x 0 and the mushroom at x 5; with `thorns`, the mushroom's two thorns hide under
    // chapter one's group path.
    void LoadPickups(bool thorns = true) {
        // Find by path needs an active root: every pickup lies in a group.
        Json objects = Json::array({Body("Player", "Player"), Body("Stranger", "Untagged"),
                                    Json::parse(playertest::kSoundManagerEntry)});
        Json group = {{"name", "ResetObjectTwo"},
                      {"children", {Pickup("Coin", "BtcCoin", 0), Pickup("Mushroom", "MushRoomGreen", 5)}}};
        if (thorns) {
            group["children"].push_back(Thorn("jingji6"));
            group["children"].push_back(Thorn("jingji7"));
        }
        objects.push_back({{"name", thorns ? "PlayingOne" : "Elsewhere"}, {"children", {{{"name", "Map"}, {"children", {group}}}}}});
        gamekit::Scene scene;
        scene.objects = objects;
        Load(scene);
    }

    // Puts the body on the object at `path` and runs a few physics steps, then parks it again.
    void Touch(const char* body, const std::string& path) {
        engine::GameObject* b = E().FindByPath(body);
        b->transform().SetPosition(E().FindByPath(path)->transform().position());
        Frames(4);
        b->transform().SetPosition({0, 50, 0});
        Frames(2);
    }

    int Coins() { return E().prefs().GetInt("coin_num"); }
    engine::GameObject* Find(const std::string& path) { return E().FindByPath(path); }
    template <class T>
    T* Component(const std::string& path) {
        return Find(path)->GetComponent<T>();
    }

    playertest::CountingAudio audio;
};

TEST_F(Pickups, ATakenCoinCountsAndRingsAndItsResetCountsItOff) {
    LoadPickups();
    E().prefs().SetInt("coin_num", 4);
    auto* coin = Component<game::BtcCoin>(kCoin);

    coin->ResetStatus();  // never taken: nothing to give back
    EXPECT_EQ(Coins(), 4);

    Touch("Player", kCoin);
    EXPECT_FALSE(Find(kCoin)->activeSelf());
    EXPECT_EQ(Coins(), 5);
    EXPECT_EQ(audio.Plays("PowerUp"), 1);

    coin->ResetStatus();
    EXPECT_TRUE(Find(kCoin)->activeSelf());
    EXPECT_EQ(Coins(), 4);
    coin->ResetStatus();  // already back: unchanged
    EXPECT_EQ(Coins(), 4);

    Touch("Player", kCoin);  // the put-back coin can be taken again
    EXPECT_EQ(Coins(), 5);
}

TEST_F(Pickups, OnlyThePlayerTakesAnything) {
    LoadPickups();
    Touch("Stranger", kCoin);
    Touch("Stranger", "PlayingOne/Map/ResetObjectTwo/Mushroom");
    EXPECT_TRUE(Find(kCoin)->activeSelf());
    EXPECT_TRUE(Find("PlayingOne/Map/ResetObjectTwo/Mushroom")->activeSelf());
    EXPECT_FALSE(Find("PlayingOne/Map/ResetObjectTwo/jingji6")->activeSelf());
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(audio.TotalPlays(), 0);
}

TEST_F(Pickups, TheGreenMushroomRaisesItsThornsAndTheResetLowersThem) {
    LoadPickups();
    const std::string m = "PlayingOne/Map/ResetObjectTwo/Mushroom";
    const std::string t1 = "PlayingOne/Map/ResetObjectTwo/jingji6", t2 = "PlayingOne/Map/ResetObjectTwo/jingji7";
    auto* mushroom = Component<game::MushRoomGreen>(m);

    mushroom->ResetStatus();  // still there: the thorns stay as they are
    EXPECT_FALSE(Find(t1)->activeSelf());

    Touch("Player", m);
    EXPECT_FALSE(Find(m)->activeSelf());
    EXPECT_TRUE(Find(t1)->activeSelf());
    EXPECT_TRUE(Find(t2)->activeSelf());

    mushroom->ResetStatus();
    EXPECT_TRUE(Find(m)->activeSelf());
    EXPECT_FALSE(Find(t1)->activeSelf());
    EXPECT_FALSE(Find(t2)->activeSelf());
}

TEST_F(Pickups, AGreenMushroomWithoutItsThornsOnlyHidesAndComesBack) {
    LoadPickups(/*thorns=*/false);
    const std::string m = "Elsewhere/Map/ResetObjectTwo/Mushroom";
    auto* mushroom = Component<game::MushRoomGreen>(m);
    EXPECT_FALSE(mushroom->jingJiOne);
    EXPECT_FALSE(mushroom->jingJiTwo);
    Touch("Player", m);
    EXPECT_FALSE(Find(m)->activeSelf());
    mushroom->ResetStatus();
    EXPECT_TRUE(Find(m)->activeSelf());
}

TEST_F(Pickups, ABlockCoinCountsOnceRisesAlongItsOwnUpAndIsGoneAfterItsLife) {
    LoadPickups();
    E().prefs().SetInt("coin_num", 2);
    // Turned a quarter to the left, its own up points along -x.
    engine::GameObject* coin = E().Instantiate({"templates/BlockCoin"}, {10, 1, 0}, 90);
    ASSERT_NE(coin, nullptr);
    const engine::Ref<engine::GameObject> ref(coin);
    EXPECT_EQ(Coins(), 2);  // counted at its first frame
    Frames(1);
    EXPECT_EQ(Coins(), 3);
    // 0.35 s of life, counted from its first frame: alive after 20 frames, gone two frames later.
    Frames(19);
    ASSERT_TRUE(ref);
    EXPECT_LT(ref->transform().position().x, 10 - 0.9f);
    EXPECT_NEAR(ref->transform().position().y, 1, 1e-4);
    Frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Coins(), 3);
    // The reset of a lying coin that was never taken leaves the block coin counted.
    Component<game::BtcCoin>(kCoin)->ResetStatus();
    EXPECT_EQ(Coins(), 3);
}

TEST_F(Pickups, TheDeathEffectRemovesItselfAfterOneSecond) {
    LoadPickups();
    const engine::Ref<engine::GameObject> puff(E().Instantiate({"templates/SpriteDeathEffect"}, {0, 0, 0}, 0));
    Frames(59);  // its countdown starts at its first frame
    EXPECT_TRUE(puff);
    Frames(3);
    EXPECT_FALSE(puff);
}

// The scenery marker has no behaviour, but a scene that names it loads with it.
TEST_F(Pickups, TheSceneryMarkerLoadsFromAScene) {
    gamekit::Scene scene;
    scene.Add({{"name", "cloud"}, {"components", {{{"type", "SpriteOnePwx"}}}}});
    Load(scene);
    EXPECT_NE(E().FindByPath("cloud")->GetComponent<game::SpriteOnePwx>(), nullptr);
}

}  // namespace
