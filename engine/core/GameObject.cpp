/*
 * Links objects into a tree and works out world positions, rotations and scales by walking up the
 * parents. The setters change local values and stamp that one transform with a fresh version;
 * objects below are not touched. WorldMatrix finds out by itself, comparing the largest version on
 * its chain with the one it kept. Changing the parent, switching an object on or off and attaching
 * a component end in a call to the engine, made once the object's own state is up to date.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// One counter for every transform, so versions only grow: the largest along a parent chain
// changes exactly when something on the chain changed.
uint64_t lastVersion = 0;
uint64_t NextVersion() { return ++lastVersion; }
}  // namespace

uint64_t Transform::LatestVersion() { return lastVersion; }

void Transform::ChainChanged() { version_ = NextVersion(); }

void Transform::SetLocalPosition(Vec3 p) {
    pos_ = p;
    localValid_ = false;
    version_ = NextVersion();
}
void Transform::SetLocalRotation(float deg) {
    rot_ = deg;
    localValid_ = false;
    version_ = NextVersion();
}
void Transform::SetLocalScale(Vec3 s) {
    scale_ = s;
    localValid_ = false;
    version_ = NextVersion();
}

Affine Transform::WorldMatrix() const {
    uint64_t stamp = version_;
    for (const GameObject* p = owner_->parent_; p; p = p->parent_) stamp = std::max(stamp, p->transform_.version_);
    // worldValid_ is tested as well because a chain whose versions are still 0 has the same stamp
    // as a fresh worldStamp_. With version 3 on the parent and 7 here the stamp is 7; moving the
    // parent gives it, say, 8, and the kept matrix no longer matches.
    if (worldValid_ && stamp == worldStamp_) return world_;
    Affine m = LocalMatrix();
    // Parents multiply from the left, nearest first, so a point goes through this object's own
    // matrix before its parent's.
    for (GameObject* p = owner_->parent_; p; p = p->parent_) m = p->transform_.LocalMatrix() * m;
    world_ = m;
    worldStamp_ = stamp;
    worldValid_ = true;
    return m;
}

Vec3 Transform::position() const {
    if (!owner_->parent_) return pos_;
    return owner_->parent_->transform_.WorldMatrix().Apply(pos_);
}

void Transform::SetPosition(Vec3 world) {
    if (!owner_->parent_) {
        SetLocalPosition(world);
        return;
    }
    // The inverse of the parent's matrix turns a world point into the parent's space, where pos_
    // is kept.
    SetLocalPosition(owner_->parent_->transform_.WorldMatrix().Inverse().Apply(world));
}

float Transform::rotation() const {
    float r = rot_;
    for (GameObject* p = owner_->parent_; p; p = p->parent_) r += p->transform_.rot_;
    return r;
}

void Transform::SetRotation(float worldDeg) {
    float parentRot = owner_->parent_ ? owner_->parent_->transform_.rotation() : 0.f;
    SetLocalRotation(worldDeg - parentRot);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = scale_;
    for (GameObject* p = owner_->parent_; p; p = p->parent_) {
        s.x *= p->transform_.scale_.x;
        s.y *= p->transform_.scale_.y;
        s.z *= p->transform_.scale_.z;
    }
    return s;
}

Vec2 Transform::up() const {
    float r = rotation() * 3.14159265358979f / 180.f;
    return {-std::sin(r), std::cos(r)};
}
Vec2 Transform::right() const {
    float r = rotation() * 3.14159265358979f / 180.f;
    return {std::cos(r), std::sin(r)};
}

GameObject* Transform::parent() const { return owner_->parent_; }

GameObject* Transform::Find(std::string_view path) const {
    const GameObject* cur = owner_;
    // For "A/B" the first round takes child A and leaves "B"; the second finds no slash and ends.
    // An empty path gives the object itself.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->Child(part);
        if (!cur) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

GameObject::GameObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine), transform_(this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Read before the flag changes, because the engine is told the old state.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    engine_->StructureChanged();
    engine_->OnActiveChanged(this, was);
}

GameObject* GameObject::Child(std::string_view n) const {
    for (GameObject* c : children_)
        if (c->name == n && !c->destroyed_) return c;
    return nullptr;
}

void GameObject::SetParent(GameObject* p, bool keepWorldPosition) {
    if (p == parent_) return;
    for (GameObject* q = p; q; q = q->parent_)
        if (q == this) return;  // never under its own subtree
    bool was = activeInHierarchy();
    // World values are read while the old parent is still linked; after the move the same calls
    // would answer for the new chain.
    Vec3 world = transform_.position();
    float worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();
    auto& roots = engine_->roots_;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
    parent_ = p;
    if (p) {
        p->children_.push_back(this);
        dontDestroy_ = false;
    } else {
        roots.push_back(this);
    }
    if (keepWorldPosition) {
        transform_.SetPosition(world);
        transform_.SetRotation(worldRot);
        if (p) {
            Vec3 ps = p->transform_.lossyScale();
            // An axis where the new parent's scale is almost 0 keeps the world value instead of
            // dividing. Otherwise a world scale of 6 under a parent scale of 2 becomes a local 3.
            auto div = [](float a, float b) { return std::fabs(b) < 1e-9f ? a : a / b; };
            transform_.SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
        } else {
            transform_.SetLocalScale(worldScale);
        }
    }
    // Needed when keepWorldPosition is false and no setter has run: the local values stay, but the
    // chain is another one. The new number is the largest given out so far, so matrices kept by
    // objects below go stale too.
    transform_.version_ = NextVersion();
    engine_->OrderMoved(this);
    engine_->OnActiveChanged(this, was);
}

std::string GameObject::Path() const {
    std::string p = name;
    for (GameObject* q = parent_; q; q = q->parent_) p = q->name + "/" + p;
    return p;
}

Behaviour* GameObject::GetComponentByType(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->alive() && c->TypeName() == typeName) return c.get();
    return nullptr;
}

Behaviour* GameObject::Attach(std::unique_ptr<Behaviour> component) {
    Behaviour* b = component.get();
    b->owner_ = this;
    // typeid on the dereferenced pointer gives the class the component was made as; a type_ set
    // earlier is kept.
    if (!b->type_) b->type_ = TypeRegistry::Get().Of(typeid(*b));
    components_.push_back(std::move(component));
    engine_->OnComponentAttached(b);
    return b;
}

}  // namespace engine
