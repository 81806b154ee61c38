// Cannon shells: the look SetDirection gives, the flight, the playfield bounds and which trigger
// contacts end each shell.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/hazards/Cannon.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Paodaotwo.h"
#include "tests/game/ShooterTestSupport.h"

namespace {

using game::Shell;

class ShellTest : public shootertest::ShooterTest {
protected:
    // A private content folder with a Paodanone shell template (it passes through other shells).
    void UseContent() {
        const auto content = dir_.Path() / "content";
        std::filesystem::create_directories(content / "templates");
        datatest::WriteText(content / "project.json", R"({"layers": ["Default", "Ground", "Player"]})");
        datatest::WriteText(content / "templates" / "Shell.json", R"({"name": "Paodan", "tag": "Paodan",
            "components": [ { "type": "Rigidbody2D", "gravityScale": 0 },
                            { "type": "CircleCollider2D", "radius": 0.3, "isTrigger": true },
                            { "type": "Paodanone" } ] })");
        NewEngine(content);
    }
    // A shell of type T with a weightless body at `at`, started.
    template <class T>
    T* NewShell(engine::Vec3 at) {
        engine::GameObject* o = Place("shell", "Paodan", at);
        auto* body = o->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        auto* c = o->AddComponent<engine::CircleCollider2D>();
        c->isTrigger = true;
        c->radius = 0.3f;
        T* s = o->AddComponent<T>();
        Frames(1);  // start: the body is fetched
        return s;
    }
};

TEST_F(ShellTest, SetDirectionMirrorsTurnsOrOnlyStoresTheDirection) {
    struct Case {
        const char* what;
        std::vector<engine::Vec2> calls;
        float scaleX;
        float rotation;
    };
    const Case cases[] = {
        {"up turns a quarter clockwise", {{0, 1}}, 1, -90},
        {"up twice turns half a circle", {{0, 1}, {0, 1}}, 1, -180},
        {"right mirrors", {{1, 0}}, -1, 0},
        {"left after right restores", {{1, 0}, {-1, 0}}, 1, 0},
        {"a diagonal leaves the look", {{0.5f, 0.5f}}, 1, 0},
        {"a diagonal after a mirror keeps it", {{1, 0}, {0.5f, 0.5f}}, -1, 0},
        // Equal means a squared difference below 9.99999944e-11.
        {"within the equality test of right", {{1, 0.000005f}}, -1, 0},
        {"just outside it", {{1, 0.00002f}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = NewShell<game::Paodanone>({10, 0, 0});
        for (engine::Vec2 d : c.calls) s->SetDirection(d.x, d.y);
        EXPECT_FLOAT_EQ(s->transform().localScale().x, c.scaleX);
        EXPECT_FLOAT_EQ(s->transform().localRotation(), c.rotation);
        EXPECT_EQ(s->direction(), c.calls.back());
        E().Destroy(s->gameObject());
        Frames(1);
    }
}

TEST_F(ShellTest, StartsWithItsFamilysSpeedAndDirection) {
    auto* one = NewShell<game::Paodanone>({10, 0, 0});
    auto* two = NewShell<game::Paodaotwo>({10, 2, 0});
    EXPECT_FLOAT_EQ(one->speed, 5);
    EXPECT_EQ(one->direction(), (engine::Vec2{0, 1}));
    EXPECT_FLOAT_EQ(two->speed, 12);
    EXPECT_EQ(two->direction(), (engine::Vec2{-1, 0}));
    two->SetSpeed(6);
    EXPECT_FLOAT_EQ(two->speed, 6);
}

TEST_F(ShellTest, FliesAlongADiagonalAtItsSpeed) {
    auto* s = NewShell<game::Paodanone>({10, 0, 0});
    s->SetDirection(0.5f, 0.5f);
    s->SetSpeed(4);
    Frames(1);  // the move of the first frame (upwards) is made
    const engine::Vec3 from = s->transform().position();
    // Frames as long as a physics step, so each frame's move is made by one step.
    for (int i = 0; i < 50; ++i) E().Frame(engine::Time::kFixedStep);
    const engine::Vec3 at = s->transform().position();
    EXPECT_NEAR(at.x - from.x, at.y - from.y, 1e-4);
    EXPECT_NEAR(at.x - from.x, 0.5f * 4 * 50 * engine::Time::kFixedStep, 0.05);
}

TEST_F(ShellTest, LeavesOnTheFirstFrameItIsLeftOfZeroOrAboveSix) {
    struct Case {
        const char* what;
        engine::Vec3 start;
        engine::Vec2 dir;
    };
    const Case cases[] = {
        {"left bound", {0.3f, -1, 0}, {-1, 0}},
        {"top bound", {10, 5.7f, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = NewShell<game::Paodanone>(c.start);
        s->SetDirection(c.dir.x, c.dir.y);
        engine::Ref<engine::GameObject> o = s->gameObject();
        // A frame runs the physics step before the updates: the update that first sees the
        // shell outside removes it, so after no frame is it still there outside the playfield.
        int frames = 0;
        for (; frames < 100 && !Gone(o); ++frames) {
            const engine::Vec3 p = o->transform().position();
            ASSERT_GE(p.x, Shell::kLeftBound) << "frame " << frames;
            ASSERT_LE(p.y, Shell::kTopBound) << "frame " << frames;
            Frames(1);
        }
        EXPECT_TRUE(Gone(o));
        EXPECT_GT(frames, 3);  // it flew a while first
    }
}

TEST_F(ShellTest, ARightFlyingShellIsNeverRemovedByTheBounds) {
    auto* s = NewShell<game::Paodaotwo>({108.84f, -1.51f, 0});
    s->SetSpeed(6);
    s->SetDirection(1, 0);
    engine::Ref<engine::GameObject> o = s->gameObject();
    Frames(600);
    ASSERT_FALSE(Gone(o));
    EXPECT_GT(o->transform().position().x, 150);
}

TEST_F(ShellTest, PaodaotwoStopsAtAnyTriggerPaodanoneOnlyAtThePlayers) {
    struct Case {
        const char* what;
        bool two;
        const char* otherTag;
        bool gone;
    };
    const Case cases[] = {
        {"Paodaotwo, a plain trigger", true, "Untagged", true},
        {"Paodaotwo, the player", true, "Player", true},
        {"Paodanone, a plain trigger", false, "Untagged", false},
        {"Paodanone, a wall", false, "wall", false},
        {"Paodanone, the player", false, "Player", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shell* s = c.two ? static_cast<Shell*>(NewShell<game::Paodaotwo>({10, 0, 0}))
                         : static_cast<Shell*>(NewShell<game::Paodanone>({10, 0, 0}));
        engine::Ref<engine::GameObject> o = s->gameObject();
        engine::Ref<engine::GameObject> other = Place("other", c.otherTag, {20, 0, 0});
        Touch(*s, other.get(), true);
        Frames(1);
        EXPECT_EQ(Gone(o), c.gone);
        if (!Gone(o)) E().Destroy(o.get());
        E().Destroy(other.get());
        Frames(1);
    }
}

// What the player's side of a touch sees: every trigger that reached it.
class TouchProbe : public engine::Behaviour {
public:
    std::vector<std::string> touched;
    void OnTriggerEnter2D(engine::Collider2D* other) override { touched.push_back(other->gameObject()->tag); }
};

TEST_F(ShellTest, TheObjectAShellStopsAtStillFeelsTheTouch) {
    // The shell comes first in the scene, so its side of the contact is handed out first: the
    // touch must still reach the standing body it flies into, while the shell leaves play at once.
    for (const char* type : {"Paodaotwo", "Paodanone"}) {
        SCOPED_TRACE(type);
        Load(R"([{"name": "shell", "tag": "Paodan", "position": [10, 0, 0],
                  "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
                                 {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true},
                                 {"type": ")" + std::string(type) + R"(", "speed": 6}]},
                 {"name": "player", "tag": "Player", "position": [11.5, 0, 0],
                  "components": [{"type": "Rigidbody2D", "gravityScale": 0},
                                 {"type": "CircleCollider2D", "radius": 0.45}]}])");
        engine::Ref<engine::GameObject> shell = E().FindByPath("shell");
        E().FindByPath("shell")->GetComponent<Shell>()->SetDirection(1, 0);
        auto* probe = E().FindByPath("player")->AddComponent<TouchProbe>();
        ASSERT_TRUE(FramesUntil([&] { return !shell || !shell->activeSelf(); }, 60))
            << "the shell stops at the body; it is at x " << shell->transform().position().x;
        EXPECT_EQ(probe->touched, std::vector<std::string>{"Paodan"});
        Frames(1);
        EXPECT_TRUE(Gone(shell)) << "removed on the next frame";
    }
}

TEST_F(ShellTest, ACannonFiresOnItsBeatHandingItsSpeedAndDirectionToEachShell) {
    UseContent();
    auto* c = Make<game::Cannon>("cannon", {20, 0, 0});
    c->shell = engine::TemplateRef{"templates/Shell"};
    c->direction = {1, 0};
    c->speed = 7;
    c->firstShot = 0.5f;
    c->interval = 0.1f;  // far shorter than a frame of the run below: one shot on every frame
    c->container = Place("MapManager", "MapManager", {0, 0, 0});
    E().Frame(0.25f);
    EXPECT_TRUE(c->container->children().empty());
    E().Frame(0.25f);  // 0.5 s: the first shot
    ASSERT_EQ(c->container->children().size(), 1u);
    auto* s = c->container->children().front()->GetComponent<game::Paodanone>();
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->speed, 7);
    EXPECT_EQ(s->direction(), (engine::Vec2{1, 0}));
    EXPECT_FLOAT_EQ(s->transform().localScale().x, -1);
    E().Frame(0.25f);
    E().Frame(0.25f);
    EXPECT_EQ(c->container->children().size(), 3u);
}

}  // namespace
