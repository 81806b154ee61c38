// Behaviour: the base of every component. The host calls the virtual hooks below; a component
// overrides the ones it needs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Sequence.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// What a collision entry tells the component: the other collider, its object and the contact.
struct Collision2D {
    Collider2D* collider = nullptr;         // the other collider
    GameObject* gameObject = nullptr;       // the other object
    Rigidbody2D* rigidbody = nullptr;       // the other body, if any
    Vec2 relativeVelocity;                  // other body's velocity minus this body's
    Vec2 normal;                            // contact normal, pointing from the other toward this
    Vec2 point;                             // a contact point in world space
    std::vector<Vec2> points;
};

struct TypeDesc;
template <class T>
class TypeBuilder;

class Behaviour : public Handled {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const { return owner_->transform(); }
    const std::string& tag() const { return owner_->tag; }
    Engine& engine() const { return *owner_->engine(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    template <class T>
    T* GetComponent() const {
        return owner_->GetComponent<T>();
    }

    // The registered type name ("PlayerOne"), or "" for unregistered types.
    const std::string& TypeName() const;
    const TypeDesc* Type() const { return type_; }

    // --- hooks (called by the host only) ---
    // Creation: once, when the object is first active (inside Instantiate for copies). Every
    // creation hook of a scene runs before any Start of that scene.
    virtual void Awake() {}
    // Each time the component becomes active and enabled.
    virtual void OnEnable() {}
    // Once, at the start of the first frame in which the component is active and enabled.
    virtual void Start() {}
    // Every frame, in scene order.
    virtual void Update() {}
    // Before every physics step; the frame time reads the fixed step here.
    virtual void FixedUpdate() {}
    // After every frame's updates, sequences and delayed calls.
    virtual void LateUpdate() {}
    // When the component stops being active and enabled (also before destruction).
    virtual void OnDisable() {}
    // When the object is removed; the last hook.
    virtual void OnDestroy() {}
    // Contacts are dispatched after the physics step: never create or destroy bodies from the
    // world callback itself; these hooks are safe for that.
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}
    virtual void OnTriggerEnter2D(Collider2D* other) {}
    virtual void OnTriggerExit2D(Collider2D* other) {}

    // --- timed sequences and delayed calls ---
    // Runs the sequence at once up to its first wait; it ends with the object's deactivation.
    void StartSequence(Sequence seq);
    void StopAllSequences();
    // Calls the registered operation `op` of this component after `seconds` of scaled time.
    // Keeps running while the object is inactive; ends with the object's destruction.
    void Invoke(std::string_view op, float seconds);
    void CancelInvoke();
    // Calls a registered operation by name now; false if the type has no such operation.
    bool CallOperation(std::string_view op);
    // Calls a registered operation that takes one number; false if the type has none by that name.
    bool CallOperation(std::string_view op, float argument);

private:
    friend class Engine;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    const TypeDesc* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool startQueued_ = false;
    bool destroyNotified_ = false;  // destroyed alone: OnDestroy has run, removed at the end of the frame
    uint64_t serial_ = 0;
    bool orderPending_ = false;  // attached since the update lists were last brought up to date
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
        if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine
