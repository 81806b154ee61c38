// The bumped block: which bumps make it hop, what it gives by its x when it settles, the reveal of
// the hidden dropping block, and what its reset gives back.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/media/Media.h"
#include "game/hazards/BrickProps.h"
#include "game/progress/MushRoomTime.h"
#include "tests/support/GameKit.h"

namespace {

using engine::Json;
using engine::Vec2;
using game::BrickProps;

constexpr const char* kUsed = "sprites/blocks#used";
constexpr const char* kFresh = "sprites/blocks#bonus1";

// A block at (x, 3) with the game's gift templates (either may be left out).
Json Block(const std::string& name, float x, bool coin = true, bool mushroom = true) {
    Json props = {{"type", "BrickProps"}, {"brickOne", kUsed}, {"defaultBrick", kFresh}};
    if (coin) props["coinTemplate"] = "templates/BlockCoin";
    if (mushroom) props["mushRoomTime"] = "templates/BlockMushroom";
    // A static body is moved by neither gravity nor the player's push, so a change of height comes
    // from the block's own hop.
    return gamekit::Body(name, "Untagged", {x, 3},
                         {Json{{"type", "SpriteRenderer"}, {"sprite", kFresh}}, props},
                         {.bodyType = "Static"});
}

// Builds a scene around the blocks and drives them by real contacts: LoadBlocks, then Bump, then
// Settle, after which a test reads the gifts, the sprite and the counters. Objects are looked up
// by path on each call, so no pointer is kept across NewEngine and a reload.
class Bricks : public gamekit::GameKit {
protected:
    // The blocks under "Level", the container, the player far away and, with `hidden`, chapter
    // one's hidden dropping block.
    void LoadBlocks(std::initializer_list<Json> blocks, bool hidden = true) {
        gamekit::Scene s;
        Json level = {{"name", "Level"}, {"children", Json::array()}};
        for (const Json& b : blocks) level["children"].push_back(b);
        s.Add(level);
        s.Add({{"name", "MapManager"}, {"tag", "MapManager"}});
        s.Add(gamekit::Player({0, 50}));
        s.Add(gamekit::Body("Stranger", "Untagged", {0, 60}));
        if (hidden) {
            Json gobanner = gamekit::Body("gobanner", "Gobanner", {63.5, 4}, {Json{{"type", "Gobanner"}}},
                                          {.bodyType = "Static"});
            gobanner["active"] = false;
            Json group = {{"name", "ResetObjectTwo"}, {"children", {gobanner}}};
            // The nesting spells PlayingOne/Map/ResetObjectTwo/gobanner, the path the tests look
            // up and the one named in the log line for an absent hidden block.
            s.Add({{"name", "PlayingOne"}, {"children", {{{"name", "Map"}, {"children", {group}}}}}});
        }
        Load(s);
    }

    engine::GameObject* Find(const std::string& path) { return E().FindByPath(path); }
    BrickProps* Props(const std::string& name) { return Find("Level/" + name)->GetComponent<BrickProps>(); }
    std::string Look(const std::string& name) {
        return Find("Level/" + name)->GetComponent<engine::SpriteRenderer>()->sprite.name;
    }
    int Coins() { return E().prefs().GetInt("coin_num"); }
    // Counts the gifts in the container at this moment, not those ever given. A coin leaves it
    // again after rising, so tests read this right after the block settles.
    size_t Gifts() { return Find("MapManager")->children().size(); }

    // The player comes at the block from `offset` (relative to its centre) moving toward it; once
    // they touch it is taken far away again.
    void Bump(const std::string& name, Vec2 offset, const char* who = "Player") {
        engine::GameObject* player = E().FindByPath(who);
        const engine::Vec3 at = Find("Level/" + name)->transform().position();
        player->transform().SetPosition(at + engine::Vec3(offset));
        auto* body = player->GetComponent<engine::Rigidbody2D>();
        // The velocity points back at the block: an offset of (0, -1.1) gives (0, 4.4), upward,
        // which covers about 0.44 units in the six frames if nothing is in the way.
        body->SetVelocity(offset * -4.f);
        Frames(6);
        body->SetVelocity({0, 0});
        // The comparison counts as 0 or 1, so the player returns to y 50 and another body to y 60,
        // where each was loaded. The frame that follows runs with the body away, so the next bump
        // is a new contact.
        player->transform().SetPosition({0, 50 + 10.f * (player->tag != "Player"), 0});
        Frames(1);
    }
    // Frames until the block has settled (at most two seconds).
    void Settle(const std::string& name) {
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(FramesUntil([&] { return !Props(name)->moveFlag; }));
    }
    template <class F>
    bool FramesUntil(F done, int limit = 120) {
        // The condition is tested before each frame, so the scene stands on the very frame where
        // it first came true. The call after the loop covers the last frame run.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
};

TEST_F(Bricks, OnlyABumpFromBelowMakesItHopAndGive) {
    struct Case {
        const char* name;
        Vec2 from;
        bool hops;
        const char* who = "Player";
    } cases[] = {
        {"below", {0, -1.1f}, true},
        {"above", {0, 1.1f}, false},
        {"side at its height", {1.1f, 0}, false},
        {"below, not the player", {0, -1.1f}, false, "Stranger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        LoadBlocks({Block("b", 22.5f)});
        Bump("b", c.from, c.who);
        // Bump has run seven frames, so a hop is normally still under way; a block that had
        // already settled would show by its coin.
        EXPECT_EQ(Props("b")->moveFlag || Props("b")->coinNum == 1, c.hops);
        // A hop is about 0.2 s up and as long down, roughly 24 frames, so 40 see it finished.
        Frames(40);
        EXPECT_EQ(Props("b")->coinNum, c.hops ? 1 : 0);
        EXPECT_EQ(Look("b"), c.hops ? kUsed : kFresh);
        EXPECT_NEAR(Find("Level/b")->transform().position().y, 3, 0.01);
    }
}

TEST_F(Bricks, OneCoinBetweenResetsWhereverACoinIsGiven) {
    for (float x : {22.5f, 94.5f}) {
        SCOPED_TRACE(x);
        NewEngine();
        LoadBlocks({Block("b", x)});
        E().prefs().SetInt("coin_num", 0);  // the store outlives the engine
        Bump("b", {0, -1.1f});
        Settle("b");
        EXPECT_EQ(Gifts(), 1u);  // the coin, in the container
        Bump("b", {0, -1.1f});
        EXPECT_TRUE(Props("b")->moveFlag);  // a used block still hops
        Settle("b");
        Frames(30);  // the coins have risen and gone
        EXPECT_EQ(Coins(), 1);
        EXPECT_EQ(Look("b"), kUsed);

        // The reset restores the look and lets the block give again, but takes back no coin
        // already counted: the total goes from 1 to 2.
        Props("b")->ResetStatus();
        EXPECT_EQ(Look("b"), kFresh);
        Bump("b", {0, -1.1f});
        Settle("b");
        Frames(30);
        EXPECT_EQ(Coins(), 2);
        EXPECT_EQ(Look("b"), kUsed);
    }
}

TEST_F(Bricks, TheBlockSettlesAtMostOneFrameBelowItsRestHeight) {
    LoadBlocks({Block("b", 22.5f)});
    Bump("b", {0, -1.1f});
    // The peak is passed well before the block settles, so the height is sampled on each frame
    // until then.
    float highest = 0;
    ASSERT_TRUE(FramesUntil([&] {
        highest = std::max(highest, Find("Level/b")->transform().position().y);
        return !Props("b")->moveFlag;
    }));
    EXPECT_GT(highest, 3.08f);  // 0.2 s up at 0.5 units per second
    const float y = Find("Level/b")->transform().position().y;
    EXPECT_LE(y, 3.f);
    // One frame of falling at 0.5 units per second is about 0.0083, so the block may rest between
    // about 2.9917 and 3; the extra 1e-4 absorbs float rounding.
    EXPECT_GE(y, 3.f - 0.5f / 60.f - 1e-4f);
}

TEST_F(Bricks, ABlockOutsideEveryWindowOnlyHops) {
    LoadBlocks({Block("b", 30.5f)});
    Bump("b", {0, -1.1f});
    EXPECT_TRUE(Props("b")->moveFlag);
    Settle("b");
    EXPECT_EQ(Gifts(), 0u);
    EXPECT_EQ(Look("b"), kFresh);
    EXPECT_EQ(Props("b")->coinNum, 0);
}

TEST_F(Bricks, TheMushroomIsGivenOncePerSceneLoadAndKeepsTheLook) {
    LoadBlocks({Block("b", -159.5f)});
    Bump("b", {0, -1.1f});
    Settle("b");
    ASSERT_EQ(Gifts(), 1u);
    EXPECT_NE(Find("MapManager")->children().front()->GetComponent<game::MushRoomTime>(), nullptr);
    EXPECT_EQ(Look("b"), kFresh);

    // Unlike the coin, the mushroom does not come back with the reset: mushRoomNum stays 1, and
    // the one gift counted below is still the first.
    Props("b")->ResetStatus();
    Bump("b", {0, -1.1f});
    Settle("b");
    EXPECT_EQ(Gifts(), 1u);
    EXPECT_EQ(Props("b")->mushRoomNum, 1);

    // A new load of the scene starts with a mushroom to give.
    NewEngine();
    LoadBlocks({Block("b", -159.5f)});
    Bump("b", {0, -1.1f});
    Settle("b");
    EXPECT_EQ(Gifts(), 1u);
}

TEST_F(Bricks, TheRevealingBlockGivesShowsAndChangesOnTheFrameItSettles) {
    LoadBlocks({Block("b", 62.5f)});
    engine::LogCapture log;
    Bump("b", {0, -1.1f});
    const std::string hidden = "PlayingOne/Map/ResetObjectTwo/gobanner";
    // Bump has already run part of the hop, and the loop watches the rest: until moveFlag drops,
    // nothing may be shown, given or changed. The checks after it run on that same frame, so a
    // gift that came one frame late would fail.
    while (Props("b")->moveFlag) {
        EXPECT_FALSE(Find(hidden)->activeSelf());
        EXPECT_EQ(Gifts(), 0u);
        EXPECT_EQ(Look("b"), kFresh);
        Frames(1);
    }
    // The frame it settled on:
    EXPECT_TRUE(Find(hidden)->activeSelf());
    EXPECT_EQ(Gifts(), 1u);
    EXPECT_EQ(Look("b"), kUsed);
    EXPECT_EQ(Props("b")->coinNum, 1);
    // The text searched for opens the line that reports an absent hidden block, so it must not
    // turn up when the block was found.
    for (const std::string& l : log.Lines()) EXPECT_EQ(l.find("隐藏砖块"), std::string::npos) << l;
}

TEST_F(Bricks, WithoutTheHiddenBlockTheRevealingBlockStillGivesAndSaysSoOnce) {
    LoadBlocks({Block("b", 62.5f)}, /*hidden=*/false);
    engine::LogCapture log;
    Bump("b", {0, -1.1f});
    Settle("b");
    EXPECT_EQ(Gifts(), 1u);
    EXPECT_EQ(Look("b"), kUsed);
    EXPECT_EQ(Props("b")->coinNum, 1);
    int lines = 0;
    for (const std::string& l : log.Lines()) lines += l == "隐藏砖块不存在：PlayingOne/Map/ResetObjectTwo/gobanner";
    EXPECT_EQ(lines, 1);
    Frames(30);
    EXPECT_EQ(Coins(), 1);
}

TEST_F(Bricks, AnUnsetGiftTemplateIsSkippedWithOneLine) {
    struct Case {
        float x;
        bool coin, mushroom;
        const char* line;
        const char* look;
    } cases[] = {
        {22.5f, false, true, "砖块缺少模板：coinTemplate", kUsed},
        {62.5f, false, true, "砖块缺少模板：coinTemplate", kUsed},
        {-159.5f, true, false, "砖块缺少模板：mushRoomTime", kFresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        NewEngine();
        LoadBlocks({Block("b", c.x, c.coin, c.mushroom)});
        // Capturing starts after the load, so the count covers both bumps and nothing logged while
        // the scene was built.
        engine::LogCapture log;
        Bump("b", {0, -1.1f});
        Settle("b");
        Bump("b", {0, -1.1f});  // already counted as given: not asked again
        Settle("b");
        EXPECT_EQ(Gifts(), 0u);
        EXPECT_EQ(Look("b"), c.look);
        int lines = 0;
        for (const std::string& l : log.Lines()) lines += l == c.line;
        EXPECT_EQ(lines, 1);
    }
}

}  // namespace
