// The registry of component types: how a type named in a content file is made, which fields
// the file may set, and which operations delayed calls and event lists may call by name.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

using Json = nlohmann::json;

// A content file that cannot be used; the message names the file and the entry.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoadContext;
class Engine;

struct FieldDesc {
    std::string name;
    std::function<void(Behaviour&, const Json&, LoadContext&)> set;
    // For a field whose value follows from its JSON and the files it names (numbers, texts,
    // colours, layer masks, sprites, templates and lists of them): reads the JSON once, as `set`
    // would, into a setter that gives a fresh component that value; it throws where `set` would,
    // and notes the files it found in the context's `found`. Empty for fields that refer to
    // objects or event targets, which copies of a template set from the JSON each time.
    std::function<std::function<void(Behaviour&)>(const Json&, LoadContext&)> prepare;
    // For fields that refer to an object: the object they refer to now.
    std::function<GameObject*(Behaviour&)> objectOf;
    std::function<Json(Behaviour&)> dump;
};

struct TypeDesc {
    std::string name;
    std::type_index type = typeid(void);
    // False when the type keeps Behaviour's empty hook, so the host need not call it every frame.
    bool hasFixedUpdate = true, hasUpdate = true, hasLateUpdate = true;
    std::function<std::unique_ptr<Behaviour>()> make;
    std::vector<FieldDesc> fields;
    std::map<std::string, std::function<void(Behaviour&)>, std::less<>> ops;
    // Operations that take one number (an event list entry with an "argument").
    std::map<std::string, std::function<void(Behaviour&, float)>, std::less<>> numberOps;
    // For a type whose loading reads further content files (a map and its tilesets): reads them
    // into the engine's content cache, given the component's entry. Quiet about every problem:
    // the load that needs a missing or broken file names it as before.
    void (*preload)(const Json& component, Engine& e) = nullptr;
    const FieldDesc* Field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

// Helpers to read field values from JSON; they throw ContentError-worthy std::exceptions.
namespace fields {
void Read(const Json& j, float& v, LoadContext&);
void Read(const Json& j, int& v, LoadContext&);
void Read(const Json& j, bool& v, LoadContext&);
void Read(const Json& j, std::string& v, LoadContext&);
void Read(const Json& j, Vec2& v, LoadContext&);
void Read(const Json& j, Vec3& v, LoadContext&);
void Read(const Json& j, Color& v, LoadContext&);
void Read(const Json& j, TemplateRef& v, LoadContext&);
void Read(const Json& j, SpriteRef& v, LoadContext&);
void Read(const Json& j, LayerMask& v, LoadContext&);
void Read(const Json& j, EventList& v, LoadContext&);
void Read(const Json& j, Ref<GameObject>& v, LoadContext&);
// "must be a number from LO to HI".
std::string RangeText(float lo, float hi);
void DeferComponent(const Json& j, LoadContext& ctx, const std::type_info& type,
                    std::function<bool(GameObject*)> assign);
// A reference to a component: the object at the path, then its component of type T.
template <class T>
    requires std::is_base_of_v<Behaviour, T>
void Read(const Json& j, Ref<T>& v, LoadContext& ctx) {
    v.reset();
    Ref<T>* target = &v;
    DeferComponent(j, ctx, typeid(T), [target](GameObject* o) {
        T* c = o->GetComponent<T>();
        *target = Ref<T>(c);
        return c != nullptr;
    });
}
template <class T>
void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) throw std::runtime_error("expected a list");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) Read(j[i], v[i], ctx);
}
template <class T>
void Read(const Json& j, std::map<std::string, T>& v, LoadContext& ctx) {
    if (!j.is_object()) throw std::runtime_error("expected an object of named values");
    v.clear();
    for (auto it = j.begin(); it != j.end(); ++it) Read(it.value(), v[it.key()], ctx);
}
// Values whose reading depends on nothing but their JSON, the project's layer names and whether
// the files they name are there.
template <class V>
struct PlainValue
    : std::bool_constant<std::is_same_v<V, float> || std::is_same_v<V, int> || std::is_same_v<V, bool> ||
                         std::is_same_v<V, std::string> || std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> ||
                         std::is_same_v<V, Color> || std::is_same_v<V, LayerMask> ||
                         std::is_same_v<V, SpriteRef> || std::is_same_v<V, TemplateRef>> {};
template <class V>
struct PlainValue<std::vector<V>> : PlainValue<V> {};
template <class V>
struct PlainValue<std::map<std::string, V>> : PlainValue<V> {};
template <class T>
GameObject* ObjectOf(T&) { return nullptr; }
GameObject* ObjectOf(Ref<GameObject>& r);
template <class T>
    requires std::is_base_of_v<Behaviour, T>
GameObject* ObjectOf(Ref<T>& r) {
    return r ? r->gameObject() : nullptr;
}
}  // namespace fields

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeDesc& d) : d_(d) {}

    // A scene-set field.
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(const char* name, M C::*member) {
        FieldDesc f;
        f.name = name;
        f.set = [member](Behaviour& b, const Json& j, LoadContext& ctx) {
            fields::Read(j, static_cast<T&>(b).*member, ctx);
        };
        f.objectOf = [member](Behaviour& b) -> GameObject* {
            return fields::ObjectOf(static_cast<T&>(b).*member);
        };
        if constexpr (fields::PlainValue<M>::value)
            f.prepare = [member](const Json& j, LoadContext& ctx) -> std::function<void(Behaviour&)> {
                M v{};
                fields::Read(j, v, ctx);
                return [member, v = std::move(v)](Behaviour& b) { static_cast<T&>(b).*member = v; };
            };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    // A scene-set number that must lie in [lo, hi] (physics numbers the physics library would
    // fail on otherwise); one outside is a load error naming the file, the entry and the field.
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& FieldIn(const char* name, float C::*member, float lo, float hi) {
        Field(name, member);
        FieldDesc& f = d_.fields.back();
        f.set = [member, lo, hi](Behaviour& b, const Json& j, LoadContext& ctx) {
            float v = 0;
            fields::Read(j, v, ctx);
            if (!(v >= lo && v <= hi)) throw std::runtime_error(fields::RangeText(lo, hi));
            static_cast<T&>(b).*member = v;
        };
        f.prepare = [member, lo, hi](const Json& j, LoadContext& ctx) -> std::function<void(Behaviour&)> {
            float v = 0;
            fields::Read(j, v, ctx);
            if (!(v >= lo && v <= hi)) throw std::runtime_error(fields::RangeText(lo, hi));
            return [member, v](Behaviour& b) { static_cast<T&>(b).*member = v; };
        };
        return *this;
    }
    // A scene-set list of at most `most` entries (each may become a physics fixture); a longer
    // one is a load error naming the file, the entry and the field.
    template <class E, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& FieldList(const char* name, std::vector<E> C::*member, size_t most) {
        Field(name, member);
        FieldDesc& f = d_.fields.back();
        f.set = [member, most](Behaviour& b, const Json& j, LoadContext& ctx) {
            if (j.is_array() && j.size() > most)
                throw std::runtime_error("more than " + std::to_string(most) + " entries");
            fields::Read(j, static_cast<T&>(b).*member, ctx);
        };
        if (f.prepare)
            f.prepare = [member, most](const Json& j, LoadContext& ctx) -> std::function<void(Behaviour&)> {
                if (j.is_array() && j.size() > most)
                    throw std::runtime_error("more than " + std::to_string(most) + " entries");
                std::vector<E> v;
                fields::Read(j, v, ctx);
                return [member, v = std::move(v)](Behaviour& b) { static_cast<T&>(b).*member = v; };
            };
        return *this;
    }
    // An operation callable by name (delayed calls, event lists).
    TypeBuilder& Op(const char* name, void (T::*fn)()) {
        d_.ops[name] = [fn](Behaviour& b) { (static_cast<T&>(b).*fn)(); };
        return *this;
    }
    // An operation taking one number, callable by event lists that give an "argument".
    TypeBuilder& Op(const char* name, void (T::*fn)(float)) {
        d_.numberOps[name] = [fn](Behaviour& b, float v) { (static_cast<T&>(b).*fn)(v); };
        return *this;
    }
    template <class F>
    TypeBuilder& OpFn(const char* name, F fn) {
        d_.ops[name] = [fn](Behaviour& b) { fn(static_cast<T&>(b)); };
        return *this;
    }
    // What Engine::Preload reads for a component of this type (see TypeDesc::preload).
    TypeBuilder& Preloads(void (*fn)(const Json& component, Engine& e)) {
        d_.preload = fn;
        return *this;
    }

private:
    TypeDesc& d_;
};

namespace detail {
// Whether T replaces a per-frame hook of Behaviour. When that cannot be seen (a hook declared
// private, say) the answer is yes, which only costs a call.
template <class T>
constexpr bool OverridesFixedUpdate() {
    if constexpr (requires { &T::FixedUpdate; })
        return !std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>;
    else
        return true;
}
template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; })
        return !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    else
        return true;
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (requires { &T::LateUpdate; })
        return !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
    else
        return true;
}
}  // namespace detail

class TypeRegistry {
public:
    static TypeRegistry& Get();

    // Registers T under `name`; T::Describe(TypeBuilder<T>&) is called if it exists.
    template <class T>
    TypeBuilder<T> Add(const std::string& name) {
        auto d = std::make_unique<TypeDesc>();
        d->name = name;
        d->type = typeid(T);
        d->make = [] { return std::make_unique<T>(); };
        d->hasFixedUpdate = detail::OverridesFixedUpdate<T>();
        d->hasUpdate = detail::OverridesUpdate<T>();
        d->hasLateUpdate = detail::OverridesLateUpdate<T>();
        TypeDesc& ref = *d;
        byType_[ref.type] = &ref;
        // A type registered again keeps its old description alive: live components point to it.
        if (auto old = types_.find(name); old != types_.end()) retired_.push_back(std::move(old->second));
        types_[name] = std::move(d);
        TypeBuilder<T> b(ref);
        if constexpr (requires { T::Describe(b); }) T::Describe(b);
        return b;
    }
    const TypeDesc* Find(std::string_view name) const;
    const TypeDesc* Of(const std::type_info& t) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<TypeDesc>, std::less<>> types_;
    std::vector<std::unique_ptr<TypeDesc>> retired_;
    std::map<std::type_index, TypeDesc*> byType_;
};

}  // namespace engine
