// The chapter-four body: walking against the input, the downward jump and the respawn.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/player/Player.h"
#include "game/player/PlayerConllisions.h"
#include "game/progress/SoundManager.h"

namespace {

using engine::Key;
using engine::Vec2;
using engine::Vec3;
using game::Player;
using game::PlayerConllisions;

constexpr float kFrame = 1.f / 60;

engine::EngineConfig ConfigFor(const datatest::TempFolder& data) {
    engine::EngineConfig c;
    c.dataDir = data.Path();
    return c;
}

void RegisterOnce() { game::RegisterGameTypes(); }

// A player at (0, 0) without gravity, its foot marker above it (chapter four stands on the
// ceiling) inside a ceiling slab on the Ground layer. The slab does not touch the body.
constexpr const char* kScene = R"({"gravity": [0, 0], "objects": [
    {"name": "Ceiling", "layer": "Ground", "position": [0, 1, 0],
     "components": [{"type": "BoxCollider2D", "size": [40, 0.6]}]},
    {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 0, 0],
     "components": [
        {"type": "Rigidbody2D", "freezeRotation": true},
        {"type": "CircleCollider2D", "radius": 0.5},
        {"type": "Animator"},
        {"type": "Player", "groundObject": "Player/Foot", "ground": ["Ground"]}],
     "children": [{"name": "Foot", "position": [0, 0.6, 0]}]}
]})";

class PlayerBodyTest : public ::testing::Test {
protected:
    PlayerBodyTest() {
        RegisterOnce();
        engine.LoadSceneFromJson(nlohmann::json::parse(kScene), "BodyFixture");
        object = engine.FindByPath("Player");
        // Added in code: the fixture needs only the contact handler's death latch.
        object->AddComponent<PlayerConllisions>();
        player = object->GetComponent<Player>();
        body = object->GetComponent<engine::Rigidbody2D>();
        anim = object->GetComponent<engine::Animator>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    void Press(Key k) {
        engine.input().QueueKey(k, true);
        engine.Frame(kFrame);
        engine.input().QueueKey(k, false);
    }

    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Engine engine{ConfigFor(data)};
    engine::GameObject* object = nullptr;
    Player* player = nullptr;
    engine::Rigidbody2D* body = nullptr;
    engine::Animator* anim = nullptr;
};

TEST_F(PlayerBodyTest, FixtureIsTheLivePlayer) {
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(Player::Instance == player);
    EXPECT_TRUE(PlayerConllisions::Instance == object->GetComponent<PlayerConllisions>());
}

struct WalkCase {
    const char* what;
    std::optional<Key> held;
    Vec2 startVelocity;
    float startScaleX;
    float expectedVx;  // once the smoothed axis has reached the raw one
    float expectedScaleX;
    float walk;
};
// Failures name the case, not its bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class PlayerWalk : public PlayerBodyTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(PlayerWalk, MovesAgainstTheInputAndFacesIt) {
    const WalkCase& c = GetParam();
    Frames(1);
    body->SetVelocity(c.startVelocity);
    object->transform().SetLocalScale({c.startScaleX, 1, 1});
    const float x0 = object->transform().position().x;
    if (c.held) engine.input().QueueKey(*c.held, true);
    Frames(40);  // the smoothed axis needs 20 frames to reach full input

    EXPECT_NEAR(body->velocity().x, c.expectedVx, 1e-4f);
    EXPECT_FLOAT_EQ(body->velocity().y, c.startVelocity.y);
    EXPECT_EQ(object->transform().localScale(), (Vec3{c.expectedScaleX, 1, 1}));
    if (c.expectedVx < 0) {
        EXPECT_LT(object->transform().position().x, x0);
    } else if (c.expectedVx > 0) {
        EXPECT_GT(object->transform().position().x, x0);
    }
    EXPECT_FLOAT_EQ(anim->GetFloat("Walk"), c.walk);
}

INSTANTIATE_TEST_SUITE_P(
    Input, PlayerWalk,
    ::testing::Values(
        // Full input times 130 times the 0.02 s step: 2.6 units per second, the other way.
        WalkCase{"RightGoesLeft", Key::Right, {0, 0}, -1, -2.6f, 1, 1},
        WalkCase{"LeftGoesRight", Key::A, {0, 0}, 1, 2.6f, -1, 1},
        // No input leaves the horizontal velocity and the facing alone.
        WalkCase{"NoInputKeepsVelocity", std::nullopt, {1.5f, 0}, -1, 1.5f, -1, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PlayerBodyTest, JumpPointsDownAndNeedsTheGroundTestOfThePreviousFrame) {
    engine::GameObject* sounds = engine.CreateObject("SoundManager");
    auto* jumpSource = sounds->AddComponent<engine::AudioSource>();
    jumpSource->clip = "sounds/jump";
    sounds->AddComponent<game::SoundManager>()->audioSourceJump = jumpSource;

    // First frame: the ground test finds the ceiling only after the jump was looked at.
    Press(Key::Space);
    EXPECT_TRUE(player->isGround);
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
    EXPECT_FALSE(anim->GetBool("Jumping"));
    EXPECT_FALSE(jumpSource->isPlaying());

    Press(Key::Space);
    EXPECT_EQ(body->velocity(), (Vec2{0, -6}));
    EXPECT_TRUE(anim->GetBool("Jumping"));
    EXPECT_TRUE(jumpSource->isPlaying());

    // Off the ground: the body drifts down, the test fails, and a press does nothing.
    Frames(20);
    EXPECT_FALSE(player->isGround);
    body->SetVelocity({0, 0});
    Frames(1);
    Press(Key::Space);
    EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
}

TEST_F(PlayerBodyTest, JumpingEndsWhenTheBodyWalks) {
    Frames(1);
    Press(Key::Space);
    ASSERT_TRUE(anim->GetBool("Jumping"));
    engine.input().QueueKey(Key::Right, true);
    Frames(2);
    EXPECT_FALSE(anim->GetBool("Jumping"));
}

struct ResetCase {
    const char* what;
    std::optional<std::string> fileText;
    Vec3 expected;
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.what; }

class PlayerReset : public PlayerBodyTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(PlayerReset, MovesToTheCheckpointAndClearsTheDeathLatch) {
    const ResetCase& c = GetParam();
    Frames(1);
    object->transform().SetPosition({3, -2, 0});
    if (c.fileText) datatest::WriteText(data / "LevelFour.json", *c.fileText);
    PlayerConllisions::Instance->isDeading = true;
    engine::Rigidbody2D* body = object->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    body->SetVelocity({-4, 0});  // running left when it died

    Player::Instance->ResetPlayer("LevelFour.json");
    EXPECT_EQ(object->transform().position(), c.expected);
    EXPECT_FALSE(PlayerConllisions::Instance->isDeading);
    EXPECT_EQ(body->velocity().x, 0.f);

    // The body goes along with the object, and does not slide on.
    Frames(2);
    EXPECT_NEAR(object->transform().position().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(object->transform().position().y, c.expected.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Checkpoint, PlayerReset,
    ::testing::Values(
        ResetCase{"NoFileStaysInPlace", std::nullopt, {3, -2, 0}},
        ResetCase{"RecordGivesThePosition",
                  R"({"type":"LevelFour","name":"NodeTwo","tag":"4","x":7.5,"y":-3.0,"z":0.25,)"
                  R"("direction":null,"enable":null,"flag":null,"flagTwo":null})",
                  {7.5f, -3, 0.25f}},
        ResetCase{"UnreadableFileStaysInPlace", "not a record", {3, -2, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
