#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/Loader.h"
#include "engine/data/JsonLimits.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {
// The engine that Engine::Get returns. Each engine remembers the one before it and puts it back
// when it goes, so engines must end in the reverse order of their making: after A then B, ending B
// makes A current again.
Engine* g_current = nullptr;

uint64_t NextInstanceId() {
    static uint64_t last = 0;
    return ++last;
}

// Depth-first over the live part of a subtree.
template <class F>
void Walk(GameObject* o, F&& f) {
    // Parents come before their children. The walk keeps raw pointers, so a callback must not free
    // objects that are still to be visited.
    f(o);
    // Copy: a hook may reparent or create children while we walk.
    auto kids = o->children();
    for (GameObject* c : kids) Walk(c, f);
}
}  // namespace

Engine::Engine(const EngineConfig& config) : config_(config), instanceId_(NextInstanceId()), rng_(config.seed) {
    previous_ = g_current;
    g_current = this;
    resources_.SetRoot(config.contentDir.empty() ? Resources::FindDefaultRoot(config.exeDir) : config.contentDir);
    std::filesystem::path dataDir = config.dataDir.empty() ? DataFolder::DefaultRoot() : config.dataDir;
    if (!data_.SetRoot(dataDir)) {
        Log::Warn("Cannot create the data folder " + dataDir.string());
        Log::Warn("Playing without saving: nothing is written this run");
    } else if (data_.OwnedElsewhere()) {
        Log::Warn("The game is already running on the data folder " + data_.RootText() +
                   ": playing without saving until that copy stops");
    }
    prefs_.Open(data_.Root() / "preferences.store", &data_);
    PhysicsHooks hooks;
    // A damaged project.json fails the scene load that reads it first (see LoadSceneNow); the
    // physics then keeps its defaults.
    hooks.settings = [this] {
        try {
            return PhysicsSettingsFromProject();
        } catch (const ContentError&) {
            return PhysicsSettings{};
        }
    };
    hooks.runHook = [this](Behaviour* b, const char* name, const HookCall& fn) { RunHook(b, name, fn); };
    hooks.treeVersion = &orderChangedVersion_;
    physics_ = std::make_unique<Physics>(std::move(hooks));
    input_ = std::make_unique<Input>(*this);
    RegisterEngineTypes();
    // The touch controls and UI buttons turn this frame's fingers into events after physics.
    AddPhaseHook(Phase::AfterPhysics, [this] {
        TouchControls::ProcessAll(*this);
        UISystem::Process(*this);
    });
}

void RegisterEngineTypes() {
    // Once per process, also when hosts are made on several threads at once: the others wait
    // until the registry is complete.
    static const bool done = [] {
        RegisterPhysicsTypes();
        RegisterInputTypes();
        RegisterMediaTypes();
        return true;
    }();
    (void)done;
}

Engine::~Engine() {
    // Remove every object (surviving ones too) with their hooks, then the services.
    for (GameObject* r : std::vector<GameObject*>(roots_)) MarkDestroyed(r);
    RemoveObjects(std::vector<GameObject*>(roots_));
    objects_.clear();
    for (auto& s : sequences_)
        if (s.h) s.h.destroy();
    sequences_.clear();
    prefs_.Flush();
    data_.Flush();  // every save is on disk before the engine is gone
    data_.Poll();
    input_.reset();
    physics_.reset();
    g_current = previous_;
}

Engine& Engine::Get() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
bool Engine::Exists() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(this, std::move(name));
    GameObject* raw = obj.get();
    raw->serial_ = NextSerial();
    objects_.push_back(std::move(obj));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    OrderGrewOrShrank();  // no components yet: nothing to list
    return raw;
}

// While a copy is built, attached components wait for Loader::Finish (all fields, references
// and the placement set) before their creation hooks; also when the build throws half way.
class Engine::LoadingScope {
public:
    // A counter rather than a flag, so scopes can nest: component hooks stay held back until the
    // outermost scope has ended.
    explicit LoadingScope(Engine& e) : e_(e) { ++e_.loading_; }
    ~LoadingScope() { --e_.loading_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    Engine& e_;
};

std::shared_ptr<const CopyPlan> Engine::PlanFor(const std::shared_ptr<const Json>& doc, const std::string& name,
                                                std::vector<std::string>& openFiles) {
    if (auto it = copyPlans_.find(doc.get()); it != copyPlans_.end()) return it->second;
    std::shared_ptr<const CopyPlan> plan = Loader::Plan(doc, name, *this, openFiles);
    // A template that cannot be planned now may be once the files it lacks are there.
    if (plan) copyPlans_.emplace(doc.get(), plan);
    return plan;
}

GameObject* Engine::Instantiate(const TemplateRef& t, GameObject* parent) {
    // The cached document itself: it never changes, and copies made from it keep it alive.
    std::shared_ptr<const Json> doc = ContentDoc(t.name);
    if (!doc) throw ContentError("template not found: " + t.name);
    std::shared_ptr<const CopyPlan> plan = PlanFor(doc, t.name);
    LoadContext ctx(*this, t.name);
    GameObject* root = nullptr;
    {
        LoadingScope loading(*this);
        root = plan ? Loader::Copy(*plan, parent, ctx) : Loader::Build(*doc, parent, ctx, doc);
    }
    Loader::Finish(ctx);
    return root;
}

GameObject* Engine::Instantiate(const TemplateRef& t, Vec3 position, float rotationDeg, GameObject* parent) {
    // The cached document itself: it never changes, and copies made from it keep it alive.
    std::shared_ptr<const Json> doc = ContentDoc(t.name);
    if (!doc) throw ContentError("template not found: " + t.name);
    std::shared_ptr<const CopyPlan> plan = PlanFor(doc, t.name);
    LoadContext ctx(*this, t.name);
    GameObject* root = nullptr;
    {
        LoadingScope loading(*this);
        root = plan ? Loader::Copy(*plan, parent, ctx) : Loader::Build(*doc, parent, ctx, doc);
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotationDeg);
    }
    Loader::Finish(ctx);
    return root;
}

// Builds again from the content node the original came from, not from its present state. Only the
// root's position and rotation are taken from the living object; other values changed during play
// go back to what the content says.
GameObject* Engine::Clone(GameObject* original, GameObject* parent) {
    if (!original || !original->sourceNode) throw ContentError("only objects made from content can be copied");
    auto doc = std::static_pointer_cast<const Json>(original->source);
    LoadContext ctx(*this, "copy of " + original->name);
    GameObject* root = nullptr;
    {
        LoadingScope loading(*this);
        root = Loader::Build(*static_cast<const Json*>(original->sourceNode), parent, ctx, doc);
        root->transform().SetPosition(original->transform().position());
        root->transform().SetRotation(original->transform().rotation());
    }
    Loader::Finish(ctx);
    return root;
}

void Engine::MarkDestroyed(GameObject* obj) {
    if (obj->destroyed_) return;
    std::vector<GameObject*> sub;
    Walk(obj, [&](GameObject* o) {
        if (!o->destroyed_) sub.push_back(o);
    });
    // Disable first, while everything is still reachable for the hooks.
    for (GameObject* o : sub) {
        for (auto& c : o->components_) {
            Behaviour* b = c.get();
            StopSequences(b);
            if (b->enableCalled_) {
                b->enableCalled_ = false;
                RunHook(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
    }
    for (GameObject* o : sub) {
        o->destroyed_ = true;
        o->KillHandle();
        for (auto& c : o->components_) c->KillHandle();
    }
    orderShrank_ = true;
    OrderGrewOrShrank();
}

void Engine::Destroy(GameObject* obj) {
    if (!obj || obj->destroyed_) return;
    MarkDestroyed(obj);
    // Only the top of the subtree is queued, as RemoveObject takes the children along. Destroying
    // one of those children afterwards does nothing, because MarkDestroyed has already flagged it.
    pendingRemoval_.push_back(obj);
}

void Engine::Destroy(GameObject* obj, float seconds) {
    if (!obj) return;
    if (seconds <= 0) return Destroy(obj);
    // The deadline is in scaled time, so it stands still while the time scale is 0. The Ref turns
    // empty if the object goes earlier by another way, and EndOfFrame then drops the entry.
    timedDestroys_.push_back({Ref<GameObject>(obj), time_.time + seconds});
}

void Engine::Destroy(Behaviour* b) {
    if (!b || !b->alive()) return;
    StopSequences(b);
    if (b->enableCalled_) {
        b->enableCalled_ = false;
        RunHook(b, "OnDisable", [b] { b->OnDisable(); });
    }
    b->KillHandle();
    componentsDestroyed_ = true;
    orderShrank_ = true;
    OrderGrewOrShrank();
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    while (obj->parent_) obj = obj->parent_;
    // The mark goes on the root because UnloadScene looks only at roots: keeping a child means
    // keeping its whole tree.
    obj->dontDestroy_ = true;
}

void Engine::RemoveObject(GameObject* obj) { RemoveObjects({obj}); }

void Engine::RemoveObjects(const std::vector<GameObject*>& tops) {
    // OnDestroy for every subtree, then unlink and free them all in one pass over the objects:
    // a scene of many roots goes in time linear in its objects.
    std::vector<GameObject*> sub;
    for (GameObject* obj : tops) Walk(obj, [&](GameObject* o) { sub.push_back(o); });
    for (GameObject* o : sub)
        for (auto& c : o->components_) {
            Behaviour* b = c.get();
            CancelInvokes(b);
            RunHook(b, "OnDestroy", [b] { b->OnDestroy(); });
        }
    std::unordered_set<GameObject*> gone(sub.begin(), sub.end());
    std::unordered_set<GameObject*> goneRoots;
    for (GameObject* obj : tops) {
        if (obj->parent_) {
            auto& sib = obj->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
            obj->parent_ = nullptr;
            obj->transform_.ChainChanged();
        } else {
            goneRoots.insert(obj);
        }
    }
    if (!goneRoots.empty())
        roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [&](GameObject* r) { return goneRoots.count(r) > 0; }),
                     roots_.end());
    // Components go first so their destructors still see their objects.
    for (GameObject* o : sub) o->components_.clear();
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const std::unique_ptr<GameObject>& p) { return gone.count(p.get()) > 0; }),
                   objects_.end());
    orderShrank_ = true;
    OrderGrewOrShrank();
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAttached(Behaviour* b) {
    b->serial_ = NextSerial();
    OrderAttached(b);
    if (loading_ > 0) return;  // the loader runs the hooks once the whole tree exists
    GameObject* o = b->owner_;
    if (o->destroyed_ || !o->activeInHierarchy()) return;
    b->awoken_ = true;
    RunHook(b, "Awake", [b] { b->Awake(); });
    if (!b->startQueued_) {
        b->startQueued_ = true;
        pendingStart_.push_back(Ref<Behaviour>(b));
    }
    if (b->alive() && b->enabled_ && !b->enableCalled_ && o->activeInHierarchy()) {
        b->enableCalled_ = true;
        RunHook(b, "OnEnable", [b] { b->OnEnable(); });
    }
}

// Works in two rounds, so every Awake of the group has run before the first OnEnable. An OnEnable
// can therefore rely on its neighbours being set up.
void Engine::AwakeAndEnable(const std::vector<GameObject*>& created) {
    std::vector<Behaviour*> woken;
    for (GameObject* o : created) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        // Counts by index because an Awake may attach more components and so move the vector.
        // Those that already got their Awake when attached are passed over.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Behaviour* b = o->components_[i].get();
            if (b->awoken_ || !b->alive()) continue;
            b->awoken_ = true;
            RunHook(b, "Awake", [b] { b->Awake(); });
            woken.push_back(b);
        }
    }
    for (Behaviour* b : woken) {
        if (!b->alive()) continue;
        if (!b->startQueued_) {
            b->startQueued_ = true;
            pendingStart_.push_back(Ref<Behaviour>(b));
        }
        if (b->enabled_ && !b->enableCalled_ && b->owner_->activeInHierarchy()) {
            b->enableCalled_ = true;
            RunHook(b, "OnEnable", [b] { b->OnEnable(); });
        }
    }
}

// Compares the state in the hierarchy, not the object's own switch: turning on a child of an
// inactive parent changes nothing here, and the child wakes when the parent does.
void Engine::OnActiveChanged(GameObject* obj, bool wasActive) {
    if (obj->destroyed_) return;
    bool now = obj->activeInHierarchy();
    if (now == wasActive) return;
    if (now)
        Activate(obj);
    else
        Deactivate(obj);
}

void Engine::Activate(GameObject* obj) {
    std::vector<GameObject*> sub;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        if (!o->activeSelf_ || o->destroyed_) return;
        sub.push_back(o);
        for (GameObject* c : o->children_) collect(c);
    };
    collect(obj);
    // Components already awake get OnEnable; new ones get their creation hook first.
    AwakeAndEnable(sub);
    // This round is for components woken during an earlier activation. The ones AwakeAndEnable has
    // just handled have enableCalled_ set and are skipped, so OnEnable runs once for each
    // activation.
    for (GameObject* o : sub)
        for (auto& c : o->components_) {
            Behaviour* b = c.get();
            if (!b->alive() || !b->awoken_ || !b->enabled_ || b->enableCalled_) continue;
            // An OnEnable may have switched the object off again; its remaining components must
            // then not be enabled.
            if (!o->activeInHierarchy()) break;
            b->enableCalled_ = true;
            RunHook(b, "OnEnable", [b] { b->OnEnable(); });
        }
}

void Engine::Deactivate(GameObject* obj) {
    std::vector<GameObject*> sub;
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        if (o->destroyed_) return;
        // The top object is exempt because its own switch may already be off at this point.
        // Branches below it that were off before have had their OnDisable already.
        if (o != obj && !o->activeSelf_) return;  // was not active anyway
        sub.push_back(o);
        for (GameObject* c : o->children_) collect(c);
    };
    collect(obj);
    for (GameObject* o : sub)
        for (auto& c : o->components_) {
            Behaviour* b = c.get();
            StopSequences(b);
            if (b->enableCalled_) {
                b->enableCalled_ = false;
                RunHook(b, "OnDisable", [b] { b->OnDisable(); });
            }
        }
}

// enabled_ is what was asked for, enableCalled_ is what the hooks were last told; a hook runs only
// where the two differ. On an inactive object just the flag changes, and Activate reads it later.
void Engine::OnComponentEnabledChanged(Behaviour* b) {
    StructureChanged();
    if (!b->alive() || b->owner_->destroyed_ || !b->owner_->activeInHierarchy()) return;
    if (b->enabled_ && !b->enableCalled_) {
        if (!b->awoken_) {
            b->awoken_ = true;
            RunHook(b, "Awake", [b] { b->Awake(); });
        }
        if (!b->startQueued_) {
            b->startQueued_ = true;
            pendingStart_.push_back(Ref<Behaviour>(b));
        }
        b->enableCalled_ = true;
        RunHook(b, "OnEnable", [b] { b->OnEnable(); });
    } else if (!b->enabled_ && b->enableCalled_) {
        b->enableCalled_ = false;
        RunHook(b, "OnDisable", [b] { b->OnDisable(); });
    }
}

void Engine::HookFailed(Behaviour* b, const char* hookName, const char* what) {
    if (what)
        Log::Warn(std::string("Error in ") + (b && !b->TypeName().empty() ? b->TypeName() : "component") + "." +
                  hookName + " on \"" + (b && b->owner_ ? b->owner_->Path() : "?") + "\": " + what);
    else
        Log::Warn(std::string("Error in ") + hookName + ": unknown exception");
}

// ---------------------------------------------------------------- finding

GameObject* Engine::FindByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    // For "/UI/Pause" the leading slash is dropped, the root name is "UI" and "Pause" is searched
    // below it. Without a slash the whole text is the root name. Several roots may share a name,
    // so a failed search goes on to the next one.
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->destroyed_ || !r->activeSelf_ || r->name != rootName) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* f = r->transform().Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

// Visits inactive objects too, so callers that want active ones must test for that. The child
// lists are walked in place: the callback must not add, remove or reparent objects.
void Engine::ForEachObject(const std::function<void(GameObject*)>& fn) const {
    std::function<void(GameObject*)> rec = [&](GameObject* o) {
        if (o->destroyed_) return;
        fn(o);
        for (GameObject* c : o->children_) rec(c);
    };
    for (GameObject* r : std::vector<GameObject*>(roots_)) rec(r);
}

// Gives the first match in scene order, parents before children, or null. The walk has no early
// stop, so once something is found the remaining visits do nothing.
GameObject* Engine::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* o) {
        if (!found && o->tag == tag && o->activeInHierarchy()) found = o;
    });
    return found;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject([&](GameObject* o) {
        if (o->tag == tag && o->activeInHierarchy()) out.push_back(o);
    });
    return out;
}

GameObject* Engine::FindByName(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* o) {
        if (!found && o->name == name && o->activeInHierarchy()) found = o;
    });
    return found;
}

Behaviour* Engine::FindComponentByType(std::string_view typeName) const {
    Behaviour* found = nullptr;
    ForEachObject([&](GameObject* o) {
        if (found || !o->activeInHierarchy()) return;
        found = o->GetComponentByType(typeName);
    });
    return found;
}

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(std::string_view name) {
    // Only noted here, since the caller is often a hook of an object the load would free.
    // EndOfFrame does the load; of several requests in one frame the last one counts.
    pendingScene_ = std::string(name);
    hasPendingScene_ = true;
}

void Engine::LoadPendingScene() {
    hasPendingScene_ = false;
    loadWaiting_ = false;
    std::string name = std::move(pendingScene_);
    try {
        LoadSceneNow(name);
    } catch (const std::exception& e) {
        Log::Warn(std::string("Cannot load scene: ") + e.what());
    }
}

bool Engine::FinishSceneLoad() {
    if (!loadWaiting_) return true;
    if (data_.Writing()) return false;
    LoadPendingScene();
    // What the end of the frame does after a load.
    if (prefs_.Dirty()) prefs_.Flush();
    data_.Poll();
    return true;
}

bool Engine::SceneExists(std::string_view name) const {
    return resources_.Resolve("scenes/" + std::string(name)).has_value();
}

std::vector<std::string> Engine::KnownScenes() const {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a missing folder gives an empty list instead of an exception. Directory
    // order is not specified, hence the sort below.
    for (auto& e : std::filesystem::directory_iterator(resources_.Root() / "scenes", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The hold lasts until UnloadScene clears it. The dimming is kept between 0 and 1, so 1.5 becomes
// 1, and is stored before the taker runs so that it can read it.
void Engine::HoldStill(float dim) {
    stillHeld_ = true;
    stillDim_ = Clamp(dim, 0.f, 1.f);
    if (stillTaker_) stillTaker_();
}

void Engine::UnloadScene() {
    stillHeld_ = false;
    std::vector<GameObject*> gone;
    for (GameObject* r : roots_)
        if (!r->dontDestroy_) gone.push_back(r);
    for (GameObject* r : gone) MarkDestroyed(r);
    RemoveObjects(gone);
}

void Engine::LoadSceneNow(std::string_view name) {
    // The scene may read what was just saved: every pending write lands first.
    data_.Flush();
    data_.Poll();
    // A copy that found its folder owned by another takes it over once that one has stopped
    // (having flushed its saves), and carries on from what it left, never from its own memory.
    if (data_.OwnedElsewhere() && data_.TryTakeOver()) {
        Log::Warn("The other copy of the game on " + data_.RootText() + " has stopped: saving again, from its progress");
        prefs_.Open(prefs_.File(), &data_);
    }
    ProjectSettings();  // a damaged project.json is named before any scene file
    auto file = resources_.Resolve("scenes/" + std::string(name));
    if (!file) throw ContentError("no scene named \"" + std::string(name) + "\"");
    auto text = ReadWholeFile(*file);
    if (!text) throw ContentError(file->string() + ": cannot be read");
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) throw ContentError("scenes/" + std::string(name) + ".json: not valid JSON");
    LoadSceneFromJson(j, std::string(name), "scenes/" + std::string(name) + ".json");
}

void Engine::LoadSceneFromJson(const Json& scene, const std::string& name, const std::string& file) {
    CheckNesting(scene, file);
    const Json* list = &scene;
    if (scene.is_object()) {
        auto it = scene.find("objects");
        if (it == scene.end()) throw ContentError(file + ": a scene needs an \"objects\" list");
        list = &*it;
    }
    if (!list->is_array()) throw ContentError(file + ": \"objects\" must be a list");
    for (auto& hook : sceneLoadHooks_) hook(name);
    UnloadScene();
    // Drop everything the old scene left queued.
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](auto& r) { return !r; }),
                        pendingStart_.end());
    sceneName_ = name;
    ++sceneLoads_;
    if (scene.is_object() && scene.contains("gravity")) {
        Vec2 g;
        LoadContext tmp(*this, file);
        try {
            fields::Read(scene["gravity"], g, tmp);
        } catch (const std::exception& e) {
            throw ContentError(file + ": \"gravity\": " + e.what());
        }
        physics_->SetGravity(g);
    } else {
        physics_->SetGravity(physics_->DefaultGravity());
    }
    LoadContext ctx(*this, file);
    auto doc = std::make_shared<const Json>(*list);
    ++loading_;
    try {
        for (const Json& node : *doc) Loader::Build(node, nullptr, ctx, doc);
    } catch (const ContentError&) {
        --loading_;
        throw;
    } catch (const std::exception& e) {
        // Anything else the reader meets in damaged content is a content error of this file too.
        --loading_;
        throw ContentError(file + ": " + e.what());
    }
    --loading_;
    Loader::Finish(ctx);
    // Objects that removed themselves during the load are gone before the next frame.
    auto removal = std::move(pendingRemoval_);
    pendingRemoval_.clear();
    for (GameObject* o : removal) RemoveObject(o);
}

// ---------------------------------------------------------------- frame

void Engine::AddPhaseHook(Phase phase, std::function<void()> fn) { phaseHooks_.emplace_back(phase, std::move(fn)); }

namespace {
// Whether a component takes part in update list k (0 FixedUpdate, 1 Update, 2 LateUpdate):
// types that keep Behaviour's empty hook are left out of that hook's list.
bool InOrderList(const Behaviour* c, int k) {
    const TypeDesc* t = c->Type();
    if (!t) return true;
    return k == 0 ? t->hasFixedUpdate : k == 1 ? t->hasUpdate : t->hasLateUpdate;
}
// Beyond this many components attached since the last pass, rebuilding from the tree is cheaper
// than patching (a scene load, a big template).
constexpr size_t kMaxOrderPatch = 64;
}  // namespace

void Engine::RebuildOrder() {
    if (orderVersion_ == orderChangedVersion_) return;
    if (orderNeedsRebuild_) {
        for (auto& list : orderLists_) list.clear();
        for (GameObject* r : roots_) CollectOrder(r, orderLists_);
    } else {
        PatchOrder();
    }
    orderAdded_.clear();
    orderShrank_ = false;
    orderNeedsRebuild_ = false;
    orderSerial_ = serialCounter_;
    orderVersion_ = orderChangedVersion_;
}

// Scene order, depth first. Activity and enabling are asked as each pass reaches a component.
void Engine::CollectOrder(GameObject* o, std::vector<OrderEntry> (&lists)[3]) {
    if (o->destroyed_) return;
    for (auto& c : o->components_) {
        if (!c->alive()) continue;
        c->orderPending_ = false;
        const OrderEntry e{c.get(), c->handle()};
        for (int k = 0; k < 3; ++k)
            if (InOrderList(c.get(), k)) lists[k].push_back(e);
    }
    for (GameObject* ch : o->children_) CollectOrder(ch, lists);
}

void Engine::OrderAttached(Behaviour* b) {
    OrderGrewOrShrank();
    if (orderNeedsRebuild_) return;
    if (orderAdded_.size() >= kMaxOrderPatch) {
        orderNeedsRebuild_ = true;
        return;
    }
    b->orderPending_ = true;
    orderAdded_.push_back(Ref<Behaviour>(b));
}

// Brings the lists to what a rebuild from the tree would give when objects and components only
// came and went since the last pass. The lists always hold, in scene order, exactly the live
// components a rebuild would take that are not waiting (orderPending_) to be put in: the gone
// are dropped, then each new subtree (or a component added to an older object) goes in before
// the first listed component that follows it in scene order.
void Engine::PatchOrder() {
    if (orderShrank_) {
        HandleTable& table = HandleTable::Get();
        for (auto& list : orderLists_)
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&table](const OrderEntry& e) { return table.Find(e.h) == nullptr; }),
                       list.end());
    }
    std::vector<OrderEntry> block[3];
    for (auto& r : orderAdded_) {
        Behaviour* b = r.get();
        if (!b || !b->orderPending_) continue;
        GameObject* o = b->owner_;
        const bool isNew = o->serial_ > orderSerial_;
        // A new object's whole subtree is new (an object moved in rebuilds): take it at once from
        // its highest new ancestor.
        GameObject* top = o;
        if (isNew)
            while (top->parent_ && top->parent_->serial_ > orderSerial_) top = top->parent_;
        bool reachable = true;  // a rebuild passes over destroyed objects and all below them
        for (GameObject* q = top; q; q = q->parent_)
            if (q->destroyed_) reachable = false;
        if (!reachable) {
            b->orderPending_ = false;
            continue;
        }
        for (auto& list : block) list.clear();
        if (isNew) {
            CollectOrder(top, block);
            InsertIntoOrder(top, top->components_.size(), false, block);
        } else {
            b->orderPending_ = false;
            const OrderEntry e{b, b->handle()};
            for (int k = 0; k < 3; ++k)
                if (InOrderList(b, k)) block[k].push_back(e);
            size_t at = 0;
            while (at < o->components_.size() && o->components_[at].get() != b) ++at;
            InsertIntoOrder(o, at + 1, true, block);
        }
    }
}

// Puts each list's block before the first listed component that comes after `from`'s components
// from firstComponent on (and its children's, withChildren) in scene order, or at the end.
void Engine::InsertIntoOrder(GameObject* from, size_t firstComponent, bool withChildren,
                             std::vector<OrderEntry> (&block)[3]) {
    Behaviour* next[3] = {};
    int want = 0;
    for (int k = 0; k < 3; ++k)
        if (!block[k].empty()) want |= 1 << k;
    if (!want) return;
    auto scanObject = [&](GameObject* x, size_t first) {
        for (size_t i = first; i < x->components_.size() && want; ++i) {
            Behaviour* c = x->components_[i].get();
            if (c->orderPending_ || !c->alive()) continue;
            for (int k = 0; k < 3; ++k)
                if ((want & (1 << k)) && InOrderList(c, k)) {
                    next[k] = c;
                    want &= ~(1 << k);
                }
        }
        return want == 0;
    };
    auto scanTree = [&](auto& self, GameObject* x) -> bool {
        if (x->destroyed_) return false;
        if (scanObject(x, 0)) return true;
        for (GameObject* ch : x->children_)
            if (self(self, ch)) return true;
        return false;
    };
    bool done = scanObject(from, firstComponent);
    if (!done && withChildren)
        for (GameObject* ch : from->children_)
            if ((done = scanTree(scanTree, ch))) break;
    for (GameObject* cur = from; !done && cur; cur = cur->parent_) {
        const auto& sibs = cur->parent_ ? cur->parent_->children_ : roots_;
        auto it = std::find(sibs.begin(), sibs.end(), cur);
        if (it == sibs.end()) continue;
        for (++it; it != sibs.end(); ++it)
            if ((done = scanTree(scanTree, *it))) break;
    }
    for (int k = 0; k < 3; ++k) {
        if (block[k].empty()) continue;
        auto& list = orderLists_[k];
        auto pos = list.end();
        if (next[k]) pos = std::find_if(list.begin(), list.end(), [&](const OrderEntry& e) { return e.b == next[k]; });
        list.insert(pos, block[k].begin(), block[k].end());
    }
}

template <void (Behaviour::*Hook)()>
void Engine::CallPass(const std::vector<OrderEntry>& order, const char* hookName) {
    // Only RebuildOrder changes the lists, and it runs between passes; objects created by a hook
    // join at the next pass (they have not started yet anyway).
    const OrderEntry* entries = order.data();
    const size_t n = order.size();
    HandleTable& table = HandleTable::Get();
    // Components of one object are next to each other: ask its hierarchy once, again after any
    // change of structure or activity (a hook may switch its own object off).
    const GameObject* lastOwner = nullptr;
    uint64_t lastVersion = 0;
    bool lastActive = false;
    for (size_t i = 0; i < n; ++i) {
        // Every removal or destruction changes the order version: while it stands, every entry's
        // component is the live one the list was built with.
        Behaviour* b = orderChangedVersion_ == orderVersion_ ? entries[i].b
                                                             : static_cast<Behaviour*>(table.Find(entries[i].h));
        if (!b || !b->started_ || !b->enabled_) continue;
        if (b->owner_ != lastOwner || structureVersion_ != lastVersion) {
            lastOwner = b->owner_;
            lastVersion = structureVersion_;
            lastActive = lastOwner->activeInHierarchy();
        }
        if (!lastActive) continue;
        try {
            (b->*Hook)();
        } catch (const std::exception& e) {
            HookFailed(b, hookName, e.what());
        } catch (...) {
            HookFailed(b, hookName, nullptr);
        }
    }
}

void Engine::CallAll(int which) {
    RebuildOrder();
    switch (which) {
        case 0: CallPass<&Behaviour::FixedUpdate>(orderLists_[0], "FixedUpdate"); break;
        case 1: CallPass<&Behaviour::Update>(orderLists_[1], "Update"); break;
        default: CallPass<&Behaviour::LateUpdate>(orderLists_[2], "LateUpdate"); break;
    }
}

void Engine::RunStarts() {
    // A start waits for its component to be enabled on an active object. Everything that could
    // let one run (enabling, activation, re-parenting, creation, destruction) changes the
    // structure version, and so does every addition to the queue: while the version stands where
    // a pass began and ended, another pass would find the same waiting starts still unable to run.
    if (structureVersion_ == startsIdleVersion_ && pendingStart_.size() == startsIdleCount_) return;
    const uint64_t versionBefore = structureVersion_;
    // The queue is taken out first, so components created by a Start join a fresh queue and start
    // in the next frame.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : pending) {
        Behaviour* b = r.get();
        if (!b || b->started_) continue;
        if (!b->isActiveAndEnabled()) {
            // Still disabled or inactive: it goes back on the queue, in the same order among those
            // waiting.
            pendingStart_.push_back(r);
            continue;
        }
        b->started_ = true;
        RunHook(b, "Start", [b] { b->Start(); });
    }
    if (structureVersion_ == versionBefore) {
        startsIdleVersion_ = versionBefore;
        startsIdleCount_ = pendingStart_.size();
    } else {
        // A Start changed the structure, so one that was waiting may now be able to run: the next
        // frame has to look again.
        startsIdleVersion_ = 0;
    }
}

void Engine::RunFixed() {
    if (time_.timeScale <= 0) return;
    time_.accumulator += time_.deltaTime;
    float frameDelta = time_.deltaTime;
    int due = 0;  // steps this frame, counted as the loop below takes them
    for (float a = time_.accumulator; a >= Time::kFixedStep - 1e-6f; a -= Time::kFixedStep) ++due;
    while (time_.accumulator >= Time::kFixedStep - 1e-6f) {
        time_.accumulator -= Time::kFixedStep;
        time_.inFixedStep = true;
        time_.deltaTime = Time::kFixedStep;
        CallAll(0);
        physics_->Step(Time::kFixedStep, due--);
        time_.fixedTime += Time::kFixedStep;
        physics_->DispatchContacts();
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    if (time_.accumulator < 0) time_.accumulator = 0;
}

// Takes ownership of the handle and runs the sequence up to its first wait. The frame number
// stored with it stops RunSequences from resuming it again in the same frame.
void Engine::RegisterSequence(Behaviour* owner, Sequence::Handle h) {
    sequences_.push_back({owner->handle(), h, time_.frameCount});
    // Saved and restored because a running sequence may start another one; afterwards the outer
    // one is the current one again.
    Sequence::Handle saved = currentSequence;
    currentSequence = h;
    Resume(h);
    currentSequence = saved;
    // StopSequences passes over the running sequence, so if the owner was destroyed or switched
    // off during the run, the sequence is ended here.
    bool stopped = !owner->alive() || !owner->owner_->activeInHierarchy();
    if (h.done() || stopped) {
        // The entry is emptied and not erased, because this can be called while RunSequences is
        // going through the same list by index.
        for (auto& s : sequences_)
            if (s.h == h) s.h = {};
        h.destroy();
    }
}

void Engine::Resume(Sequence::Handle h) {
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            Log::Warn(std::string("Error in a timed sequence: ") + e.what());
        } catch (...) {
        }
        h.promise().error = nullptr;
    }
}

// A coroutine may be destroyed only while it is suspended. The one now running is left to whoever
// resumed it, and emptied entries stay until RunSequences removes them.
void Engine::StopSequences(Behaviour* owner) {
    for (auto& s : sequences_)
        if (s.owner == owner->handle() && s.h) {
            // A sequence that is running right now ends when it next waits.
            if (s.h == currentSequence) continue;
            s.h.destroy();
            s.h = {};
        }
}

void Engine::RunSequences() {
    double now = time_.time;
    // The count is fixed at the start, so sequences started during this pass are not visited.
    // Access is by index because such a start can move the vector.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        Sequence::Handle h = sequences_[i].h;
        if (!h) continue;
        auto* owner = static_cast<Behaviour*>(HandleTable::Get().Find(sequences_[i].owner));
        if (!owner || !owner->owner_->activeInHierarchy()) {
            h.destroy();
            sequences_[i].h = {};
            continue;
        }
        auto& p = h.promise();
        if (sequences_[i].frame == time_.frameCount) continue;  // started this frame
        // A sequence waiting for the next frame always goes on; one waiting for time needs the
        // scaled clock to reach wakeAt. At time scale 0 the first kind keeps running and the
        // second stands still.
        if (!p.waitFrame && p.wakeAt > now) continue;
        // Cleared before resuming, so that the next wait inside the sequence decides afresh which
        // kind it is.
        p.waitFrame = false;
        Sequence::Handle saved = currentSequence;
        currentSequence = h;
        Resume(h);
        currentSequence = saved;
        // The owner may have been deactivated from inside; then the entry was left for us.
        owner = static_cast<Behaviour*>(HandleTable::Get().Find(sequences_[i].owner));
        if (h.done() || !owner || !owner->owner_->activeInHierarchy()) {
            h.destroy();
            sequences_[i].h = {};
        }
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s.h; }),
                     sequences_.end());
}

// A negative delay counts as 0. RunInvokes comes after Update, so a call added there with no delay
// runs in the same frame, while one added in LateUpdate runs in the next. The name is not checked
// until the call is due.
void Engine::AddInvoke(Behaviour* owner, std::string op, float seconds) {
    invokes_.push_back({owner->handle(), std::move(op), time_.time + std::max(0.f, seconds), ++invokeOrder_});
}

void Engine::CancelInvokes(Behaviour* owner) {
    for (auto& i : invokes_)
        if (i.owner == owner->handle()) i.owner = {};
}

void Engine::RunInvokes() {
    double now = time_.time;
    std::vector<InvokeEntry> due;
    for (auto& i : invokes_)
        if (i.owner.index && i.at <= now) {
            due.push_back(i);
            i.owner = {};
        }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& i) { return i.owner.index == 0; }),
                   invokes_.end());
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    for (auto& i : due) {
        auto* b = static_cast<Behaviour*>(HandleTable::Get().Find(i.owner));
        if (!b) continue;
        if (!b->CallOperation(i.op)) Log::Warn("No operation " + b->TypeName() + "." + i.op + " to call");
    }
}

void Engine::EndOfFrame() {
    for (auto& t : timedDestroys_)
        if (t.obj && t.at <= time_.time) {
            Destroy(t.obj.get());
            t.obj.reset();
        }
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(), [](auto& t) { return !t.obj; }),
                         timedDestroys_.end());
    while (!pendingRemoval_.empty()) {
        auto removal = std::move(pendingRemoval_);
        pendingRemoval_.clear();
        for (GameObject* o : removal) RemoveObject(o);
    }
    // Components destroyed on their own (an OnDestroy may destroy more, or add objects).
    while (componentsDestroyed_) {
        componentsDestroyed_ = false;
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            if (o->destroyed_) continue;
            bool any = false;
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Behaviour* b = o->components_[k].get();
                if (b->alive() || b->destroyNotified_) continue;
                b->destroyNotified_ = true;
                CancelInvokes(b);
                RunHook(b, "OnDestroy", [b] { b->OnDestroy(); });
                any = true;
            }
            if (any) {
                auto& cs = o->components_;
                cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyNotified_; }), cs.end());
            }
        }
    }
    if (hasPendingScene_) {
        loadWaiting_ = loadsWait_ && data_.Writing();
        if (!loadWaiting_) LoadPendingScene();
    }
    for (auto& [phase, fn] : phaseHooks_)
        if (phase == Phase::EndOfFrame) fn();
    if (reportRequested_) {
        reportRequested_ = false;
        if (reportWriter_) {
            std::string written = reportWriter_();
            if (!written.empty()) {
                lastReport_ = std::move(written);
                reportProblem_.clear();
            } else {
                reportProblem_ = !data_.Usable()      ? "Report not saved: the data folder cannot be used"
                                 : data_.OwnedElsewhere() ? "Report not saved: the game is already running on this data folder"
                                                          : "Report not saved: it could not be written (see the log)";
            }
        }
    }
    if (prefs_.Dirty()) prefs_.Flush();
    data_.Poll();
}

std::string Engine::RandomState() const {
    std::ostringstream out;
    out << rng_;
    return out.str();
}

// Reads into a separate generator first, so text that cannot be parsed returns false and leaves
// the running one as it was.
bool Engine::SetRandomState(const std::string& state) {
    std::istringstream in(state);
    std::mt19937 r;
    in >> r;
    if (in.fail()) return false;
    rng_ = r;
    return true;
}

void Engine::Frame(float unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    if (unscaledDt > Time::kMaxFrame) unscaledDt = Time::kMaxFrame;
    time_.unscaledDeltaTime = unscaledDt;
    time_.deltaTime = unscaledDt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDt;
    ++time_.frameCount;

    data_.Settle();  // the outcome of the last frame's awaited writes
    input_->BeginFrame();                                   // 1. input
    for (auto& [phase, fn] : phaseHooks_)
        if (phase == Phase::BeforeStart) fn();
    RunStarts();                                            // 2. pending starts
    RunFixed();                                             // 3. physics
    for (auto& [phase, fn] : phaseHooks_)                   // 4. touch-control events
        if (phase == Phase::AfterPhysics) fn();
    for (auto& [phase, fn] : phaseHooks_)
        if (phase == Phase::BeforeUpdate) fn();
    CallAll(1);                                             // 5. Update
    RunInvokes();                                           // 6. delayed calls, sequences
    RunSequences();
    CallAll(2);                                             // 7. LateUpdate
    EndOfFrame();                                           // 8. destruction, scene load, prefs
}

// ---------------------------------------------------------------- services

int Engine::RandomRange(int minInclusive, int maxExclusive) {
    // An empty range gives the lower bound without drawing a number, so the generator's sequence
    // does not move. Otherwise the upper bound is left out: (0, 3) gives 0, 1 or 2.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(rng_);
}

float Engine::RandomRange(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(rng_);
}

const Json* Engine::ContentJson(std::string_view name) { return ContentDoc(name).get(); }

std::shared_ptr<const Json> Engine::ContentDoc(std::string_view name) {
    auto key = std::string(name);
    auto it = contentCache_.find(key);
    if (it != contentCache_.end()) return it->second;
    auto text = resources_.LoadText(name);
    if (!text) return nullptr;
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) throw ContentError(key + ".json: not valid JSON");
    CheckNesting(j, key + ".json");
    return contentCache_.emplace(key, std::make_shared<const Json>(std::move(j))).first->second;
}

namespace {
// The templates an entry of a template file copies and the files its components' loading reads,
// as Loader::Build meets them: templates go on `next`, component files are read at once.
void PreloadEntry(const Json& node, Engine& e, std::vector<std::string>& next) {
    if (!node.is_object()) return;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) next.push_back(t->get<std::string>());
    if (auto cs = node.find("components"); cs != node.end() && cs->is_array())
        for (const Json& c : *cs) {
            if (!c.is_object()) continue;
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) continue;
            const TypeDesc* desc = TypeRegistry::Get().Find(type->get_ref<const std::string&>());
            if (!desc || !desc->preload) continue;
            try {
                desc->preload(c, e);
            } catch (const std::exception&) {
                // Left for the load that reads it.
            }
        }
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (const Json& c : *ch) PreloadEntry(c, e, next);
}
}  // namespace

void Engine::Preload(std::string_view templateName) {
    if (preloadedIn_ != sceneName_) {
        preloaded_.clear();
        preloadedIn_ = sceneName_;
    }
    if (std::find(preloaded_.begin(), preloaded_.end(), templateName) == preloaded_.end())
        preloaded_.emplace_back(templateName);
    std::vector<std::string> todo{std::string(templateName)};
    std::unordered_set<std::string> seen;
    while (!todo.empty()) {
        std::string name = std::move(todo.back());
        todo.pop_back();
        if (!seen.insert(name).second) continue;
        std::shared_ptr<const Json> doc;
        try {
            doc = ContentDoc(name);
        } catch (const std::exception&) {
            continue;  // not cached: the copy that reads it fails with the same words
        }
        if (doc) PreloadEntry(*doc, *this, todo);
    }
    // Its copies' plan too, now that every file it reads is cached.
    if (auto doc = contentCache_.find(std::string(templateName)); doc != contentCache_.end())
        PlanFor(doc->second, doc->first);
}

namespace {

// What is wrong with content/project.json, naming the member, or empty when it is sound.
std::string ProjectProblem(const Json& s) {
    if (!s.is_object()) return "not a JSON object";
    std::vector<std::string> layers{"Default"};
    if (auto it = s.find("layers"); it != s.end()) {
        if (!it->is_array() || it->size() > 32) return "\"layers\": must be a list of at most 32 layer names";
        layers.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_string() || (*it)[i].get_ref<const std::string&>().empty())
                return "\"layers\" entry " + std::to_string(i) + ": must be a layer name";
            layers.push_back((*it)[i].get<std::string>());
        }
    }
    if (auto it = s.find("gravity"); it != s.end()) {
        auto number = [](const Json& v) { return v.is_number() && std::abs(v.get<double>()) <= 1000; };
        if (!it->is_array() || it->size() != 2 || !number((*it)[0]) || !number((*it)[1]))
            return "\"gravity\": must be [x, y], each a number from -1000 to 1000";
    }
    if (auto it = s.find("ignoreCollisions"); it != s.end()) {
        if (!it->is_array()) return "\"ignoreCollisions\": must be a list of [layer, layer] pairs";
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& pair = (*it)[i];
            const std::string where = "\"ignoreCollisions\" entry " + std::to_string(i);
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return where + ": must be a pair of layer names";
            for (const Json& name : pair)
                if (name != "Default" && std::find(layers.begin(), layers.end(), name.get<std::string>()) == layers.end())
                    return where + ": \"" + name.get<std::string>() + "\" is not one of the \"layers\"";
        }
    }
    return {};
}

}  // namespace

const Json& Engine::ProjectSettings() {
    if (!projectLoaded_) {
        projectLoaded_ = true;
        if (auto text = resources_.LoadText("project")) {
            std::string why;
            std::optional<Json> parsed = ParseJsonWithin(*text, &why, 16);
            if (!parsed) {
                projectProblem_ = "content/project.json: " + why;
            } else {
                projectSettings_ = std::move(*parsed);
                if (std::string bad = ProjectProblem(projectSettings_); !bad.empty())
                    projectProblem_ = "content/project.json: " + bad;
            }
            if (!projectProblem_.empty()) {
                Log::Warn(projectProblem_);
                projectSettings_ = Json::object();
            }
        } else {
            projectSettings_ = Json::object();
        }
    }
    if (!projectProblem_.empty()) throw ContentError(projectProblem_);
    return projectSettings_;
}

PhysicsSettings Engine::PhysicsSettingsFromProject() {
    PhysicsSettings out;
    const Json& s = ProjectSettings();
    auto g = s.find("gravity");
    if (g != s.end()) out.gravity = {(*g)[0].get<float>(), (*g)[1].get<float>()};  // checked at load
    auto it = s.find("ignoreCollisions");
    if (it != s.end() && it->is_array())
        for (auto& pair : *it) {
            if (!pair.is_array() || pair.size() != 2) continue;
            int a = LayerIndex(pair[0].get<std::string>());
            int b = LayerIndex(pair[1].get<std::string>());
            if (a < 0 || b < 0) continue;
            out.ignore[a] |= 1u << b;
            out.ignore[b] |= 1u << a;
        }
    return out;
}

int Engine::LayerIndex(std::string_view name) {
    if (name == "Default") return 0;
    const Json& s = ProjectSettings();
    // Game code asks by name every frame: the names are read out of the settings once (they are
    // loaded once and never change after).
    if (!layerNamesRead_) {
        layerNamesRead_ = true;
        auto it = s.find("layers");
        if (it != s.end() && it->is_array())
            for (size_t i = 0; i < it->size() && i < 32; ++i)
                layerNames_.push_back((*it)[i].is_string() ? std::optional<std::string>((*it)[i].get<std::string>())
                                                           : std::nullopt);
    }
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (layerNames_[i] && *layerNames_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Engine::LayerName(int index) {
    if (!projectProblem_.empty()) return index == 0 ? "Default" : std::to_string(index);
    const Json& s = ProjectSettings();
    auto it = s.find("layers");
    if (it != s.end() && it->is_array() && index >= 0 && index < static_cast<int>(it->size()) &&
        (*it)[index].is_string())
        return (*it)[index].get<std::string>();
    return index == 0 ? "Default" : std::to_string(index);
}

}  // namespace engine
