// The physics world: its settings, gravity, the lists of bodies and colliders, and the pose
// sync around each step.
#include "engine/physics/Physics.h"

#include <algorithm>
#include <bit>
#include <chrono>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsDetail.h"

namespace engine {

using namespace physics_detail;

// Only Collider2D::AddFixture puts a handle in a fixture, and a handle finds nothing once its
// component is gone, so what it finds is that collider.
Collider2D* physics_detail::ColliderOf(Handle h) { return static_cast<Collider2D*>(HandleTable::Get().Find(h)); }

Physics::Physics(PhysicsHooks hooks) : hooks_(std::move(hooks)) {
    world_ = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    listener_ = MakeListener(*this);
    world_->SetContactListener(listener_.get());
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
}

Physics::~Physics() {
    // Components may outlive us only during engine teardown; drop their pointers.
    for (auto* rb : bodies_) rb->body_ = nullptr;
    for (auto* c : colliders_) {
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
    }
    world_->SetContactListener(nullptr);
}

const PhysicsSettings& Physics::Settings() {
    if (!settingsLoaded_) {
        settingsLoaded_ = true;
        if (hooks_.settings) settings_ = hooks_.settings();
    }
    return settings_;
}

Vec2 Physics::gravity() const { return V(world_->GetGravity()); }

void Physics::SetGravity(Vec2 g) {
    world_->SetGravity(B(g));
    // Sleeping bodies ignore a new gravity until woken.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

Vec2 Physics::DefaultGravity() { return Settings().gravity; }

b2Filter Physics::FilterFor(int layer) {
    const PhysicsSettings& s = Settings();
    b2Filter f;
    layer = std::clamp(layer, 0, 15);  // Box2D filters carry 16 bits
    f.categoryBits = static_cast<uint16_t>(1u << layer);
    f.maskBits = static_cast<uint16_t>(~s.ignore[layer] & 0xffffu);
    return f;
}

void Physics::AddBody(Rigidbody2D* rb) {
    WorldChanged();
    ++membershipVersion_;
    if (std::find(bodies_.begin(), bodies_.end(), rb) == bodies_.end()) bodies_.push_back(rb);
}
void Physics::RemoveBody(Rigidbody2D* rb) {
    WorldChanged();
    if (rb->body_) SolidBodyChanged(*rb);
    ++membershipVersion_;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
}
void Physics::AddCollider(Collider2D* c) {
    WorldChanged();
    ++membershipVersion_;
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}
void Physics::RemoveCollider(Collider2D* c) {
    WorldChanged();
    ++membershipVersion_;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void Physics::SolidChanged(uint32_t bits) {
    ++solidClock_;
    for (; bits; bits &= bits - 1) solidStamp_[std::countr_zero(bits)] = solidClock_;
}

uint64_t Physics::solidVersion(LayerMask mask) {
    solidWatched_ |= mask.bits;
    uint64_t v = 0;
    for (uint32_t bits = mask.bits; bits; bits &= bits - 1) v = std::max(v, solidStamp_[std::countr_zero(bits)]);
    return v;
}

uint32_t Physics::FindBodyLayers(Rigidbody2D& rb) {
    uint32_t bits = 0;
    if (rb.body_)
        for (b2Fixture* f = rb.body_->GetFixtureList(); f; f = f->GetNext()) {
            const Collider2D* c = ColliderOf(HandleOf(f));
            if (!c) {
                bits = ~0u;  // a fixture whose collider is gone: its layer cannot be told
                break;
            }
            bits |= c->attachedLayers_ | LayerBit(c->gameObject()->layer);
        }
    rb.layers_ = bits;
    rb.layersMembers_ = membershipVersion_;
    return bits;
}

namespace {
// Whether an object's subtree holds poses the sync reads: bodies of their own, or colliders
// with a static body of their own. Colliders on a body move with it.
bool HasSyncedPosesBelow(const GameObject* o) {
    for (const GameObject* c : o->children()) {
        for (auto& b : c->components()) {
            if (dynamic_cast<const Rigidbody2D*>(b.get())) return true;
            if (auto* col = dynamic_cast<const Collider2D*>(b.get()); col && !col->attachedRigidbody()) return true;
        }
        if (HasSyncedPosesBelow(c)) return true;
    }
    return false;
}
}  // namespace

void Physics::SyncBeforeStep(float dt, int stepsLeft) {
    // Objects moved by game code since the last step are teleported. When no transform has
    // changed since the last sync nothing needs looking at; otherwise only objects whose
    // transform chain changed since the last look need their world pose worked out.
    const bool still = synced_ && Transform::LatestVersion() == syncedVersion_;
    // Nothing below changes a transform.
    ChainStamps stamps;
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_ || !rb->body_->IsEnabled()) continue;
        Vec2 p = rb->lastPos_;
        float r = rb->lastRot_;
        if (uint64_t stamp = still ? rb->syncStamp_ : stamps.Of(rb->gameObject()); stamp != rb->syncStamp_) {
            Transform& t = rb->transform();
            p = t.position().xy();
            r = t.rotation();
            if (!(p == rb->lastPos_) || r != rb->lastRot_) {
                rb->body_->SetTransform(B(p), r * kDeg);
                rb->body_->SetAwake(true);
                rb->lastPos_ = p;
                rb->lastRot_ = r;
            }
            rb->syncStamp_ = stamp;
        }
        rb->stepStartPos_ = p;
        rb->stepStartRot_ = r;
        if (rb->hasMove_) {
            rb->savedVelocity_ = rb->velocity();
            Vec2 d = (rb->moveTarget_ - p) / (dt * static_cast<float>(std::max(stepsLeft, 1)));
            rb->body_->SetLinearVelocity(B(d));
            rb->body_->SetAwake(true);
        }
    }
    if (!still)
        for (Collider2D* c : colliders_) {
            if (!c->ownBody_) continue;
            uint64_t stamp = stamps.Of(c->gameObject());
            if (stamp == c->syncStamp_) continue;
            c->syncStamp_ = stamp;
            Transform& t = c->transform();
            Vec2 p = t.position().xy();
            float r = t.rotation();
            if (!(p == c->lastPos_) || r != c->lastRot_) {
                c->ownBody_->SetTransform(B(p), r * kDeg);
                c->lastPos_ = p;
                c->lastRot_ = r;
                SolidChanged(c->attachedLayers_ | LayerBit(c->gameObject()->layer));
            }
        }
    syncedVersion_ = Transform::LatestVersion();
    synced_ = true;
}

void Physics::SyncAfterStep(int stepsLeft) {
    // Writing the bodies' poses back changes transforms; the next sync may skip its look only
    // if nothing else was changed and no moved object carries poses of its own below it.
    bool accounted = synced_ && Transform::LatestVersion() == syncedVersion_;
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_ || !rb->body_->IsEnabled()) continue;
        // Solid queries see a body's move (the step's or a teleport before it) on its layers;
        // bodies only of layers nobody asks about are not looked at.
        if (BodyLayers(*rb) & solidWatched_) {
            const b2Transform& now = rb->body_->GetTransform();
            const b2Transform& was = rb->solidPose_;
            if (now.p.x != was.p.x || now.p.y != was.p.y || now.q.s != was.q.s || now.q.c != was.q.c) {
                SolidChanged(rb->layers_);
                rb->solidPose_ = now;
            }
        }
        if (rb->hasMove_) {
            rb->hasMove_ = stepsLeft > 1;  // the rest of the move goes in the frame's next steps
            rb->body_->SetLinearVelocity(rb->type_ == BodyType::Kinematic ? b2Vec2(0, 0) : B(rb->savedVelocity_));
        }
        if (rb->body_->GetType() == b2_staticBody) continue;
        Vec2 p = V(rb->body_->GetPosition());
        float r = rb->body_->GetAngle() / kDeg;
        if (p == rb->lastPos_ && r == rb->lastRot_) continue;
        Transform& t = rb->transform();
        if (const GameObject* parent = rb->gameObject()->parent()) {
            // Writing the body's pose leaves its parent's world matrix as it was: work it out once
            // for the read, the write and the read back.
            const Affine parentWorld = parent->transform().WorldMatrix();
            Vec3 cur = parentWorld.Apply(t.localPosition());
            t.SetLocalPosition(parentWorld.Inverse().Apply({p.x, p.y, cur.z}));
            if (!rb->freezeRotation_) t.SetRotation(r);
            rb->lastPos_ = parentWorld.Apply(t.localPosition()).xy();
        } else {
            t.SetLocalPosition({p.x, p.y, t.localPosition().z});
            if (!rb->freezeRotation_) t.SetRotation(r);
            rb->lastPos_ = t.localPosition().xy();
        }
        rb->lastRot_ = t.rotation();
        rb->syncStamp_ = ChainStamp(rb->gameObject());
        if (accounted) {
            // What the subtree holds changes only with the tree or the physics' members.
            const uint64_t tree = hooks_.treeVersion ? *hooks_.treeVersion : 0;
            if (!hooks_.treeVersion || rb->posesBelowTree_ != tree || rb->posesBelowMembers_ != membershipVersion_) {
                rb->posesBelow_ = HasSyncedPosesBelow(rb->gameObject());
                rb->posesBelowTree_ = tree;
                rb->posesBelowMembers_ = membershipVersion_;
            }
            if (rb->posesBelow_) accounted = false;
        }
    }
    if (accounted) syncedVersion_ = Transform::LatestVersion();
}

void Physics::Step(float dt, int stepsLeft) {
    WorldChanged();
    SyncBeforeStep(dt, stepsLeft);
    // Without a single body every fixture is static, and Box2D's step would change nothing.
    if (bodies_.empty()) {
        SyncAfterStep(stepsLeft);
        return;
    }
    if (timeSteps_) {
        auto start = std::chrono::steady_clock::now();
        world_->Step(dt, 8, 3);
        stepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        world_->Step(dt, 8, 3);
    }
    SyncAfterStep(stepsLeft);
}

}  // namespace engine
