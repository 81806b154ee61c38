/*
 * Looks up component types by name or C++ type, and turns JSON values into typed fields. Each Read
 * checks its value's shape and throws when it does not fit. Fields that refer to scene objects are
 * filled in two steps: reading queues a fixup in the LoadContext, and the fixup later resolves the
 * path and writes the result. The fixups hold plain pointers to the context and, for object
 * references and events, to the field itself, so these must stay in place until the fixups have
 * run.
 */
#include "engine/core/Registry.h"

#include "engine/core/Engine.h"
#include "engine/core/Loader.h"

namespace engine {

// Built on the first call, so code that runs during static initialisation can already use it,
// whatever the order of the source files.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

const TypeDesc* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

// Matches the exact type only: a derived class without an entry of its own gives nullptr, even if
// its base class has one.
const TypeDesc* TypeRegistry::Of(const std::type_info& t) const {
    auto it = byType_.find(std::type_index(t));
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, d] : types_) out.push_back(n);
    return out;
}

namespace fields {

namespace {
float Num(const Json& j) {
    if (!j.is_number()) throw std::runtime_error("expected a number");
    const double d = j.get<double>();
    // Checked as a double, before narrowing: 1000000.01 is refused here, but as a float it would
    // round to 1000000 and pass.
    if (!InWorldRange(d)) throw std::runtime_error("expected a number between -1000000 and 1000000");
    return static_cast<float>(d);
}
}  // namespace

void Read(const Json& j, float& v, LoadContext&) { v = Num(j); }
// std::to_string writes six decimals, so trailing zeros go first and then a bare point: 0.5 goes
// from "0.500000" to "0.5", and 100 from "100.000000" through "100." to "100". The point stops the
// loop before it reaches the zeros of the whole part.
std::string RangeText(float lo, float hi) {
    auto text = [](float x) {
        std::string t = std::to_string(x);
        while (t.size() > 1 && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
        return t;
    };
    return "must be a number from " + text(lo) + " to " + text(hi);
}
void Read(const Json& j, int& v, LoadContext&) {
    // The JSON library stores 3.0 as a floating-point number, so it is refused although its value
    // is whole.
    if (!j.is_number_integer()) throw std::runtime_error("expected a whole number");
    v = j.get<int>();
}
void Read(const Json& j, bool& v, LoadContext&) {
    if (!j.is_boolean()) throw std::runtime_error("expected true or false");
    v = j.get<bool>();
}
void Read(const Json& j, std::string& v, LoadContext&) {
    if (!j.is_string()) throw std::runtime_error("expected a text");
    v = j.get<std::string>();
}
void Read(const Json& j, Vec2& v, LoadContext&) {
    if (!j.is_array() || j.size() != 2) throw std::runtime_error("expected [x, y]");
    v = {Num(j[0]), Num(j[1])};
}
void Read(const Json& j, Vec3& v, LoadContext&) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) throw std::runtime_error("expected [x, y, z]");
    v = {Num(j[0]), Num(j[1]), j.size() == 3 ? Num(j[2]) : 0.f};
}
void Read(const Json& j, Color& v, LoadContext&) {
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) throw std::runtime_error("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') throw std::runtime_error("a colour starts with #");
        // Two hex digits become 0 to 1: in "#ff8000" the pairs at 1, 3 and 5 give 255/255 = 1,
        // 128/255 = about 0.5 and 0, with alpha 1 as no fourth pair follows.
        auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw std::runtime_error("expected [r, g, b, a]");
    // Array values are taken as they stand, without the division by 255, and only Num's range
    // applies to them.
    v = {Num(j[0]), Num(j[1]), Num(j[2]), j.size() == 4 ? Num(j[3]) : 1.f};
}
void Read(const Json& j, TemplateRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) throw std::runtime_error("expected a template name");
    v.name = j.get<std::string>();
    // Only the file's existence is checked; the template is not read here, and the field keeps the
    // name as written.
    auto file = ctx.engine.resources().Resolve(v.name);
    if (!file) throw std::runtime_error("no template named \"" + v.name + "\"");
    if (ctx.found) ctx.found->push_back(std::move(*file));
}
void Read(const Json& j, SpriteRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) throw std::runtime_error("expected a sprite name");
    v.name = j.get<std::string>();
    // The part from '#' on is dropped for the file search only: "hero#2" looks for "hero.sprite",
    // then "hero", while v.name stays "hero#2". Without a '#', find gives npos and substr keeps
    // the whole name.
    std::string file = v.name.substr(0, v.name.find('#'));
    auto path = ctx.engine.resources().Resolve(file + ".sprite");
    if (!path) path = ctx.engine.resources().Resolve(file);
    if (!path) throw std::runtime_error("no sprite named \"" + v.name + "\"");
    if (ctx.found) ctx.found->push_back(std::move(*path));
}
void Read(const Json& j, LayerMask& v, LoadContext& ctx) {
    v.bits = 0;
    if (j.is_number_integer()) {
        // A whole number is the mask itself, not a layer index: 3 selects layers 0 and 1.
        v.bits = j.get<uint32_t>();
        return;
    }
    if (j.is_string()) {
        int i = ctx.engine.LayerIndex(j.get<std::string>());
        if (i < 0) throw std::runtime_error("unknown layer \"" + j.get<std::string>() + "\" (not one of content/project.json's \"layers\")");
        v.bits = 1u << i;
        return;
    }
    if (!j.is_array()) throw std::runtime_error("expected a list of layer names");
    for (auto& e : j) {
        if (!e.is_string()) throw std::runtime_error("expected a layer name");
        int i = ctx.engine.LayerIndex(e.get<std::string>());
        if (i < 0) throw std::runtime_error("unknown layer \"" + e.get<std::string>() + "\" (not one of content/project.json's \"layers\")");
        // Layers add up, so indices 1 and 3 give 2 | 8 = 10, and a repeated name changes nothing.
        // An empty list leaves the mask at 0.
        v.bits |= 1u << i;
    }
}

namespace {
// Paths are resolved once the whole scene or template exists.
void DeferPath(const Json& j, LoadContext& ctx, std::function<void(GameObject*)> assign) {
    // Null queues nothing, so the field keeps what the caller set beforehand.
    if (j.is_null()) return;
    if (!j.is_string()) throw std::runtime_error("expected an object path");
    std::string path = j.get<std::string>();
    // Entry and scope are copied because the context moves on to other entries before the fixup
    // runs; the message and the path must still belong to this one.
    std::string entry = ctx.entry;
    LoadContext* c = &ctx;
    LoadScope scope = ctx.scope;
    ctx.fixups.push_back([c, path, entry, assign, scope] {
        GameObject* o = c->ResolvePath(path, scope);
        if (!o) throw ContentError(c->file + ": " + entry + ": no object at path \"" + path + "\"");
        assign(o);
    });
}
}  // namespace

void Read(const Json& j, Ref<GameObject>& v, LoadContext& ctx) {
    // Cleared at once, so a null path or a fixup that has not run yet leaves no earlier target
    // behind.
    v.reset();
    Ref<GameObject>* target = &v;
    DeferPath(j, ctx, [target](GameObject* o) { *target = Ref<GameObject>(o); });
}

void Read(const Json& j, EventList& v, LoadContext& ctx) {
    if (!j.is_array()) throw std::runtime_error("expected a list of {target, component, method}");
    v.calls.clear();
    // Sized once, before the loop: the fixups below keep pointers to single calls, and growing the
    // list later would leave them dangling.
    v.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e.contains("component") || !e.contains("method"))
            throw std::runtime_error("an event needs target, component and method (and may give an argument)");
        EventCall& call = v.calls[i];
        call.targetPath = e["target"].get<std::string>();
        call.component = e["component"].get<std::string>();
        call.method = e["method"].get<std::string>();
        // The type and operation can be checked now, since they depend on the registry alone;
        // whether the target exists and has the component must wait for the fixup. An argument
        // selects numberOps, its absence ops, so a method found only in the other set is refused.
        const TypeDesc* d = TypeRegistry::Get().Find(call.component);
        if (!d) throw std::runtime_error("unknown component type \"" + call.component + "\"");
        if (e.contains("argument")) {
            if (!e["argument"].is_number()) throw std::runtime_error("an event's \"argument\" must be a number");
            call.hasArgument = true;
            call.argument = e["argument"].get<float>();
            if (!d->numberOps.count(call.method))
                throw std::runtime_error("unknown operation \"" + call.component + "." + call.method +
                                         "\" taking a number");
        } else if (!d->ops.count(call.method)) {
            throw std::runtime_error("unknown operation \"" + call.component + "." + call.method + "\"");
        }
        EventCall* target = &call;
        std::string entry = ctx.entry;
        LoadContext* c = &ctx;
        std::string path = call.targetPath;
        LoadScope scope = ctx.scope;
        ctx.fixups.push_back([c, path, entry, target, scope] {
            GameObject* o = c->ResolvePath(path, scope);
            if (!o) throw ContentError(c->file + ": " + entry + ": no object at path \"" + path + "\"");
            if (!o->GetComponentByType(target->component))
                throw ContentError(c->file + ": " + entry + ": \"" + path + "\" has no " + target->component);
            target->target = Ref<GameObject>(o);
        });
    }
}

// Gives nullptr once the object has been destroyed, as the handle then finds nothing.
GameObject* ObjectOf(Ref<GameObject>& r) { return r.get(); }

void DeferComponent(const Json& j, LoadContext& ctx, const std::type_info& type,
                    std::function<bool(GameObject*)> assign) {
    if (j.is_null()) return;
    if (!j.is_string()) throw std::runtime_error("expected an object path");
    std::string path = j.get<std::string>();
    std::string entry = ctx.entry;
    LoadContext* c = &ctx;
    // The type serves only to word the error; assign does the actual search and returns false when
    // the object lacks the component. An unregistered type is named by its C++ type name instead.
    const TypeDesc* d = TypeRegistry::Get().Of(type);
    std::string tname = d ? d->name : type.name();
    LoadScope scope = ctx.scope;
    ctx.fixups.push_back([c, path, entry, assign, tname, scope] {
        GameObject* o = c->ResolvePath(path, scope);
        if (!o) throw ContentError(c->file + ": " + entry + ": no object at path \"" + path + "\"");
        if (!assign(o)) throw ContentError(c->file + ": " + entry + ": \"" + path + "\" has no " + tname);
    });
}

}  // namespace fields
}  // namespace engine
