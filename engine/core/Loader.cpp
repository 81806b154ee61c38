/*
 * Turns JSON object entries into objects with components and children, either straight from the
 * JSON (Build) or from a plan whose values were read beforehand (Plan, then Copy). Both ways work
 * on a LoadContext that carries the file and entry for error messages, the scope for template
 * paths, the totals checked against the limits and the list of objects made. Copying follows
 * Build's order of steps, so a change to one has to be matched in the other. References may wait
 * as fixups while objects are being made; Finish runs them and then wakes the created objects, so
 * it comes last.
 */
#include "engine/core/Loader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// Looks among the roots of this load first, then asks the engine. For "A/B", rootName is "A" and
// "B" is looked up below the live roots of that name until one has it; an empty path gives null.
GameObject* LoadContext::ResolvePath(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->destroyed() || r->name != rootName) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* f = r->transform().Find(path.substr(slash + 1))) return f;
    }
    return engine.FindByPath(path);
}

GameObject* LoadContext::ResolvePath(std::string_view path, const LoadScope& within) const {
    // Inside a template the first part of a path is matched with the root's name in its own file,
    // not its present name. If the file calls its root "Enemy" and the copy is renamed "Boss",
    // "Enemy/Gun" still leads to the copy's Gun. What isn't found here is looked up as an ordinary
    // path.
    if (within.root && !within.root->destroyed()) {
        size_t slash = path.find('/');
        if (path.substr(0, slash) == within.name) {
            if (slash == std::string_view::npos) return within.root;
            if (GameObject* f = within.root->transform().Find(path.substr(slash + 1))) return f;
        }
    }
    return ResolvePath(path);
}

void CheckNesting(const Json& doc, const std::string& file) {
    // Depth-first with an explicit stack: the document may be far deeper than the call stack.
    std::vector<std::pair<const Json*, int>> todo{{&doc, 1}};
    while (!todo.empty()) {
        auto [j, depth] = todo.back();
        todo.pop_back();
        // Plain values don't count as a level: in [[1]] the outer list is level 1, the inner one
        // 2, and the number is skipped. A document exactly kMaxJsonNesting deep passes.
        if (!j->is_structured()) continue;
        if (depth > kMaxJsonNesting)
            throw ContentError(file + ": nested more than " + std::to_string(kMaxJsonNesting) + " levels deep");
        for (const Json& c : *j) todo.emplace_back(&c, depth + 1);
    }
}

void LoadContext::Fail(const std::string& what) const {
    // Gives "file: entry: what", or "file: what" while no entry is set. Callers rely on this not
    // returning, as they go on to use the value they just checked.
    throw ContentError(file + (entry.empty() ? "" : ": " + entry) + ": " + what);
}

namespace {

// The keys an object entry may have, each found once as the entry's keys are first checked.
struct ObjectEntry {
    const Json* name = nullptr;
    const Json* tag = nullptr;
    const Json* layer = nullptr;
    const Json* active = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* components = nullptr;
    const Json* children = nullptr;
    const Json* templ = nullptr;

    // Where the value of `key` goes; false for a key an object entry does not have.
    bool Take(const std::string& key, const Json& value) {
        // Stays null for a key outside the list, which returns from the last branch: "comment" is
        // accepted and dropped, other keys make the caller fail.
        const Json** slot = nullptr;
        if (key == "name") slot = &name;
        else if (key == "tag") slot = &tag;
        else if (key == "layer") slot = &layer;
        else if (key == "active") slot = &active;
        else if (key == "position") slot = &position;
        else if (key == "rotation") slot = &rotation;
        else if (key == "scale") slot = &scale;
        else if (key == "components") slot = &components;
        else if (key == "children") slot = &children;
        else if (key == "template") slot = &templ;
        else return key == "comment";
        *slot = &value;
        return true;
    }
};

void ApplyComponent(GameObject* obj, const Json& cj, LoadContext& ctx) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) ctx.Fail("a component needs a \"type\"");
    std::string typeName = cj["type"].get<std::string>();
    const TypeDesc* desc = TypeRegistry::Get().Find(typeName);
    if (!desc) ctx.Fail("unknown component type \"" + typeName + "\"");
    std::string saved = ctx.entry;
    ctx.entry = saved + " component " + typeName;
    auto comp = desc->make();
    Behaviour* b = comp.get();
    // Fields first, so the creation hook sees them.
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "comment") continue;
        if (key == "enabled") {
            if (!it->is_boolean()) ctx.Fail("\"enabled\" must be true or false");
            // Called before the component is attached, so it is already off when the engine hears
            // of it; true leaves the component as it was made.
            if (!it->get<bool>()) b->SetEnabled(false);
            continue;
        }
        const FieldDesc* f = desc->Field(key);
        if (!f) ctx.Fail("unknown field \"" + key + "\"");
        try {
            f->set(*b, *it, ctx);
        } catch (const ContentError&) {
            // Such an error already names file and entry; going through Fail again would put them
            // in twice.
            throw;
        } catch (const std::exception& e) {
            ctx.Fail("field \"" + key + "\": " + e.what());
        }
    }
    obj->Attach(std::move(comp));
    ctx.entry = saved;
}

}  // namespace

GameObject* Loader::Build(const Json& node, GameObject* parent, LoadContext& ctx,
                          const std::shared_ptr<const Json>& doc) {
    if (!node.is_object()) ctx.Fail("an object entry must be a JSON object");
    std::string saved = ctx.entry;
    std::string name;
    // The name is read ahead of the checks so that the entry text, and with it a message about an
    // unknown key, can show it.
    const auto n = node.find("name");
    if (n != node.end() && n->is_string()) name = n->get<std::string>();
    ctx.entry = "object \"" + (parent ? parent->Path() + "/" : std::string()) + name + "\"";
    if (n != node.end() && !n->is_string()) ctx.Fail("\"name\" must be a string");
    ObjectEntry keys;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!keys.Take(it.key(), *it)) ctx.Fail("unknown key \"" + it.key() + "\"");

    GameObject* obj = nullptr;
    // Kept for the end of the call: a document's root entry puts its own scope in place below, and
    // the entries after it need the outer one back.
    LoadScope outerScope = ctx.scope;
    if (keys.templ) {
        // A copy of a template, with its name, place and flags overridden here.
        const Json& t = *keys.templ;
        if (!t.is_string()) ctx.Fail("\"template\" must be a resource name");
        // ctx.file is the file being read and openFiles holds those that led to it. If a copies b
        // and b copies a, then while b is read openFiles holds a, and the second copy stops here.
        const std::string& tname = t.get<std::string>();
        // A template that copies itself, directly or through others, would never end.
        if (tname == ctx.file || std::find(ctx.openFiles.begin(), ctx.openFiles.end(), tname) != ctx.openFiles.end())
            ctx.Fail("template " + tname + " contains itself");
        std::shared_ptr<const Json> tdoc = ctx.engine.ContentDoc(tname);
        if (!tdoc) ctx.Fail("template not found: " + tname);
        std::string savedFile = ctx.file;
        ctx.openFiles.push_back(savedFile);
        ctx.file = tname;
        // Passing the template's document as both node and doc marks this call as reading a root.
        // The template's own values, components and children are in place when it returns, and the
        // rest of this function lays the entry's on top.
        obj = Build(*tdoc, parent, ctx, tdoc);
        ctx.file = savedFile;
        ctx.openFiles.pop_back();
        if (!parent) {
            // Build registered the template root as a load root already.
        }
    } else {
        if (name.empty()) ctx.Fail("an object needs a \"name\"");
        if (ctx.created.size() >= LoadContext::kMaxObjects)
            ctx.Fail("more than " + std::to_string(LoadContext::kMaxObjects) + " objects in one load" +
                     (ctx.openFiles.empty() ? std::string() : " (started from " + ctx.openFiles.front() + ")"));
        obj = ctx.engine.CreateObject(name, parent);
        // sourceNode points into the document, so source shares its ownership to keep it alive.
        obj->source = doc;
        obj->sourceNode = &node;
        if (!parent) ctx.roots.push_back(obj);
        ctx.created.push_back(obj);
    }
    // The root of a template file: its paths name it by its name in that file.
    if (&node == doc.get()) ctx.scope = {name.empty() ? obj->name : name, obj};
    try {
        if (keys.name) obj->name = keys.name->get<std::string>();
        if (keys.tag) obj->tag = keys.tag->get<std::string>();
        if (keys.layer) {
            const Json& l = *keys.layer;
            // A whole number is taken as the layer itself; otherwise it must be a name the engine
            // knows. A value that is neither makes get throw, and the handler below adds file and
            // entry.
            if (l.is_number_integer()) {
                obj->layer = l.get<int>();
            } else {
                int idx = ctx.engine.LayerIndex(l.get<std::string>());
                if (idx < 0) ctx.Fail("unknown layer \"" + l.get<std::string>() + "\" (not one of content/project.json's \"layers\")");
                obj->layer = idx;
            }
        }
        if (keys.position) {
            Vec3 p;
            fields::Read(*keys.position, p, ctx);
            obj->transform().SetLocalPosition(p);
        }
        if (keys.rotation) {
            float r = 0;
            fields::Read(*keys.rotation, r, ctx);
            obj->transform().SetLocalRotation(r);
        }
        if (keys.scale) {
            Vec3 s{1, 1, 1};
            const Json& sj = *keys.scale;
            // Two numbers scale x and y and leave z at 1, so [2, 3] gives (2, 3, 1).
            if (sj.is_array() && sj.size() == 2) {
                Vec2 s2;
                fields::Read(sj, s2, ctx);
                s = {s2.x, s2.y, 1};
            } else {
                fields::Read(sj, s, ctx);
            }
            obj->transform().SetLocalScale(s);
        }
        // Written directly instead of through SetActive, which would report an active change to
        // the engine in the middle of the load.
        if (keys.active) obj->activeSelf_ = keys.active->get<bool>();
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) {
        ctx.Fail(e.what());
    }
    if (keys.components) {
        const Json& cs = *keys.components;
        if (!cs.is_array()) ctx.Fail("\"components\" must be a list");
        if (cs.size() > LoadContext::kMaxComponentsPerObject)
            ctx.Fail("more than " + std::to_string(LoadContext::kMaxComponentsPerObject) + " components on one object");
        // The whole list is added before its first component is made, so a list that breaks the
        // limit fails up front. Nested templates share the total.
        ctx.components += cs.size();
        if (ctx.components > LoadContext::kMaxComponents)
            ctx.Fail("more than " + std::to_string(LoadContext::kMaxComponents) + " components in one load");
        // A template copy arrives with components that the inner Build has already expanded. With
        // 2 of those and 3 listed here, expansion starts at index 2.
        size_t before = obj->components().size();
        for (const Json& c : cs) ApplyComponent(obj, c, ctx);
        // Goes by index and reads the size anew each round, because Expand may add components to
        // the same object and the vector may then move.
        for (size_t i = before; i < obj->components().size(); ++i)
            if (auto* x = dynamic_cast<LoadExpander*>(obj->components()[i].get())) x->Expand(*obj, ctx);
    }
    if (keys.children) {
        const Json& ch = *keys.children;
        if (!ch.is_array()) ctx.Fail("\"children\" must be a list");
        if (++ctx.depth > LoadContext::kMaxDepth)
            ctx.Fail("objects nested more than " + std::to_string(LoadContext::kMaxDepth) + " deep");
        for (const Json& c : ch) Build(c, obj, ctx, doc);
        --ctx.depth;
    }
    ctx.entry = saved;
    ctx.scope = outerScope;
    return obj;
}

// ---------------------------------------------------------------- copy plans

// One field of a planned component, in the order of its entry's keys.
struct PlanField {
    const FieldDesc* field = nullptr;  // nullptr: "enabled": false
    // key and value point into the document that CopyPlan holds, so a field is good for as long as
    // its plan.
    const std::string* key = nullptr;
    const Json* value = nullptr;
    std::function<void(Behaviour&)> assign;  // empty: set from `value` at each copy
    // The files the value names, as found when it was read: while each is still there, the value
    // reads the same; otherwise it is read from `value` again (and fails as Build fails).
    std::vector<std::filesystem::path> files;
};

struct PlanComponent {
    const TypeDesc* type = nullptr;
    std::vector<PlanField> fields;
    // Whether the type adds objects while it is read (LoadExpander): seen at the first copy.
    mutable int expands = -1;
};

// One object entry: what Build reads from it, already read.
struct PlanObject {
    const Json* node = nullptr;
    std::string name;  // the entry's own "name", "" when it has none
    std::shared_ptr<const CopyPlan> templ;  // the entry copies this template
    std::string templName;
    std::optional<std::string> rename, tag;  // rename: a copy's new name
    std::optional<int> layer;
    std::optional<Vec3> position, scale;
    std::optional<float> rotation;
    std::optional<bool> active;
    // Also true for an empty list: Build counts a level for "children": [] as well, and a copy has
    // to meet the same limit.
    bool hasComponents = false, hasChildren = false;
    std::vector<PlanComponent> components;
    std::vector<PlanObject> children;
};

// A document with the entries read from it. doc is held because the entries keep pointers into it,
// node, key and value among them.
struct CopyPlan {
    std::shared_ptr<const Json> doc;
    PlanObject root;
};

// Reads an entry as Build would, false wherever Build would fail. `files`: the template files
// being read, the current one last.
bool Loader::PlanEntry(const Json& node, Engine& e, std::vector<std::string>& files, LoadContext& scratch, PlanObject& out) {
    // A plain false carries no message: it says that no plan can be made. The reason comes from
    // Build, when it meets the same entry.
    if (!node.is_object()) return false;
    out.node = &node;
    if (const auto n = node.find("name"); n != node.end()) {
        if (!n->is_string()) return false;
        out.name = n->get<std::string>();
    }
    ObjectEntry keys;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!keys.Take(it.key(), *it)) return false;
    if (keys.templ) {
        if (!keys.templ->is_string()) return false;
        out.templName = keys.templ->get<std::string>();
        // files ends with the current file, so one search finds both a template that copies itself
        // and a longer circle. Build needs two tests because it keeps the current file apart in
        // ctx.file.
        if (std::find(files.begin(), files.end(), out.templName) != files.end()) return false;
        std::shared_ptr<const Json> tdoc = e.ContentDoc(out.templName);
        if (!tdoc) return false;
        out.templ = e.PlanFor(tdoc, out.templName, files);
        if (!out.templ) return false;
        if (keys.name) out.rename = out.name;
    } else if (out.name.empty()) {
        return false;
    }
    if (keys.tag) {
        if (!keys.tag->is_string()) return false;
        out.tag = keys.tag->get<std::string>();
    }
    if (keys.layer) {
        const Json& l = *keys.layer;
        if (l.is_number_integer()) {
            out.layer = l.get<int>();
        } else {
            if (!l.is_string()) return false;
            int idx = e.LayerIndex(l.get<std::string>());
            if (idx < 0) return false;
            out.layer = idx;
        }
    }
    if (keys.position) {
        Vec3 p;
        // An exception from reading a value passes through here and becomes "no plan" in Plan.
        fields::Read(*keys.position, p, scratch);
        out.position = p;
    }
    if (keys.rotation) {
        float r = 0;
        fields::Read(*keys.rotation, r, scratch);
        out.rotation = r;
    }
    if (keys.scale) {
        const Json& sj = *keys.scale;
        if (sj.is_array() && sj.size() == 2) {
            Vec2 s2;
            fields::Read(sj, s2, scratch);
            out.scale = Vec3{s2.x, s2.y, 1};
        } else {
            Vec3 s3;
            fields::Read(sj, s3, scratch);
            out.scale = s3;
        }
    }
    if (keys.active) {
        if (!keys.active->is_boolean()) return false;
        out.active = keys.active->get<bool>();
    }
    if (keys.components) {
        const Json& cs = *keys.components;
        if (!cs.is_array() || cs.size() > LoadContext::kMaxComponentsPerObject) return false;
        out.hasComponents = true;
        for (const Json& cj : cs) {
            if (!cj.is_object()) return false;
            const auto type = cj.find("type");
            if (type == cj.end() || !type->is_string()) return false;
            PlanComponent pc;
            pc.type = TypeRegistry::Get().Find(type->get_ref<const std::string&>());
            if (!pc.type) return false;
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                const std::string& key = it.key();
                if (key == "type" || key == "comment") continue;
                if (key == "enabled") {
                    if (!it->is_boolean()) return false;
                    // An item with no field stands for "enabled": false and keeps its place among
                    // the fields, so SetEnabled comes at the same point as in ApplyComponent.
                    if (!it->get<bool>()) pc.fields.push_back({});
                    continue;
                }
                PlanField pf;
                pf.field = pc.type->Field(key);
                if (!pf.field) return false;
                pf.key = &key;
                pf.value = &*it;
                if (pf.field->prepare) {
                    // Points at this field's list during the call only, so the files found are
                    // noted with the field that names them; pf is moved away right after.
                    scratch.found = &pf.files;
                    pf.assign = pf.field->prepare(*it, scratch);
                    scratch.found = nullptr;
                }
                pc.fields.push_back(std::move(pf));
            }
            out.components.push_back(std::move(pc));
        }
    }
    if (keys.children) {
        const Json& ch = *keys.children;
        if (!ch.is_array()) return false;
        out.hasChildren = true;
        out.children.resize(ch.size());
        for (size_t i = 0; i < ch.size(); ++i)
            if (!PlanEntry(ch[i], e, files, scratch, out.children[i])) return false;
    }
    return true;
}

namespace {
bool StillThere(const std::vector<std::filesystem::path>& files) {
    for (const auto& f : files) {
        // With an error code the test doesn't throw: a file that can't be looked up counts as
        // gone. An empty list gives true.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(f, ec)) return false;
    }
    return true;
}

// Build's text for the entry of an object named `name` under `parent`, for messages.
std::string EntryText(const GameObject* parent, const std::string& name) {
    return "object \"" + (parent ? parent->Path() + "/" : std::string()) + name + "\"";
}
}  // namespace

GameObject* Loader::CopyEntry(const PlanObject& p, const std::shared_ptr<const Json>& doc, GameObject* parent,
                              LoadContext& ctx) {
    // The entry text is only made where a message or a reference read from the JSON needs it.
    auto fail = [&](const std::string& what) {
        // Set just before failing, since ctx.entry isn't kept up to date on the way down as it is
        // in Build.
        ctx.entry = EntryText(parent, p.name);
        ctx.Fail(what);
    };
    GameObject* obj = nullptr;
    if (p.templ) {
        // Tested again though PlanEntry did: the plan saw the files open while it was made, and
        // this copy may start from others.
        const std::string& tname = p.templName;
        if (tname == ctx.file || std::find(ctx.openFiles.begin(), ctx.openFiles.end(), tname) != ctx.openFiles.end())
            fail("template " + tname + " contains itself");
        ctx.openFiles.push_back(std::move(ctx.file));
        ctx.file = tname;
        obj = CopyEntry(p.templ->root, p.templ->doc, parent, ctx);
        ctx.file = std::move(ctx.openFiles.back());
        ctx.openFiles.pop_back();
    } else {
        if (ctx.created.size() >= LoadContext::kMaxObjects)
            fail("more than " + std::to_string(LoadContext::kMaxObjects) + " objects in one load" +
                 (ctx.openFiles.empty() ? std::string() : " (started from " + ctx.openFiles.front() + ")"));
        obj = ctx.engine.CreateObject(p.name, parent);
        obj->source = doc;
        obj->sourceNode = p.node;
        if (!parent) ctx.roots.push_back(obj);
        ctx.created.push_back(obj);
    }
    const bool docRoot = p.node == doc.get();
    LoadScope outerScope;
    if (docRoot) {
        outerScope = std::move(ctx.scope);
        ctx.scope = {p.name.empty() ? obj->name : p.name, obj};
    }
    if (p.rename) obj->name = *p.rename;
    if (p.tag) obj->tag = *p.tag;
    if (p.layer) obj->layer = *p.layer;
    if (p.position) obj->transform().SetLocalPosition(*p.position);
    if (p.rotation) obj->transform().SetLocalRotation(*p.rotation);
    if (p.scale) obj->transform().SetLocalScale(*p.scale);
    if (p.active) obj->activeSelf_ = *p.active;
    if (p.hasComponents) {
        // The limit per object was checked by PlanEntry; the total depends on the load and has to
        // be counted here.
        ctx.components += p.components.size();
        if (ctx.components > LoadContext::kMaxComponents)
            fail("more than " + std::to_string(LoadContext::kMaxComponents) + " components in one load");
        const size_t before = obj->components().size();
        for (const PlanComponent& pc : p.components) {
            auto comp = pc.type->make();
            Behaviour* b = comp.get();
            for (const PlanField& pf : pc.fields) {
                if (!pf.field) {
                    b->SetEnabled(false);
                } else if (pf.assign && StillThere(pf.files)) {
                    pf.assign(*b);
                } else {
                    // Read from the JSON as Build reads it: references wait for Finish with this
                    // entry's text, files are looked for now.
                    std::string outer = std::move(ctx.entry);
                    ctx.entry = EntryText(parent, p.name) + " component " + pc.type->name;
                    try {
                        pf.field->set(*b, *pf.value, ctx);
                    } catch (const ContentError&) {
                        throw;
                    } catch (const std::exception& e) {
                        ctx.Fail("field \"" + *pf.key + "\": " + e.what());
                    }
                    ctx.entry = std::move(outer);
                }
            }
            obj->Attach(std::move(comp));
        }
        for (size_t i = before; i < obj->components().size(); ++i) {
            Behaviour* c = obj->components()[i].get();
            // k is the component's place in the plan. Those past the planned ones were added
            // meanwhile, for example by Expand, and have no stored answer to go by.
            const size_t k = i - before;
            LoadExpander* x = nullptr;
            if (k < p.components.size()) {
                // -1 means not looked at yet. The first copy stores 0 or 1, and for a 0 later
                // copies skip the cast; the answer holds because a planned component is made from
                // the same type each time.
                int& known = p.components[k].expands;
                if (known < 0) known = dynamic_cast<LoadExpander*>(c) != nullptr;
                if (known) x = dynamic_cast<LoadExpander*>(c);
            } else {
                x = dynamic_cast<LoadExpander*>(c);
            }
            if (!x) continue;
            std::string outer = std::move(ctx.entry);
            ctx.entry = EntryText(parent, p.name);
            x->Expand(*obj, ctx);
            ctx.entry = std::move(outer);
        }
    }
    if (p.hasChildren) {
        if (++ctx.depth > LoadContext::kMaxDepth)
            fail("objects nested more than " + std::to_string(LoadContext::kMaxDepth) + " deep");
        for (const PlanObject& c : p.children) CopyEntry(c, doc, obj, ctx);
        --ctx.depth;
    }
    if (docRoot) ctx.scope = std::move(outerScope);
    return obj;
}

std::shared_ptr<const CopyPlan> Loader::Plan(const std::shared_ptr<const Json>& doc, const std::string& file,
                                             Engine& e, std::vector<std::string>& openFiles) {
    if (!doc) return nullptr;
    auto plan = std::make_shared<CopyPlan>();
    plan->doc = doc;
    LoadContext scratch(e, file);
    // The file counts as open while its entries are planned, so a template further down that names
    // it again is refused. The pop below also runs after an exception, as that is caught first.
    openFiles.push_back(file);
    bool ok = false;
    try {
        ok = PlanEntry(*doc, e, openFiles, scratch, plan->root);
    } catch (const std::exception&) {
        ok = false;
    }
    openFiles.pop_back();
    // A fixup left on scratch would be lost with it and never run by Finish, so an entry that
    // needs one gets no plan.
    if (!ok || !scratch.fixups.empty()) return nullptr;
    return plan;
}

// Leaves references and waking undone, as Build does, so Finish has to follow on the same ctx.
GameObject* Loader::Copy(const CopyPlan& plan, GameObject* parent, LoadContext& ctx) {
    return CopyEntry(plan.root, plan.doc, parent, ctx);
}

void Loader::Finish(LoadContext& ctx) {
    // Runs when the objects of the load exist, so a reference can lead to one that comes later in
    // the file. Waking comes after, so that the hooks find the references set.
    for (auto& f : ctx.fixups) f();
    ctx.fixups.clear();
    ctx.engine.AwakeAndEnableCreated(ctx.created);
}

}  // namespace engine
