// Physics on Box2D: contacts dispatched after the step to both sides, colliders leaving the world
// with their objects, layer-masked queries, the target joint, merged tile ground, run-time gravity
// and move-position.
#include <algorithm>
#include <cmath>

#include "engine/media/Tilemap.h"
#include "engine/physics/Physics.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;

// Notes contacts; optionally changes the world from inside the handler (which must be safe).
class ContactProbe : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<ContactProbe>& b) {
        b.Field("label", &ContactProbe::label).Field("spawnOnEntry", &ContactProbe::spawnOnEntry);
    }
    std::string label;
    bool spawnOnEntry = false;
    engine::Collision2D last;

    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        last = c;
        Note(label + ".CollisionEnter " + c.gameObject->name);
        Spawn();
    }
    void OnCollisionExit2D(const engine::Collision2D& c) override {
        Note(label + ".CollisionExit " + c.gameObject->name);
    }
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        Note(label + ".TriggerEnter " + other->gameObject()->name);
        Spawn();
    }
    void OnTriggerExit2D(engine::Collider2D* other) override {
        Note(label + ".TriggerExit " + other->gameObject()->name);
    }
    // A body created and another removed from the world, as game code does on a hit.
    void Spawn() {
        if (!spawnOnEntry) return;
        engine::GameObject* o = engine().CreateObject("Spawned");
        o->transform().SetPosition({50, 50, 0});
        o->AddComponent<engine::Rigidbody2D>();
        o->AddComponent<engine::BoxCollider2D>();
        engine().Destroy(gameObject());
    }
};

// Layer masks set by layer name in a scene.
class MaskHolder : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<MaskHolder>& b) {
        b.Field("ground", &MaskHolder::ground).Field("foes", &MaskHolder::foes).Field("all", &MaskHolder::all);
    }
    engine::LayerMask ground, foes, all;
};

void RegisterTypes() {
    static bool done = [] {
        auto& r = engine::TypeRegistry::Get();
        r.Add<ContactProbe>("TestContactProbe");
        r.Add<MaskHolder>("TestMaskHolder");
        return true;
    }();
    (void)done;
}

// Which side hears of a contact first is Box2D's choice.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class PhysicsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        RegisterTypes();
        EngineTest::SetUp();
    }
    engine::Rigidbody2D* Body(const std::string& path) { return Obj(path)->GetComponent<engine::Rigidbody2D>(); }
    engine::Vec3 Pos(const std::string& path) { return Obj(path)->transform().position(); }
    static constexpr float kStep = 0.02f;  // one frame, one physics step
};

const char* kFloorAndCrate = R"([
  {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider2D", "size": [20, 1]}, {"type": "TestContactProbe", "label": "floor"}]},
  {"name": "Crate", "layer": "Player", "position": [0, 2, 0],
   "components": [{"type": "Rigidbody2D", "freezeRotation": true}, {"type": "BoxCollider2D", "size": [1, 1]},
                  {"type": "TestContactProbe", "label": "crate"}]}
])";

TEST_F(PhysicsTest, CollisionEntryReachesBothSidesWithTheOtherObject) {
    Load(kFloorAndCrate);
    Frames(60, kStep);
    EXPECT_EQ(Sorted(Trace()), (std::vector<std::string>{"crate.CollisionEnter Floor", "floor.CollisionEnter Crate"}));
    EXPECT_NEAR(Pos("Crate").y, 0.5f, 0.02f);

    const engine::Collision2D& onCrate = Obj("Crate")->GetComponent<ContactProbe>()->last;
    EXPECT_EQ(onCrate.gameObject, Obj("Floor"));
    EXPECT_EQ(onCrate.collider, Obj("Floor")->GetComponent<engine::Collider2D>());
    EXPECT_EQ(onCrate.rigidbody, nullptr);
    EXPECT_NEAR(onCrate.normal.y, 1.f, 1e-4);  // from the floor toward the crate
    EXPECT_GT(onCrate.relativeVelocity.y, 1.f);  // the floor rises toward the falling crate
    EXPECT_FALSE(onCrate.points.empty());
    const engine::Collision2D& onFloor = Obj("Floor")->GetComponent<ContactProbe>()->last;
    EXPECT_EQ(onFloor.gameObject, Obj("Crate"));
    EXPECT_EQ(onFloor.rigidbody, Body("Crate"));
    EXPECT_NEAR(onFloor.normal.y, -1.f, 1e-4);

    // Lifting the crate away ends the contact on both sides.
    Trace().clear();
    Body("Crate")->SetVelocity({0, 8});
    Frames(10, kStep);
    EXPECT_EQ(Sorted(Trace()), (std::vector<std::string>{"crate.CollisionExit Floor", "floor.CollisionExit Crate"}));
}

TEST_F(PhysicsTest, TriggerEntryAndExitReachBothSides) {
    Load(R"([
      {"name": "Zone", "position": [0, 0, 0],
       "components": [{"type": "BoxCollider2D", "size": [4, 1], "isTrigger": true},
                      {"type": "TestContactProbe", "label": "zone"}]},
      {"name": "Ball", "position": [0, 3, 0],
       "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "radius": 0.25},
                      {"type": "TestContactProbe", "label": "ball"}]}
    ])");
    Frames(100, kStep);
    ASSERT_EQ(Trace().size(), 4u);
    std::vector<std::string> entries(Trace().begin(), Trace().begin() + 2), exits(Trace().begin() + 2, Trace().end());
    EXPECT_EQ(Sorted(entries), (std::vector<std::string>{"ball.TriggerEnter Zone", "zone.TriggerEnter Ball"}));
    EXPECT_EQ(Sorted(exits), (std::vector<std::string>{"ball.TriggerExit Zone", "zone.TriggerExit Ball"}));
    EXPECT_LT(Pos("Ball").y, -1.f);  // a trigger does not hold anything up
}

TEST_F(PhysicsTest, HandlersMayCreateAndRemoveBodies) {
    // Box2D aborts on world changes inside its step; contacts arrive after it, so this is safe.
    Load(R"([
      {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [4, 1], "isTrigger": true},
                                      {"type": "TestContactProbe", "label": "zone", "spawnOnEntry": true}]},
      {"name": "Ball", "position": [0, 2, 0],
       "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "radius": 0.25}]},
      {"name": "Floor", "position": [0, -5, 0], "components": [{"type": "BoxCollider2D", "size": [20, 1]}]},
      {"name": "Crate", "position": [0, -3, 0],
       "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"},
                      {"type": "TestContactProbe", "label": "crate", "spawnOnEntry": true}]}
    ])");
    Frames(80, kStep);
    EXPECT_EQ(Sorted(Trace()), (std::vector<std::string>{"crate.CollisionEnter Floor", "zone.TriggerEnter Ball"}));
    EXPECT_EQ(E().FindByPath("Zone"), nullptr);
    EXPECT_EQ(E().FindByPath("Crate"), nullptr);
    EXPECT_EQ(E().FindAllWithTag("Untagged").size(), 4u);  // Ball, Floor and two spawned bodies
    EXPECT_LT(E().FindByPath("Spawned")->transform().position().y, 50.f);  // and they simulate
}

TEST_F(PhysicsTest, DeactivatedColliderLeavesTheWorldAndComesBack) {
    Load(kFloorAndCrate);
    Frames(50, kStep);
    engine::LayerMask ground{1u << E().LayerIndex("Ground")};
    EXPECT_NE(E().physics().OverlapCircle({0, -0.5f}, 0.1f, ground), nullptr);

    engine::GameObject* floor = Obj("Floor");
    floor->SetActive(false);
    EXPECT_EQ(E().physics().OverlapCircle({0, -0.5f}, 0.1f, ground), nullptr);
    Frames(40, kStep);
    EXPECT_LT(Pos("Crate").y, -1.6f);  // fell through where the floor was

    floor->SetActive(true);
    EXPECT_EQ(E().physics().OverlapCircle({0, -0.5f}, 0.1f, ground), floor->GetComponent<engine::Collider2D>());

    // The same for a body: switched off, it stays where it is; switched on, it falls again.
    Body("Crate")->SetVelocity({0, 0});
    float y = Pos("Crate").y;
    Obj("Crate")->SetActive(false);
    Frames(10, kStep);
    engine::GameObject* crate = E().roots()[1];
    EXPECT_EQ(crate->transform().position().y, y);
    crate->SetActive(true);
    Frames(10, kStep);
    EXPECT_LT(crate->transform().position().y, y - 0.1f);
}

TEST_F(PhysicsTest, QueriesHonourLayerMasksNamedInTheProjectSettings) {
    Load(R"([
      {"name": "Masks", "components": [{"type": "TestMaskHolder", "ground": ["Ground"],
                                        "foes": ["Monster", "Trap"], "all": ["Ground", "Monster", "Trap"]}]},
      {"name": "Wall", "layer": "Ground", "position": [3, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Snake", "layer": "Monster", "position": [6, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Thorns", "layer": "Trap", "position": [6, 3, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Floor", "layer": "Ground", "position": [0, -2, 0], "components": [{"type": "BoxCollider2D", "size": [20, 1]}]},
      {"name": "Hero", "layer": "Player", "position": [0, -1, 0],
       "components": [{"type": "Rigidbody2D", "freezeRotation": true}, {"type": "BoxCollider2D"}]}
    ])");
    Frames(20, kStep);
    auto* m = Obj("Masks")->GetComponent<MaskHolder>();
    ASSERT_EQ(E().LayerIndex("Ground"), 1);  // as named in content/project.json
    EXPECT_EQ(m->ground.bits, 1u << 1);
    EXPECT_EQ(m->foes.bits, (1u << E().LayerIndex("Monster")) | (1u << E().LayerIndex("Trap")));

    auto name = [](engine::Collider2D* c) { return c ? c->gameObject()->name : std::string("none"); };
    engine::Physics& ph = E().physics();
    // Overlap circle around the snake, big enough to reach the wall and the thorns too.
    EXPECT_EQ(name(ph.OverlapCircle({6, 0}, 0.7f, m->ground)), "none");
    EXPECT_EQ(name(ph.OverlapCircle({6, 0}, 0.7f, m->foes)), "Snake");
    // Between the wall and the snake, touching both: the mask picks.
    EXPECT_EQ(name(ph.OverlapCircle({4.5f, 0}, 1.2f, m->ground)), "Wall");
    EXPECT_EQ(name(ph.OverlapCircle({4.5f, 0}, 1.2f, m->foes)), "Snake");
    EXPECT_EQ(ph.OverlapCircleAll({5, 1.5f}, 2.f, m->all).size(), 3u);

    // A ray to the right meets the wall first, then the snake.
    engine::RaycastHit2D hit = ph.Raycast({0, 0}, {1, 0}, 20, m->all);
    EXPECT_EQ(name(hit.collider), "Wall");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-4);
    hit = ph.Raycast({0, 0}, {1, 0}, 20, m->foes);
    EXPECT_EQ(name(hit.collider), "Snake");
    EXPECT_NEAR(hit.point.x, 5.5f, 1e-3);
    EXPECT_FALSE(ph.Raycast({0, 0}, {1, 0}, 2, m->all));  // too short
    EXPECT_FALSE(ph.Raycast({0, 0}, {-1, 0}, 20, m->all));

    // The hero stands on the floor: touching Ground, not Trap.
    auto* hero = Obj("Hero")->GetComponent<engine::Collider2D>();
    EXPECT_TRUE(hero->IsTouchingLayers(m->ground));
    EXPECT_TRUE(hero->IsTouchingLayers(m->all));
    EXPECT_FALSE(hero->IsTouchingLayers(m->foes));
    Body("Hero")->SetVelocity({0, 6});
    Frames(10, kStep);
    EXPECT_FALSE(hero->IsTouchingLayers(m->ground));
}

TEST_F(PhysicsTest, TargetJointHoldsReleasesWhenDisabledAndHoldsAgain) {
    Load(R"([{"name": "Lamp", "position": [0, 5, 0],
              "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}, {"type": "TargetJoint2D"}]}])");
    auto* joint = Obj("Lamp")->GetComponent<engine::TargetJoint2D>();
    Frames(100, kStep);
    EXPECT_NEAR(Pos("Lamp").y, 5.f, 0.05f);  // held against gravity
    EXPECT_TRUE(joint->HasJoint());

    joint->SetEnabled(false);
    EXPECT_FALSE(joint->HasJoint());
    Frames(25, kStep);
    float dropped = Pos("Lamp").y;
    EXPECT_LT(dropped, 4.f);  // falling freely: about 1.2 units in half a second

    joint->SetEnabled(true);
    EXPECT_TRUE(joint->HasJoint());
    Frames(150, kStep);
    EXPECT_NEAR(Pos("Lamp").y, dropped, 0.3f);  // caught where it was when re-enabled
    EXPECT_NEAR(Body("Lamp")->velocity().y, 0.f, 0.05f);

    joint->SetTarget({2, 6});
    Frames(150, kStep);
    EXPECT_NEAR(Pos("Lamp").x, 2.f, 0.05f);
    EXPECT_NEAR(Pos("Lamp").y, 6.f, 0.05f);
}

// Slides a box at 8 units per second over ground starting at x = -2 and reports its slowest
// horizontal speed and its fastest vertical one over four seconds.
struct SlideResult {
    float minVx = 8, maxAbsVy = 0, x = 0;
};

TEST_F(PhysicsTest, BoxSlidesAlongMergedTileGroundWithoutCatching) {
    const std::string slider = R"({"name": "Slider", "position": [0, 0.5, 0],
        "components": [{"type": "Rigidbody2D", "freezeRotation": true}, {"type": "BoxCollider2D", "size": [1, 1]}]})";
    auto slide = [&](const std::string& ground) {
        Load("[" + ground + ", " + slider + "]");
        Frames(10, kStep);
        auto* rb = Body("Slider");
        rb->SetVelocity({8, 0});
        SlideResult r;
        for (int i = 0; i < 200 && Pos("Slider").x < 34; ++i) {  // over thirty seams
            E().Frame(kStep);
            r.minVx = std::min(r.minVx, rb->velocity().x);
            r.maxAbsVy = std::max(r.maxAbsVy, std::fabs(rb->velocity().y));
        }
        r.x = Pos("Slider").x;
        return r;
    };

    SlideResult merged = slide(R"({"name": "Ground", "layer": "Ground", "position": [-2, -1, 0],
       "components": [{"type": "Tilemap", "rows": ["########################################"]},
                      {"type": "TilemapCollider2D"}]})");
    // The row of forty tiles is one outline, not forty boxes.
    EXPECT_EQ(Obj("Ground")->GetComponent<engine::Collider2D>()->fixtures().size(), 1u);
    EXPECT_GT(merged.x, 30.f);
    EXPECT_NEAR(merged.minVx, 8.f, 0.01f);
    EXPECT_LT(merged.maxAbsVy, 0.05f);
    EXPECT_NEAR(Pos("Slider").y, 0.5f, 0.02f);

    // The same ground as one box per tile: the slider catches on a seam. This is what the merge avoids.
    std::string tiles;
    for (int i = 0; i < 40; ++i)
        tiles += std::string(i ? ", " : "") + R"({"name": "Tile", "position": [)" + std::to_string(i - 1.5) +
                 R"(, -0.5, 0], "components": [{"type": "BoxCollider2D"}]})";
    SlideResult perTile = slide(tiles);
    EXPECT_LT(perTile.minVx, 4.f);
    EXPECT_LT(perTile.x, 30.f);
}

TEST_F(PhysicsTest, MovingTransformsByCodeMovesTheirBodiesAndColliders) {
    Load(R"([
      {"name": "Group", "position": [0, 0, 0], "children": [
        {"name": "Wall", "layer": "Ground", "position": [1, 0, 0], "components": [{"type": "BoxCollider2D"}]},
        {"name": "Rock", "layer": "Monster", "position": [-1, 0, 0],
         "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.25}]}]}
    ])");
    engine::LayerMask ground{1u << E().LayerIndex("Ground")}, monster{1u << E().LayerIndex("Monster")};
    Frames(3, kStep);
    engine::Physics& ph = E().physics();
    ASSERT_TRUE(ph.OverlapCircle({1, 0}, 0.1f, ground));

    // The parent moves: both follow at the next step, though neither was touched itself.
    Obj("Group")->transform().SetPosition({10, 5, 0});
    E().Frame(kStep);
    EXPECT_FALSE(ph.OverlapCircle({1, 0}, 0.1f, ground));
    EXPECT_TRUE(ph.OverlapCircle({11, 5}, 0.1f, ground));
    EXPECT_TRUE(ph.OverlapCircle({9, 5}, 0.1f, monster));
    EXPECT_NEAR(Body("Group/Rock")->position().x, 9.f, 1e-5);

    // The objects themselves move.
    Obj("Group/Wall")->transform().SetLocalPosition({0, 3, 0});
    Obj("Group/Rock")->transform().SetPosition({20, 20, 0});
    E().Frame(kStep);
    EXPECT_TRUE(ph.OverlapCircle({10, 8}, 0.1f, ground));
    EXPECT_TRUE(ph.OverlapCircle({20, 20}, 0.1f, monster));

    // Reparenting moves nothing in the world when the world pose is kept, and follows the new parent after.
    Obj("Group/Rock")->SetParent(nullptr);
    Frames(2, kStep);
    EXPECT_NEAR(Body("Rock")->position().x, 20.f, 1e-5);
    Obj("Group")->transform().SetPosition({0, 0, 0});
    Frames(2, kStep);
    EXPECT_NEAR(Body("Rock")->position().x, 20.f, 1e-5);
    EXPECT_TRUE(ph.OverlapCircle({0, 3}, 0.1f, ground));
}

TEST_F(PhysicsTest, GravityChangeAtRunTimeWakesRestingBodies) {
    Load(kFloorAndCrate);
    Frames(150, kStep);  // three seconds at rest: Box2D has put it to sleep
    ASSERT_FALSE(Body("Crate")->body()->IsAwake());
    E().physics().SetGravity({0, 9.81f});
    Frames(40, kStep);
    EXPECT_GT(Pos("Crate").y, 2.f);
}

TEST_F(PhysicsTest, MovePositionTargetsSetBeforeOneStepAddUp) {
    Load(R"([{"name": "Platform", "position": [0, 0, 0],
              "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [3, 0.5]}]},
             {"name": "Rock", "position": [5, 0, 0],
              "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D"}]}])");
    Frames(1, kStep);
    // Two frames' moves before one step: both offsets from where the body stands are made.
    Body("Platform")->MovePosition({1, 1});
    Body("Platform")->MovePosition({-0.5f, -0.25f});
    Body("Rock")->SetVelocity({1, 0});
    Body("Rock")->MovePosition({5, 2});
    E().Frame(kStep);
    EXPECT_NEAR(Pos("Platform").x, 0.5f, 1e-4);
    EXPECT_NEAR(Pos("Platform").y, 0.75f, 1e-4);
    EXPECT_NEAR(Pos("Rock").y, 2.f, 1e-4);
    Frames(5, kStep);
    EXPECT_NEAR(Pos("Platform").x, 0.5f, 1e-4);  // a kinematic body stops at its target
    EXPECT_NEAR(Body("Rock")->velocity().x, 1.f, 1e-4);  // a dynamic one keeps its own velocity

    // A placement by the transform, then a move to the same point, as a reset does after the
    // frame's walk was queued: the body starts from the placement with that walk.
    Body("Platform")->MovePosition(Body("Platform")->position() + engine::Vec2{0.1f, 0});
    Obj("Platform")->transform().SetPosition({-3, 0, 0});
    Body("Platform")->MovePosition({-3, 0});
    E().Frame(kStep);
    EXPECT_NEAR(Pos("Platform").x, -2.9f, 1e-4);
    EXPECT_NEAR(Pos("Platform").y, 0.f, 1e-4);

    // A body taken out of play drops its pending move.
    Body("Platform")->MovePosition({4, 4});
    engine::GameObject* platform = Obj("Platform");
    platform->SetActive(false);
    E().Frame(kStep);
    platform->SetActive(true);
    Frames(2, kStep);
    EXPECT_NEAR(Pos("Platform").x, -2.9f, 1e-4);
}

// Movers that step by speed x frame time, a kinematic board and a dynamic walker, at the frame
// rates of screens from 30 to 240 Hz: one second of game time covers the speed.
TEST_F(PhysicsTest, MovePositionKeepsASpeedAtEveryFrameRate) {
    for (float hz : {30.f, 50.f, 60.f, 90.f, 120.f, 144.f, 165.f, 240.f}) {
        SCOPED_TRACE(hz);
        Load(R"([{"name": "Board", "position": [0, 0, 0],
                  "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [2, 0.3]}]},
                 {"name": "Walker", "position": [0, 5, 0],
                  "components": [{"type": "Rigidbody2D", "gravityScale": 0, "freezeRotation": true},
                                 {"type": "CircleCollider2D", "radius": 0.3}]}])");
        const float dt = 1.f / hz;
        const float speed = 10.f;
        int stillSteps = 0;  // last steps of a frame in which the board stood
        for (int f = 0; f < static_cast<int>(std::lround(hz)); ++f) {
            for (const char* name : {"Board", "Walker"})
                Body(name)->MovePosition(Body(name)->position() + engine::Vec2{speed * dt, 0});
            E().Frame(dt);
            const engine::Rigidbody2D* b = Body("Board");
            if (f >= 10 && b->stepEndPosition().x - b->stepStartPosition().x < 1e-4f) ++stillSteps;
        }
        Frames(3, dt);  // the last frame's move is made at the next step
        EXPECT_NEAR(Pos("Board").x, speed, speed * 0.02f);
        EXPECT_NEAR(Pos("Walker").x, speed, speed * 0.02f);
        EXPECT_NEAR(Pos("Walker").y, 5.f, 1e-4);
        // A frame's move is spread over its steps: no step of a moving board stands still.
        EXPECT_EQ(stillSteps, 0);
    }
}

TEST_F(PhysicsTest, SceneSetMassOverridesTheDensityAndSurvivesColliderChanges) {
    Load(R"([{"name": "Heavy", "position": [0, 0, 0],
              "components": [{"type": "Rigidbody2D", "gravityScale": 0, "mass": 4},
                             {"type": "BoxCollider2D", "size": [1, 1]}]},
             {"name": "Light", "position": [5, 0, 0],
              "components": [{"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [1, 1]}]}])");
    Frames(1, kStep);
    EXPECT_FLOAT_EQ(Body("Heavy")->body()->GetMass(), 4.f);
    EXPECT_FLOAT_EQ(Body("Light")->body()->GetMass(), 1.f);  // unit box of density 1
    // A rebuilt collider makes Box2D work the mass out again; the scene-set one must stay.
    Obj("Heavy")->GetComponent<engine::BoxCollider2D>()->size = {2, 2};
    Obj("Heavy")->GetComponent<engine::BoxCollider2D>()->Rebuild();
    EXPECT_FLOAT_EQ(Body("Heavy")->body()->GetMass(), 4.f);
    Body("Heavy")->SetBodyType(engine::BodyType::Kinematic);
    Body("Heavy")->SetBodyType(engine::BodyType::Dynamic);
    EXPECT_FLOAT_EQ(Body("Heavy")->body()->GetMass(), 4.f);
    Body("Heavy")->AddImpulse({8, 0});
    EXPECT_NEAR(Body("Heavy")->velocity().x, 2.f, 1e-5);
}

TEST_F(PhysicsTest, BodiesAndCollidersBelowAMovingBodyFollowIt) {
    // A falling crate carries a kinematic lid with a body of its own, placed from its transform:
    // it follows the crate step by step.
    Load(R"([{"name": "Crate", "position": [0, 5, 0],
              "components": [{"type": "Rigidbody2D", "freezeRotation": true}, {"type": "BoxCollider2D", "size": [1, 1]}],
              "children": [{"name": "Lid", "position": [0, 1, 0],
                            "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
                                           {"type": "BoxCollider2D", "size": [1, 0.2]}]}]},
             {"name": "Still", "position": [10, 0, 0], "components": [{"type": "BoxCollider2D"}]}])");
    Frames(30, kStep);
    float crateY = Pos("Crate").y;
    ASSERT_LT(crateY, 4.f);
    // The lid's body was placed where its transform was before the last step.
    EXPECT_NEAR(Body("Crate/Lid")->position().y, Body("Crate")->stepStartPosition().y + 1.f, 1e-4);
    // A collider moved by code while nothing else moves is still carried to its new place.
    Body("Crate")->SetBodyType(engine::BodyType::Static);
    Frames(2, kStep);
    Obj("Still")->transform().SetPosition({10, 3, 0});
    Frames(1, kStep);
    engine::Vec2 mn, mx;
    ASSERT_TRUE(Obj("Still")->GetComponent<engine::BoxCollider2D>()->Bounds(mn, mx));
    EXPECT_NEAR(mn.y, 2.5f, 1e-4);
}

}  // namespace

namespace {

// Shapes with no area (a box of no width, a scale of zero, a flat outline, cells too small)
// make no fixture instead of tripping the physics library's assertions; the rest of the scene
// simulates on. The first was found by the scene fuzz target.
TEST_F(PhysicsTest, ShapesWithoutAreaMakeNoFixtureAndNothingAborts) {
    Load(R"([
      {"name": "Thin", "components": [{"type": "BoxCollider2D", "size": [0, 1]}]},
      {"name": "Flat", "scale": [0, 1], "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}]},
      {"name": "Line", "components": [{"type": "PolygonCollider2D", "points": [[0, 0], [1, 1], [2, 2]]}]},
      {"name": "Dust", "components": [{"type": "Tilemap", "rows": ["##"], "cellSize": 0.001},
                                      {"type": "TilemapCollider2D"}]},
      {"name": "Crate", "position": [5, 0], "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}]}
    ])");
    Frames(30, kStep);
    for (const char* name : {"Thin", "Flat", "Line", "Dust"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Obj(name)->GetComponent<engine::Collider2D>()->fixtures().empty());
    }
    EXPECT_EQ(Obj("Crate")->GetComponent<engine::Collider2D>()->fixtures().size(), 1u);
    EXPECT_LT(Pos("Crate").y, -0.5f);  // falls as ever

    // A box squeezed to nothing at run time, when its shapes are made again, has none; back at
    // its size it has its own again.
    engine::Collider2D* crate = Obj("Crate")->GetComponent<engine::Collider2D>();
    auto remake = [&] {
        crate->SetEnabled(false);
        crate->SetEnabled(true);
        Frames(2, kStep);
    };
    Obj("Crate")->transform().SetLocalScale({0, 1, 1});
    remake();
    EXPECT_TRUE(crate->fixtures().empty());
    Obj("Crate")->transform().SetLocalScale({1, 1, 1});
    remake();
    EXPECT_EQ(crate->fixtures().size(), 1u);
}

}  // namespace

TEST_F(PhysicsTest, TheSolidOverlapLooksPastTriggersAndOtherLayers) {
    Load(R"([
      {"name": "Mist", "layer": "Ground", "position": [0, 0, 0],
       "components": [{"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true}]},
      {"name": "Crate", "layer": "Player", "position": [3, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Wall", "layer": "Ground", "position": [0.9, 0, 0], "components": [{"type": "BoxCollider2D", "size": [0.2, 2]}]}
    ])");
    Frames(1, kStep);
    engine::Physics& ph = E().physics();
    const engine::LayerMask ground{1u << E().LayerIndex("Ground")};
    EXPECT_FALSE(ph.OverlapsSolid({0, 0}, 0.2f, ground)) << "inside the trigger only";
    EXPECT_TRUE(ph.OverlapsSolid({0.7f, 0}, 0.2f, ground)) << "the trigger and the wall: the wall counts";
    EXPECT_FALSE(ph.OverlapsSolid({3, 0}, 0.2f, ground)) << "a solid of another layer";
    Obj("Wall")->SetActive(false);
    EXPECT_FALSE(ph.OverlapsSolid({0.7f, 0}, 0.2f, ground)) << "a wall switched off";
}

// Shots keep their last solid-ground answer while the world version stays: every change a query
// could see must move it.
TEST_F(PhysicsTest, TheWorldVersionMovesWithEveryChangeAQueryCouldSee) {
    Load(kFloorAndCrate);
    Frames(1, kStep);
    engine::Physics& ph = E().physics();
    uint64_t v = ph.worldVersion();
    EXPECT_EQ(ph.worldVersion(), v) << "asking changes nothing";
    const auto moved = [&](const char* what) {
        EXPECT_NE(ph.worldVersion(), v) << what;
        v = ph.worldVersion();
    };
    Frames(1, kStep);
    moved("a step");
    engine::GameObject* floor = Obj("Floor");
    floor->SetActive(false);
    moved("a collider switched off");
    floor->SetActive(true);
    moved("a collider switched on");
    Body("Crate")->SetEnabled(false);
    moved("a body switched off");
    E().Destroy(floor);
    Frames(1, kStep);
    moved("a collider removed");
}

// A shot's cached solid answer holds while the solid version of its layers stays: every change a
// solid query on those layers could see must move it, and moves of bodies elsewhere must not.
TEST_F(PhysicsTest, TheSolidVersionMovesWithEveryChangeOnItsLayersOnly) {
    Load(R"([
      {"name": "Wall", "layer": "Ground", "position": [4, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Lift", "layer": "Ground", "position": [-4, 0, 0],
       "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D"}]},
      {"name": "Rock", "layer": "Ground", "position": [8, 5, 0],
       "components": [{"type": "Rigidbody2D", "bodyType": "Static"}, {"type": "BoxCollider2D"}]},
      {"name": "Floor", "layer": "Player", "position": [20, -1, 0], "components": [{"type": "BoxCollider2D", "size": [10, 1]}]},
      {"name": "Faller", "layer": "Player", "position": [20, 30, 0],
       "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D"}]}
    ])");
    Frames(1, kStep);
    engine::Physics& ph = E().physics();
    const engine::LayerMask ground{1u << E().LayerIndex("Ground")};
    const engine::LayerMask player{1u << E().LayerIndex("Player")};
    ph.solidVersion(player);  // watched, so its moves are looked for
    uint64_t v = ph.solidVersion(ground);
    const auto expect = [&](bool moves, const char* what) {
        const uint64_t now = ph.solidVersion(ground);
        if (moves)
            EXPECT_NE(now, v) << what;
        else
            EXPECT_EQ(now, v) << what;
        v = now;
    };
    Frames(3, kStep);
    expect(false, "steps moving only a body of another layer");
    EXPECT_LT(Pos("Faller").y, 30.f) << "the other body did fall";

    Body("Lift")->MovePosition({-4, 1});
    Frames(1, kStep);
    expect(true, "a kinematic body moved by its step");
    Frames(1, kStep);
    expect(false, "the lift standing again");
    Obj("Wall")->transform().SetPosition({4, 1, 0});
    Frames(1, kStep);
    expect(true, "a collider without a body moved by code");
    Obj("Rock")->transform().SetPosition({8, 6, 0});
    Frames(1, kStep);
    expect(true, "a static body moved by code");
    Body("Rock")->SetBodyType(engine::BodyType::Dynamic);
    expect(true, "a body retyped");
    Frames(1, kStep);
    expect(true, "the rock falling");
    Body("Rock")->SetEnabled(false);
    expect(true, "a body switched off");
    Body("Rock")->SetEnabled(true);
    expect(true, "a body switched on");

    auto* wall = Obj("Wall")->GetComponent<engine::BoxCollider2D>();
    wall->SetEnabled(false);
    expect(true, "a collider switched off");
    wall->SetEnabled(true);
    expect(true, "a collider switched on");
    wall->size = {2, 2};
    wall->Rebuild();
    expect(true, "a collider's shape changed");
    wall->isTrigger = true;
    wall->Rebuild();
    expect(true, "a collider made a trigger");
    Obj("Wall")->layer = E().LayerIndex("Player");
    wall->Rebuild();
    expect(true, "a collider moved off the layer");

    engine::GameObject* spout = E().CreateObject("Spout");
    spout->layer = E().LayerIndex("Ground");
    spout->AddComponent<engine::BoxCollider2D>();
    expect(true, "a collider made");
    E().Destroy(spout);
    Frames(1, kStep);
    expect(true, "a collider removed");
    E().Destroy(Obj("Lift"));
    Frames(1, kStep);
    expect(true, "a body with its collider removed");
    Frames(2, kStep);
    expect(true, "the rock still falling");
}

// The probe answers as the world's own solid overlap on every ask: a circle swept along lanes
// through boxes, circles, polygons, edges, a tile outline, a trigger, another layer and a moving
// body, and again after the ground changes.
TEST_F(PhysicsTest, TheSolidProbeGivesTheWorldsAnswerAlongItsWay) {
    Load(R"([
      {"name": "Box", "layer": "Ground", "position": [-6, 0, 0], "rotation": 30, "components": [{"type": "BoxCollider2D"}]},
      {"name": "Ball", "layer": "Ground", "position": [-3, 0.6, 0], "components": [{"type": "CircleCollider2D", "radius": 0.4}]},
      {"name": "Wedge", "layer": "Ground", "position": [0, 0, 0],
       "components": [{"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0, 0.7]]}]},
      {"name": "Fence", "layer": "Ground", "position": [3, 0, 0],
       "components": [{"type": "EdgeCollider2D", "points": [[0, -1], [0.5, 0.3], [1, -1]]}]},
      {"name": "Steps", "layer": "Ground", "position": [6, -1.5, 0],
       "components": [{"type": "Tilemap", "rows": ["#   ", "##  ", "### "]}, {"type": "TilemapCollider2D"}]},
      {"name": "Mist", "layer": "Ground", "position": [-1.5, 0, 0],
       "components": [{"type": "BoxCollider2D", "size": [1, 3], "isTrigger": true}]},
      {"name": "Crate", "layer": "Player", "position": [1.5, 0, 0], "components": [{"type": "BoxCollider2D"}]},
      {"name": "Lift", "layer": "Ground", "position": [-8, -0.8, 0],
       "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [1, 0.5]}]}
    ])");
    Frames(1, kStep);
    engine::Physics& ph = E().physics();
    const engine::LayerMask ground{1u << E().LayerIndex("Ground")};
    const float radius = 0.2f;
    struct Lane {
        float y, dir;
    };
    int hits = 0, asks = 0;
    engine::SolidProbe probe;
    engine::SolidProbe anyProbe(true);  // triggers count: OverlapCircle's question
    const auto sweep = [&](const char* when) {
        for (Lane lane : {Lane{-0.9f, 1}, Lane{-0.35f, -1}, Lane{0, 1}, Lane{0.37f, -1}, Lane{0.62f, 1}, Lane{1.1f, -1}}) {
            for (float t = 0; t <= 20; t += 0.0371f) {
                const engine::Vec2 at{-10 * lane.dir + t * lane.dir, lane.y};
                const bool world = ph.OverlapsSolid(at, radius, ground);
                ASSERT_EQ(probe.Overlaps(ph, at, radius, ground, {(20 - t) * lane.dir, 0}), world)
                    << when << " at (" << at.x << ", " << at.y << ")";
                ASSERT_EQ(anyProbe.Overlaps(ph, at, radius, ground), ph.OverlapCircle(at, radius, ground) != nullptr)
                    << when << ", triggers counting, at (" << at.x << ", " << at.y << ")";
                hits += world;
                ++asks;
            }
        }
    };
    sweep("as loaded");
    EXPECT_GT(hits, asks / 10) << "the lanes cross the ground";
    EXPECT_LT(probe.gathers(), 10) << "a lane's pieces are gathered once";

    Obj("Wedge")->SetActive(false);
    Obj("Mist")->GetComponent<engine::Collider2D>()->isTrigger = false;
    Obj("Mist")->GetComponent<engine::Collider2D>()->Rebuild();
    Obj("Steps")->transform().SetPosition({5.5f, -1.2f, 0});
    Body("Lift")->MovePosition({-7.5f, -0.3f});
    Frames(1, kStep);
    sweep("after the ground changed");
    // The lift rises through a still circle, between asks.
    const engine::Vec2 at{-7, -0.4f};
    int touching = 0;
    for (int i = 0; i < 60; ++i) {
        Body("Lift")->MovePosition({-8 + 0.03f * static_cast<float>(i), -0.8f + 0.01f * static_cast<float>(i)});
        Frames(1, kStep);
        const bool world = ph.OverlapsSolid(at, radius, ground);
        ASSERT_EQ(probe.Overlaps(ph, at, radius, ground, {18, 0}), world) << "frame " << i;
        touching += world;
    }
    EXPECT_GT(touching, 0);
    EXPECT_LT(touching, 60);
}
