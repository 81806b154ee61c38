// Contacts: Box2D reports them inside the step; they are queued and dispatched to both objects
// after it, entries first, then exits.
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsDetail.h"

namespace engine {

using namespace physics_detail;

namespace {
// Runs while the world is stepping and locked, when bodies and fixtures may not be created or
// destroyed, so it only copies facts into the pending list.
class Listener : public b2ContactListener {
public:
    explicit Listener(Physics& p) : p_(p) {}
    void BeginContact(b2Contact* c) override { Record(c, true); }
    void EndContact(b2Contact* c) override { Record(c, false); }

private:
    void Record(b2Contact* c, bool begin) {
        Physics::ContactEvent e;
        // Handles are kept instead of pointers because a collider may be destroyed before its
        // event is dispatched.
        e.a = HandleOf(c->GetFixtureA());
        e.b = HandleOf(c->GetFixtureB());
        e.sensor = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        e.begin = begin;
        e.velA = V(c->GetFixtureA()->GetBody()->GetLinearVelocity());
        e.velB = V(c->GetFixtureB()->GetBody()->GetLinearVelocity());
        // Sensors have no contact points, and an ended contact has none left, so the normal and
        // points are filled only for solid entries.
        if (begin && !e.sensor) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            e.normal = V(wm.normal);
            int n = c->GetManifold()->pointCount;
            for (int i = 0; i < n; ++i) e.points.push_back(V(wm.points[i]));
            if (n > 0) e.point = e.points[0];
        }
        p_.pending().push_back(std::move(e));
    }
    Physics& p_;
};
}  // namespace

std::unique_ptr<b2ContactListener> Physics::MakeListener(Physics& p) { return std::make_unique<Listener>(p); }

void Physics::DispatchContacts() {
    auto events = std::move(pending_);
    pending_.clear();
    // One list of components for every send (nothing in a handler reaches this dispatch again).
    std::vector<Behaviour*> scratch;
    auto send = [&](Collider2D* self, Collider2D* other, const ContactEvent& e, bool selfIsA) {
        if (!self || !other) return;
        GameObject* objs[2] = {self->gameObject(), nullptr};
        if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
        Collision2D col;
        if (!e.sensor) {
            col.collider = other;
            col.gameObject = other->gameObject();
            col.rigidbody = other->attachedRigidbody();
            Vec2 vs = selfIsA ? e.velA : e.velB, vo = selfIsA ? e.velB : e.velA;
            col.relativeVelocity = vo - vs;
            col.normal = selfIsA ? e.normal * -1.f : e.normal;
            col.point = e.point;
            col.points = e.points;
        }
        // Runs one hook of b through the host, which guards the frame from its faults.
        auto run = [&](Behaviour* b, const char* name, auto&& hook) { hooks_.runHook(b, name, HookCall(hook)); };
        for (GameObject* o : objs) {
            if (!o || o->destroyed()) continue;
            // The components as they are now: a handler may add more, which hear of the next contact.
            std::vector<Behaviour*>& comps = scratch;
            comps.clear();
            for (auto& c : o->components()) comps.push_back(c.get());
            for (size_t i = 0; i < comps.size(); ++i) {
                Behaviour* b = comps[i];
                if (!b->alive() || !b->isActiveAndEnabled()) continue;
                // The other side may have gone during an earlier handler.
                if (!other->alive()) return;
                if (e.sensor) {
                    if (e.begin)
                        run(b, "OnTriggerEnter2D", [&] { b->OnTriggerEnter2D(other); });
                    else
                        run(b, "OnTriggerExit2D", [&] { b->OnTriggerExit2D(other); });
                } else {
                    if (e.begin)
                        run(b, "OnCollisionEnter2D", [&] { b->OnCollisionEnter2D(col); });
                    else
                        run(b, "OnCollisionExit2D", [&] { b->OnCollisionExit2D(col); });
                }
            }
        }
    };
    // Entries first, then exits.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& e : events) {
            if (e.begin != (pass == 0)) continue;
            Collider2D* a = ColliderOf(e.a);
            Collider2D* b = ColliderOf(e.b);
            if (!a || !b) continue;
            send(a, b, e, true);
            a = ColliderOf(e.a);
            b = ColliderOf(e.b);
            send(b, a, e, false);
        }
}

}  // namespace engine
