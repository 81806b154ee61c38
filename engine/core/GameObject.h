// GameObject and Transform: the scene tree. An object has a name, a tag, a layer, its own active
// flag, a parent and ordered children, a transform and its components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Behaviour;
class GameObject;
class Engine;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition() const { return pos_; }
    float localRotation() const { return rot_; }  // degrees about z
    Vec3 localScale() const { return scale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(float deg);
    void SetLocalScale(Vec3 s);

    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    float rotation() const;  // world, degrees
    void SetRotation(float worldDeg);
    Vec3 lossyScale() const;

    Affine LocalMatrix() const {
        // Kept between changes: world positions ask for it up every parent chain.
        if (!localValid_) {
            local_ = Affine::TRS(pos_, rot_, scale_);
            localValid_ = true;
        }
        return local_;
    }
    Affine WorldMatrix() const;
    // A direction in world space: the object's own up (0, 1) turned by its world rotation.
    Vec2 up() const;
    Vec2 right() const;

    GameObject* gameObject() const { return owner_; }
    GameObject* parent() const;
    // Child by path relative to this object ("A/B"), active or not.
    GameObject* Find(std::string_view path) const;

    // Changes with every change of this transform and when the object gets another parent;
    // drawn from one growing counter shared by all transforms.
    uint64_t version() const { return version_; }
    // The latest version any transform has been given: unchanged means no transform changed.
    static uint64_t LatestVersion();

private:
    friend class GameObject;
    friend class Engine;
    // A change of the parent chain without a change of this transform (the object is taken out
    // of its parent): a new version, so that kept world matrices below it are worked out again.
    void ChainChanged();
    GameObject* owner_;
    Vec3 pos_{};
    float rot_ = 0;
    Vec3 scale_{1, 1, 1};
    uint64_t version_ = 0;
    mutable Affine local_;
    mutable bool localValid_ = false;
    // The world matrix as last worked out, with the latest version along the parent chain then:
    // versions only grow, so an equal one means nothing on the chain has changed since.
    mutable Affine world_;
    mutable uint64_t worldStamp_ = 0;
    mutable bool worldValid_ = false;
};

class GameObject : public Handled {
public:
    GameObject(Engine* engine, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* Child(std::string_view name) const;
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    // Full path from the root, "A/B/C".
    std::string Path() const;

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    Behaviour* GetComponentByType(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

    // Adds a component; its creation hook runs now if the object is active in the hierarchy.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Behaviour* Attach(std::unique_ptr<Behaviour> component);

    Engine* engine() const { return engine_; }
    bool destroyed() const { return destroyed_; }
    bool dontDestroyOnLoad() const { return dontDestroy_; }
    uint64_t serial() const { return serial_; }
    // The content node this object was made from (for copies), if any.
    std::shared_ptr<const void> source;
    const void* sourceNode = nullptr;

private:
    friend class Engine;
    friend class Transform;
    friend class Loader;
    friend class GameObjectAccess;
    Engine* engine_;
    Transform transform_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool dontDestroy_ = false;
    uint64_t serial_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
};

}  // namespace engine
