// GroundRay and GroundCircle: the walkers' and the player's ground probes keep the shape they last
// found and must give the world's own answer after every change to that shape.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/hazards/GroundRay.h"
#include "game/player/GroundCircle.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

// A ray starting at y 0.5 ends at y -0.7, so it reaches the grounds with their top at 0 and also
// the lower step at -0.4.
constexpr float kLength = 1.2f;
const engine::Vec2 kDown{0, -1};

// The tops lie at y 0 except where Steps slopes down to -0.4. Floor covers x -2 to 2, Ledge 9 to
// 11, Steps 20 to 26, with gaps between them where a kept shape must be given up. Mist is a
// trigger, and Crate is on a layer outside the probes' mask.
const char* kGrounds = R"([
  {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider2D", "size": [4, 1]}]},
  {"name": "Ledge", "layer": "Ground", "position": [10, -0.5, 0],
   "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [2, 1]}]},
  {"name": "Steps", "layer": "Ground", "position": [0, 0, 0],
   "components": [{"type": "EdgeCollider2D", "points": [[20, 0], [22, 0], [24, -0.4], [26, -0.4]]}]},
  {"name": "Mist", "layer": "Ground", "position": [30, 0, 0],
   "components": [{"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true}]},
  {"name": "Crate", "layer": "Player", "position": [34, 0, 0], "components": [{"type": "BoxCollider2D"}]}
])";

// A foot at y 0.1 reaches down to y -0.1: it touches a top at 0 but misses the lower step at -0.4,
// where the ray still hits.
constexpr float kRadius = 0.2f;

// World and WorldCircle ask physics afresh and serve as the reference; the Kept overloads put the
// same question, with the same mask and sizes, to a probe that carries its shape over from earlier
// calls.
class GroundProbesTest : public enginetest::EngineTest {
protected:
    engine::LayerMask Ground() { return engine::LayerMask{1u << E().LayerIndex("Ground")}; }
    bool World(engine::Vec2 from) { return E().physics().RayHits(from, kDown, kLength, Ground()); }
    bool Kept(game::GroundRay& ray, engine::Vec2 from) { return ray.Hits(E(), from, kDown, kLength, Ground()); }
    bool WorldCircle(engine::Vec2 at) { return E().physics().OverlapCircle(at, kRadius, Ground()) != nullptr; }
    bool Kept(game::GroundCircle& circle, engine::Vec2 at) { return circle.Overlaps(E(), at, kRadius, Ground()); }
};

TEST_F(GroundProbesTest, AWalkAlongEveryKindOfGroundGivesTheWorldsAnswers) {
    Load(kGrounds);
    Frames(1);
    // Both probes live through the whole walk, so each answer is given with whatever shape the
    // previous positions left behind.
    game::GroundRay ray;
    game::GroundCircle circle;
    int hits = 0, overlaps = 0;
    // Along the top of the grounds, so the foot circle keeps meeting and leaving them.
    for (float x = -4; x <= 36; x += 0.05f) {
        const engine::Vec2 from{x, 0.5f}, foot{x, 0.1f};
        const bool world = World(from), worldCircle = WorldCircle(foot);
        ASSERT_EQ(Kept(ray, from), world) << "ray at x " << x;
        ASSERT_EQ(Kept(circle, foot), worldCircle) << "circle at x " << x;
        hits += world;
        overlaps += worldCircle;
    }
    // Without a hit on the way, probes that never find anything would agree with the world and
    // pass.
    EXPECT_GT(hits, 0);
    EXPECT_GT(overlaps, 0);
}

TEST_F(GroundProbesTest, TheKeptShapeChangingUnderTheProbeGivesTheWorldsAnswer) {
    struct Case {
        const char* what;
        float x;
        std::function<void(engine::Engine&)> change;
    };
    const Case cases[] = {
        {"moved away", 0, [](engine::Engine& e) { e.FindByPath("Floor")->transform().SetPosition({0, -5, 0}); }},
        {"switched off", 0, [](engine::Engine& e) { e.FindByPath("Floor")->SetActive(false); }},
        {"put on another layer", 0, [](engine::Engine& e) { e.FindByPath("Floor")->layer = e.LayerIndex("Player"); }},
        {"removed", 0, [](engine::Engine& e) { e.Destroy(e.FindByPath("Floor")); }},
        {"shrunk", 1.5f,
         [](engine::Engine& e) {
             // At x 1.5 the probe stands on the 4 wide box, whose edge is at 2; at width 1 the
             // edge is at 0.5, beyond the foot's reach to 1.3.
             auto* box = e.FindByPath("Floor")->GetComponent<engine::BoxCollider2D>();
             box->size = {1, 1};
             box->Rebuild();
         }},
        {"its body switched off", 10,
         [](engine::Engine& e) { e.FindByPath("Ledge")->GetComponent<engine::Rigidbody2D>()->SetEnabled(false); }},
        {"its body moved", 10,
         [](engine::Engine& e) { e.FindByPath("Ledge")->GetComponent<engine::Rigidbody2D>()->MovePosition({14, -0.5f}); }},
        {"the steps' segment left", 21.9f, [](engine::Engine& e) { e.FindByPath("Steps")->transform().SetPosition({0, -3, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewEngine();
        Load(kGrounds);
        Frames(1);
        // New probes for each case, so no shape of the previous engine is carried into this one.
        game::GroundRay ray;
        game::GroundCircle circle;
        const engine::Vec2 from{c.x, 0.5f}, foot{c.x, 0.1f};
        // These first calls also give the probes a shape to keep; without them the change would
        // not be tested against a kept one.
        ASSERT_TRUE(Kept(ray, from)) << "ground under the probe at first";
        ASSERT_TRUE(Kept(circle, foot)) << "ground under the foot at first";
        c.change(E());
        Frames(1);
        // The world is checked first, so a failure below points at the probe and not at a change
        // that left the ground in place.
        ASSERT_FALSE(World(from)) << "the change takes the ground away";
        ASSERT_FALSE(WorldCircle(foot)) << "the change takes the ground away from the foot";
        EXPECT_FALSE(Kept(ray, from));
        EXPECT_FALSE(Kept(circle, foot));
    }
}

}  // namespace
