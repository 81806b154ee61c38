// Physics: the adapter on Box2D 2.4. Bodies and colliders are components; contacts are buffered
// during the step and dispatched to both objects after it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point, normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// What the physics needs from the project: the default gravity and which layers ignore each
// other. Read once, the first time either is needed.
struct PhysicsSettings {
    Vec2 gravity{0, -9.81f};
    // ignore[a] has bit b set when layer a never meets layer b (kept symmetric).
    uint32_t ignore[32] = {};
};

// A hook call handed to the host: any callable, seen through a plain pointer for the length of
// the call (nothing is copied or allocated).
class HookCall {
public:
    template <class F>
    explicit HookCall(F& f) : target_(&f), call_([](void* t) { (*static_cast<F*>(t))(); }) {}
    void operator()() const { call_(target_); }

private:
    void* target_;
    void (*call_)(void*);
};

// How the physics reaches its host without knowing it.
struct PhysicsHooks {
    // Supplies the settings; called at most once.
    std::function<PhysicsSettings()> settings;
    // Runs one component hook (a contact entry or exit), guarding the frame from its faults.
    std::function<void(Behaviour*, const char* hookName, const HookCall& fn)> runHook;
    // Moves whenever objects or components are made, removed or moved in the tree (null: taken
    // to move all the time).
    const uint64_t* treeVersion = nullptr;
};

class Physics {
public:
    explicit Physics(PhysicsHooks hooks);
    ~Physics();

    b2World& world() { return *world_; }
    Vec2 gravity() const;
    void SetGravity(Vec2 g);
    Vec2 DefaultGravity();

    // stepsLeft: the steps still due this frame, this one included (a pending move is spread
    // over them).
    void Step(float dt, int stepsLeft = 1);
    void DispatchContacts();
    // Benchmarks: sums the time spent inside Box2D's own step while on (off by default).
    void SetStepTiming(bool on) { timeSteps_ = on; }
    double StepSeconds() const { return stepSeconds_; }

    // Queries against a layer mask (triggers included). A layer is taken to stay as loaded.
    // The same overlap asked again while the world stands as it was is answered from the last
    // answer (a player's ground test is asked by more than one of its behaviours each frame).
    Collider2D* OverlapCircle(Vec2 centre, float radius, LayerMask mask);
    std::vector<Collider2D*> OverlapCircleAll(Vec2 centre, float radius, LayerMask mask);
    // Whether a collider of the mask that is not a trigger overlaps the circle; stops at the
    // first one and allocates nothing.
    bool OverlapsSolid(Vec2 centre, float radius, LayerMask mask);
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask);
    // Whether the ray meets anything of the mask: Raycast's answer, without looking for the
    // nearest hit.
    bool RayHits(Vec2 origin, Vec2 direction, float distance, LayerMask mask);
    bool IsTouchingLayers(const Collider2D* c, LayerMask mask);

    // Filter bits for a layer: its category and the layers it collides with.
    b2Filter FilterFor(int layer);
    b2Body* GroundBody() { return ground_; }

    // Bodies and colliders keep the physics informed of themselves.
    // A body or collider entered, left, was switched or moved in the Box2D world.
    void WorldChanged() { ++worldVersion_; }
    // Moves on every step and every change above: a query's answer taken at one version holds
    // while the version stays (layers and trigger flags are taken to stay as loaded).
    uint64_t worldVersion() const { return worldVersion_; }
    // What a solid overlap on the layers of `mask` could see: moves when a collider on one of
    // them is made, removed, switched on or off or rebuilt (its shape, layer or trigger flag set
    // again), or when its body is switched, retyped or moves (by a step or by a teleport). It
    // stands through steps that move only bodies of other layers. A layer changed on an object
    // counts once its colliders are attached again, as it does for collisions.
    uint64_t solidVersion(LayerMask mask);
    // The layers in `bits` changed for solid queries (every layer: ~0u).
    void SolidChanged(uint32_t bits);
    // The layers of a body's colliders changed for solid queries (switched, retyped, removed).
    void SolidBodyChanged(Rigidbody2D& rb) { SolidChanged(BodyLayers(rb)); }
    void AddBody(Rigidbody2D* rb);
    void RemoveBody(Rigidbody2D* rb);
    void AddCollider(Collider2D* c);
    void RemoveCollider(Collider2D* c);

    // Queued when Box2D reports a contact; dispatched after the step.
    struct ContactEvent {
        Handle a, b;
        bool sensor;
        bool begin;
        Vec2 normal;  // from a toward b
        Vec2 point;
        std::vector<Vec2> points;
        Vec2 velA, velB;
    };
    std::vector<ContactEvent>& pending() { return pending_; }
    const std::vector<Collider2D*>& colliders() const { return colliders_; }
    const std::vector<Rigidbody2D*>& bodies() const { return bodies_; }

private:
    void SyncBeforeStep(float dt, int stepsLeft);
    void SyncAfterStep(int stepsLeft);
    // The layers a body's colliders are on (every layer when one cannot be told), worked out
    // again only after bodies or colliders came or went.
    inline uint32_t BodyLayers(Rigidbody2D& rb);
    uint32_t FindBodyLayers(Rigidbody2D& rb);
    const PhysicsSettings& Settings();
    static std::unique_ptr<b2ContactListener> MakeListener(Physics& p);
    PhysicsHooks hooks_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<b2ContactListener> listener_;
    b2Body* ground_ = nullptr;
    std::vector<ContactEvent> pending_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    bool settingsLoaded_ = false;
    // Transform::LatestVersion when every pose the sync reads was last known to match its body.
    uint64_t syncedVersion_ = 0;
    bool synced_ = false;
    bool timeSteps_ = false;
    double stepSeconds_ = 0;
    uint64_t worldVersion_ = 1;
    uint64_t membershipVersion_ = 1;  // bodies or colliders came or went
    // Per layer, the solid clock's reading when the layer last changed; the layers some caller
    // has asked about (only their bodies' moves are looked for after a step).
    uint64_t solidStamp_[32] = {};
    uint64_t solidClock_ = 0;
    uint32_t solidWatched_ = 0;
    struct LastOverlap {
        uint64_t version = 0;
        Vec2 centre;
        float radius = 0;
        LayerMask mask;
        Collider2D* found = nullptr;
    } lastOverlap_;
    PhysicsSettings settings_;
};

// Physics::OverlapsSolid's answer for a circle that travels, as a shot does: the solid pieces
// of the mask's layers in a box around the way ahead (each shape child, with its bounds) are
// gathered once, and each ask tests only the ones near the circle, with the same overlap test the
// world's query makes, so the answer is the world's own on every ask. They are gathered again
// when a layer of the mask changes (Physics::solidVersion), when the radius or mask is not the
// one they were gathered for, or when the circle leaves the box.
class SolidProbe {
public:
    // With `triggersCount` the probe answers Physics::OverlapCircle's question instead: whether
    // anything of the mask, triggers included, overlaps the circle.
    explicit SolidProbe(bool triggersCount = false) : triggersCount_(triggersCount) {}
    // `ahead`: where the circle may go from `centre` (a shot's direction times the rest of its
    // flight); the box reaches from the circle here to the circle there.
    bool Overlaps(Physics& ph, Vec2 centre, float radius, LayerMask mask, Vec2 ahead = {}) {
        return Find(ph, centre, radius, mask, ahead) != nullptr;
    }
    // The collider of a piece that overlaps the circle, or nullptr.
    Collider2D* Find(Physics& ph, Vec2 centre, float radius, LayerMask mask, Vec2 ahead = {});
    // How many times the pieces were gathered (tests and benchmarks).
    int gathers() const { return gathers_; }

private:
    void Gather(Physics& ph, const b2AABB& circle, Vec2 ahead);
    // Valid while the version stays: every change to a piece's fixture or collider moves it.
    struct Piece {
        Collider2D* collider;
        const b2Fixture* fixture;
        int child;
        b2AABB bounds;  // the child's bounds, with a slack over the overlap test's
    };
    std::vector<Piece> pieces_;
    b2AABB box_{};
    bool gathered_ = false;
    uint64_t version_ = 0;
    float radius_ = 0;
    LayerMask mask_;
    int gathers_ = 0;
    bool triggersCount_ = false;
};

enum class BodyType { Dynamic, Kinematic, Static };

// A transform chain version no transform has: the pose must be read.
inline constexpr uint64_t kNoStamp = ~uint64_t{0};

class Rigidbody2D : public Behaviour {
public:
    static void Describe(TypeBuilder<Rigidbody2D>& b);
    ~Rigidbody2D() override;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float w);
    // The body reaches the target by the end of the next frame's steps. Targets set while one
    // is pending add their offsets from the body to it, so a mover that moves by speed x frame
    // time every frame keeps its speed at any frame rate; a frame with several steps spreads the
    // move evenly over them. Disabling the body drops a pending move.
    void MovePosition(Vec2 target);
    Vec2 position() const;
    BodyType bodyType() const { return type_; }
    void SetBodyType(BodyType t);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float g);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool f);
    void AddForce(Vec2 f);
    void AddImpulse(Vec2 j);
    void WakeUp();
    // Puts the body to sleep: it stays where it is, gravity and all, until woken or touched.
    void Sleep();
    bool awake() const { return body_ && body_->IsAwake(); }
    bool simulated() const { return body_ && body_->IsEnabled(); }
    // Drawing between physics steps: the pose when the last step began and the pose it left
    // (game code always reads the simulated pose). The SDL backend blends the two by
    // Time::accumulator / Time::kFixedStep so motion looks smooth at any refresh rate.
    Vec2 stepStartPosition() const { return stepStartPos_; }
    float stepStartRotation() const { return stepStartRot_; }
    Vec2 stepEndPosition() const { return lastPos_; }
    float stepEndRotation() const { return lastRot_; }

    b2Body* EnsureBody();
    b2Body* body() const { return body_; }
    // Puts the scene-set mass back after Box2D worked it out again from the fixtures.
    void ApplyMass();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Scene-set
    std::string bodyTypeName = "Dynamic";
    float gravityScaleField = 1;
    float mass = 0;  // kg; 0: from the colliders' density
    bool freezeRotationField = false;
    float linearDrag = 0;

private:
    friend class Physics;
    b2Body* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    float gravityScale_ = 1;
    bool freezeRotation_ = false;
    bool hasMove_ = false;
    Vec2 moveTarget_;
    Vec2 savedVelocity_;
    Vec2 lastPos_;
    float lastRot_ = 0;
    Vec2 stepStartPos_;
    float stepStartRot_ = 0;
    uint64_t syncStamp_ = kNoStamp;  // transform chain version when the pose was last read
    bool configured_ = false;
    // Whether the object's subtree holds poses of their own, as last worked out, and the tree
    // and physics versions it holds for.
    bool posesBelow_ = false;
    uint64_t posesBelowTree_ = 0, posesBelowMembers_ = 0;
    // The layers of the body's colliders and the membership version they hold for, and the pose
    // the body had when solid queries last saw it.
    uint32_t layers_ = 0;
    uint64_t layersMembers_ = 0;
    b2Transform solidPose_;
};

inline uint32_t Physics::BodyLayers(Rigidbody2D& rb) {
    return rb.layersMembers_ == membershipVersion_ ? rb.layers_ : FindBodyLayers(rb);
}

class Collider2D : public Behaviour {
public:
    ~Collider2D() override;
    bool isTrigger = false;
    Vec2 offset;
    float friction = 0.0f;
    float bounciness = 0;
    float density = 1;

    Rigidbody2D* attachedRigidbody() const { return rb_.get(); }
    // World-space axis-aligned bounds of the collider's fixtures.
    bool Bounds(Vec2& min, Vec2& max) const;
    bool IsTouchingLayers(LayerMask mask);
    bool HasFixtures() const { return !fixtures_.empty(); }
    const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
    // Rebuilds the fixtures (after a change of size or shape).
    void Rebuild();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Adds shapes in the body's frame; `toBody` maps the collider object's space to the body.
    virtual void AddShapes(b2Body* body, const Affine& toBody) = 0;
    b2Fixture* AddFixture(b2Body* body, const b2Shape& shape);

private:
    friend class Physics;
    void Attach();
    void Detach();
    Ref<Rigidbody2D> rb_;
    b2Body* ownBody_ = nullptr;  // static body when the object has no rigidbody
    std::vector<b2Fixture*> fixtures_;
    Vec2 lastPos_;
    float lastRot_ = 0;
    uint64_t syncStamp_ = kNoStamp;  // transform chain version when the pose was last read
    uint32_t attachedLayers_ = 0;    // the layer bit the fixtures were made on
};

class BoxCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<BoxCollider2D>& b);
    Vec2 size{1, 1};

protected:
    void AddShapes(b2Body* body, const Affine& toBody) override;
};

class CircleCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<CircleCollider2D>& b);
    float radius = 0.5f;

protected:
    void AddShapes(b2Body* body, const Affine& toBody) override;
};

class PolygonCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<PolygonCollider2D>& b);
    std::vector<Vec2> points;

protected:
    void AddShapes(b2Body* body, const Affine& toBody) override;
};

// An open chain of segments (or a closed loop), solid from both sides.
class EdgeCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<EdgeCollider2D>& b);
    std::vector<Vec2> points;
    bool loop = false;

protected:
    void AddShapes(b2Body* body, const Affine& toBody) override;
};

// Collider of a Tilemap on the same object: the filled cells merged into outline loops, so a
// body sliding along a row of tiles never catches on a seam. With `strips` "top" (or "bottom",
// for ground walked on from below) it also lays a walking strip along every run of open tile
// faces on that side: `stripLift` out from the face, `stripInset` short of each corner, with
// `stripFriction`. The loops keep the collider's own `friction` (0 for ground), so a body stands
// and stops on the strips while one pressed against a side face slides down it.
class TilemapCollider2D : public Collider2D {
public:
    static void Describe(TypeBuilder<TilemapCollider2D>& b);
    std::string strips = "none";  // "none", "top" or "bottom"
    float stripFriction = 0.4f;
    float stripInset = 0.1f;   // units short of each corner
    float stripLift = 0.02f;   // units out from the tile face
    // Walking strips of a grid, as {from, to} in cell units with the grid's bottom-left at (0, 0):
    // one per run of filled cells whose neighbour on `side` (+1 above, -1 below) is empty. The
    // inset and lift are applied by the caller.
    static std::vector<std::pair<Vec2, Vec2>> StripRuns(const std::vector<std::string>& rows, int side);
    // Outline loops of a grid of filled cells (row 0 at the top), counter-clockwise around solid
    // cells, in cell units with the grid's bottom-left at (0, 0). Collinear points are merged.
    static std::vector<std::vector<Vec2>> Outline(const std::vector<std::string>& rows);

protected:
    void AddShapes(b2Body* body, const Affine& toBody) override;
};

// Holds a body at a target point with a spring; disabling it releases the body.
class TargetJoint2D : public Behaviour {
public:
    static void Describe(TypeBuilder<TargetJoint2D>& b);
    ~TargetJoint2D() override;
    Vec2 target;
    bool autoTarget = true;  // start at the body's own position
    float maxForce = 1000;
    float frequency = 5;
    float dampingRatio = 0.7f;
    void SetTarget(Vec2 t);
    bool HasJoint() const { return joint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Release();
    b2MouseJoint* joint_ = nullptr;
};

void RegisterPhysicsTypes();

}  // namespace engine
