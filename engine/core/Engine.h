// Engine: the host. It owns the scene objects, runs the frame in a fixed order, loads scenes and
// templates from content, and gives the game its services (physics, input, preferences, files,
// time, random numbers, log).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/Preferences.h"

namespace engine {

class Physics;
struct PhysicsSettings;
struct CopyPlan;
class Input;
class Media;

struct EngineConfig {
    std::filesystem::path dataDir;     // empty: the default persistent data folder
    std::filesystem::path contentDir;  // empty: found next to the executable or in the source tree
    std::filesystem::path exeDir;
    uint32_t seed = 1;
    bool headless = true;
};

class Engine {
public:
    explicit Engine(const EngineConfig& config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is running (the one created last and not yet destroyed).
    static Engine& Get();
    static bool Exists();
    // A number no other engine of this process has had (the first is 1), so a service that
    // keeps something per host can tell a new host from one that reuses the old one's address.
    uint64_t InstanceId() const { return instanceId_; }

    // --- objects ---
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A copy of a template by resource name, placed under parent; its creation hooks run inside.
    GameObject* Instantiate(const TemplateRef& t, GameObject* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& t, Vec3 position, float rotationDeg, GameObject* parent = nullptr);
    // A copy of an object that was made from content.
    GameObject* Clone(GameObject* original, GameObject* parent = nullptr);
    // Marks the object and its subtree; removed at the end of the frame.
    void Destroy(GameObject* obj);
    void Destroy(GameObject* obj, float seconds);
    void Destroy(Behaviour* component);
    void DontDestroyOnLoad(GameObject* obj);

    // --- finding ---
    // "A/B/C": A an active root; below it children match by name, active or not.
    GameObject* FindByPath(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    GameObject* FindByName(std::string_view name) const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        ForEachObject([&](GameObject* o) {
            if (!o->activeInHierarchy()) return;
            for (auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
        });
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        auto all = FindObjectsOfType<T>();
        return all.empty() ? nullptr : all.front();
    }
    Behaviour* FindComponentByType(std::string_view typeName) const;
    // Depth-first over every live object, roots in creation order.
    void ForEachObject(const std::function<void(GameObject*)>& fn) const;
    const std::vector<GameObject*>& roots() const { return roots_; }

    // --- scenes ---
    // Requests a load; it happens at the end of the frame.
    void LoadScene(std::string_view name);
    // Loads now (start-up and tests). Throws ContentError for a bad or missing scene.
    void LoadSceneNow(std::string_view name);
    // Builds a scene from JSON text (tests, sandboxes); `file` names it in errors.
    void LoadSceneFromJson(const Json& scene, const std::string& name, const std::string& file = "<scene>");
    const std::string& SceneName() const { return sceneName_; }
    // A host that shows scenes may let a scene load wait for the saves it must follow (every
    // pending write lands before a scene is built) instead of waiting for the disk inside a
    // frame: then a frame that asks for a scene while a save is going ends without building it,
    // SceneLoadWaiting() says so, and FinishSceneLoad() builds it once the saves have landed
    // (true when no load waits any more). The host runs no game frame in between, so the game
    // sees the same frames as when the load is done at once. Off unless the host turns it on.
    void SetSceneLoadsWait(bool wait) { loadsWait_ = wait; }
    bool SceneLoadWaiting() const { return loadWaiting_; }
    bool FinishSceneLoad();
    // How many scenes were built so far (a scene built again counts again): a host that shows
    // scenes tells a new one from the one it drew last by it.
    uint64_t SceneLoads() const { return sceneLoads_; }
    std::vector<std::string> KnownScenes() const;
    bool SceneExists(std::string_view name) const;

    // --- frame ---
    // One frame of `unscaledDt` seconds (clamped to 1/3 s).
    void Frame(float unscaledDt);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- the still ---
    // Asks the drawing side for a picture of the world as it is at this moment, drawn dimmed by
    // `dim` (0 clear .. 1 black) in place of the world, behind the UI, from now until
    // ReleaseStill or the next scene load. Nothing in the game objects changes for it; a host
    // that draws nothing only keeps the request. SetStillTaker is the drawing side's: `take`
    // runs inside HoldStill.
    void HoldStill(float dim);
    void ReleaseStill() { stillHeld_ = false; }
    bool stillHeld() const { return stillHeld_; }
    float stillDim() const { return stillDim_; }
    void SetStillTaker(std::function<void()> take) { stillTaker_ = std::move(take); }

    // --- problem reports ---
    // Asks the host for a report of this moment: it is written at the end of the frame by the
    // report writer the host set (none: nothing is written). lastReport() names the file of the
    // last one written, "" before the first.
    void RequestReport() { reportRequested_ = true; }
    bool reportRequested() const { return reportRequested_; }
    void SetReportWriter(std::function<std::string()> write) { reportWriter_ = std::move(write); }
    const std::string& lastReport() const { return lastReport_; }
    // Why the last report asked for was not written, for the player ("" when it was).
    const std::string& reportProblem() const { return reportProblem_; }
    // Where the host puts reports, as a player reads it ("" : the data folder). Set by the host.
    void SetReportPlace(std::string place) { reportPlace_ = std::move(place); }
    const std::string& reportPlace() const { return reportPlace_; }

    // --- what the platform offers ---
    // Whether the game may offer to quit (a browser page cannot close itself). Set by the host.
    void SetCanQuit(bool can) { canQuit_ = can; }
    bool CanQuit() const { return canQuit_; }
    // A short vibration of the device, where the host has one (none: nothing happens).
    void SetBuzzer(std::function<void(float seconds)> buzz) { buzzer_ = std::move(buzz); }
    bool CanBuzz() const { return static_cast<bool>(buzzer_); }
    void Buzz(float seconds) {
        if (buzzer_) buzzer_(seconds);
    }

    // Runs just before a scene is built, with its name (hosts that keep a record of a session).
    void AddSceneLoadHook(std::function<void(const std::string&)> fn) { sceneLoadHooks_.push_back(std::move(fn)); }
    // The random generator's state as text, and putting one back.
    std::string RandomState() const;
    bool SetRandomState(const std::string& state);

    // --- services ---
    Physics& physics() { return *physics_; }
    Input& input() { return *input_; }
    Preferences& prefs() { return prefs_; }
    DataFolder& data() { return data_; }
    Resources& resources() { return resources_; }
    // A whole number in [minInclusive, maxExclusive), from the seeded generator.
    int RandomRange(int minInclusive, int maxExclusive);
    float RandomRange(float minInclusive, float maxInclusive);

    // Reads a template and every file building a copy of it would read (the templates it nests,
    // the files its components' loading reads) into the content cache now, so that the copy,
    // made later, parses nothing (a scene's panels, asked for at load and made on its first
    // frame). Objects are not made. Quiet about problems: a missing or broken file is left for
    // the copy that needs it, which fails as it would have without this.
    void Preload(std::string_view templateName);
    // The templates Preload was asked for in the current scene, first asked first (each once):
    // what a renderer may get ready ahead of their copies (their pictures and texts).
    std::vector<std::string> PreloadedTemplates() const {
        return preloadedIn_ == sceneName_ ? preloaded_ : std::vector<std::string>{};
    }
    // Parsed JSON of a content resource, cached (templates, controllers, settings).
    const Json* ContentJson(std::string_view name);
    // The same document, shared (copies of a template keep what they were made from).
    std::shared_ptr<const Json> ContentDoc(std::string_view name);
    // The project settings (content/project.json).
    const Json& ProjectSettings();
    // Layer index by name, -1 if unknown.
    int LayerIndex(std::string_view name);
    // Gravity and the layers that ignore each other, as the project settings give them.
    PhysicsSettings PhysicsSettingsFromProject();
    std::string LayerName(int index);

    // Hooks that other engine layers attach to a frame step.
    enum class Phase { BeforeStart, AfterPhysics, BeforeUpdate, EndOfFrame };
    void AddPhaseHook(Phase phase, std::function<void()> fn);

    // Timed sequences and delayed calls waiting now, for every component (tests read them).
    size_t liveSequences() const { return sequences_.size(); }
    size_t pendingInvokes() const { return invokes_.size(); }

    // --- used by the host's own parts ---
    // Runs one hook of b, guarding the frame from its faults (logged, naming the component and
    // the object). Takes any callable, so that a call makes no std::function.
    template <class F>
    void RunHook(Behaviour* b, const char* hookName, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            HookFailed(b, hookName, e.what());
        } catch (...) {
            HookFailed(b, hookName, nullptr);
        }
    }
    void RegisterSequence(Behaviour* owner, Sequence::Handle h);
    void StopSequences(Behaviour* owner);
    void AddInvoke(Behaviour* owner, std::string op, float seconds);
    void CancelInvokes(Behaviour* owner);
    void OnComponentAttached(Behaviour* b);
    // Creation and enable hooks of freshly built objects (all creation hooks first).
    void AwakeAndEnableCreated(const std::vector<GameObject*>& created) { AwakeAndEnable(created); }
    void OnActiveChanged(GameObject* obj, bool wasActive);
    void OnComponentEnabledChanged(Behaviour* b);
    void StructureChanged() { ++structureVersion_; }
    // A change of what the update lists hold or of their order: objects or components added or
    // removed, or an object moved in the tree. (Activity and enabling are asked at each call.)
    // A change the lists cannot follow by patching (an object moved in the tree): the next pass
    // rebuilds them from the whole tree.
    void OrderChanged() {
        ++structureVersion_;
        ++orderChangedVersion_;
        orderNeedsRebuild_ = true;
    }
    uint64_t NextSerial() { return ++serialCounter_; }
    // Called by a sequence's awaiter: where the current sequence waits.
    Sequence::Handle currentSequence = {};

private:
    struct SeqEntry {
        Handle owner;
        Sequence::Handle h;
        long frame;  // the frame it was started in
    };
    struct InvokeEntry {
        Handle owner;
        std::string op;
        double at;
        uint64_t order;
    };
    struct TimedDestroy {
        Ref<GameObject> obj;
        double at;
    };

    // One component in an update list, with its handle: the pointer is used while the lists
    // stand as built (no component or object has gone since), the handle after any change.
    struct OrderEntry {
        Behaviour* b;
        Handle h;
    };
    class LoadingScope;
    // The plan for copies of the cached template `doc` (named `name`), made at its first use;
    // nullptr when copies of it go through the loader's plain reading. `openFiles`: the template
    // files being planned around it.
    std::shared_ptr<const CopyPlan> PlanFor(const std::shared_ptr<const Json>& doc, const std::string& name,
                                            std::vector<std::string>& openFiles);
    std::shared_ptr<const CopyPlan> PlanFor(const std::shared_ptr<const Json>& doc, const std::string& name) {
        std::vector<std::string> open;
        return PlanFor(doc, name, open);
    }
    void HookFailed(Behaviour* b, const char* hookName, const char* what);
    template <void (Behaviour::*Hook)()>
    void CallPass(const std::vector<OrderEntry>& order, const char* hookName);
    void Activate(GameObject* obj);
    void Deactivate(GameObject* obj);
    void AwakeAndEnable(const std::vector<GameObject*>& created);
    void RunStarts();
    void RunFixed();
    void CallAll(int which);
    void RunInvokes();
    void RunSequences();
    void EndOfFrame();
    void DestroyNow(GameObject* obj);
    void RemoveObject(GameObject* obj);
    void RemoveObjects(const std::vector<GameObject*>& tops);
    void RebuildOrder();
    void CollectOrder(GameObject* o, std::vector<OrderEntry> (&lists)[3]);
    // Objects or components came or went, nothing moved: the lists are patched at the next pass.
    void OrderGrewOrShrank() {
        ++structureVersion_;
        ++orderChangedVersion_;
    }
    void OrderAttached(Behaviour* b);
    // An object that is new since the last pass moved: none of its subtree is listed yet, so the
    // patch puts it in at its new place. Any other move rebuilds the lists.
    void OrderMoved(const GameObject* o) {
        if (o->serial_ > orderSerial_)
            OrderGrewOrShrank();
        else
            OrderChanged();
    }
    void PatchOrder();
    void InsertIntoOrder(GameObject* from, size_t firstComponent, bool withChildren, std::vector<OrderEntry> (&block)[3]);
    void UnloadScene();
    void MarkDestroyed(GameObject* obj);
    void Resume(Sequence::Handle h);

    EngineConfig config_;
    uint64_t instanceId_;
    Time time_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> pendingRemoval_;
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<SeqEntry> sequences_;
    std::vector<InvokeEntry> invokes_;
    std::vector<TimedDestroy> timedDestroys_;
    uint64_t invokeOrder_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const Json>> contentCache_;
    std::vector<std::string> preloaded_;  // by Preload, in the scene preloadedIn_
    std::string preloadedIn_;
    // Copy plans by cached document (documents stay cached as long as the engine): nullptr for
    // one that cannot be planned.
    std::unordered_map<const Json*, std::shared_ptr<const CopyPlan>> copyPlans_;
    Json projectSettings_;
    bool projectLoaded_ = false;
    bool layerNamesRead_ = false;
    std::vector<std::optional<std::string>> layerNames_;  // the project's "layers", by index
    std::string projectProblem_;  // what is wrong with content/project.json, thrown at each use
    std::string sceneName_;
    uint64_t sceneLoads_ = 0;
    bool loadsWait_ = false;
    bool loadWaiting_ = false;
    void LoadPendingScene();
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    bool quitRequested_ = false;
    bool stillHeld_ = false;
    float stillDim_ = 0;
    std::function<void()> stillTaker_;
    bool reportRequested_ = false;
    std::function<std::string()> reportWriter_;
    std::string lastReport_;
    std::string reportProblem_;
    std::string reportPlace_;
    bool canQuit_ = true;
    std::function<void(float)> buzzer_;
    std::vector<std::function<void(const std::string&)>> sceneLoadHooks_;
    bool componentsDestroyed_ = false;  // a component was destroyed without its object
    uint64_t structureVersion_ = 1;
    uint64_t orderChangedVersion_ = 1;
    uint64_t orderVersion_ = 0;  // the order change the update lists were built at
    // The structure version at which every waiting start was last found unable to run, with the
    // queue's length then; while both hold, the queue is passed over untouched.
    uint64_t startsIdleVersion_ = 0;
    size_t startsIdleCount_ = 0;
    std::vector<OrderEntry> orderLists_[3];  // FixedUpdate, Update, LateUpdate
    // Since the lists were last brought up to date: components attached (in that order), whether
    // any object or component went, whether something moved; objects with a serial above
    // orderSerial_ are new since then.
    std::vector<Ref<Behaviour>> orderAdded_;
    bool orderShrank_ = false;
    bool orderNeedsRebuild_ = true;
    uint64_t orderSerial_ = 0;
    uint64_t serialCounter_ = 0;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Input> input_;
    Preferences prefs_;
    DataFolder data_;
    Resources resources_;
    std::mt19937 rng_;
    std::vector<std::pair<Phase, std::function<void()>>> phaseHooks_;
    Engine* previous_ = nullptr;
    int loading_ = 0;
    friend class Loader;
    friend class GameObject;
};

// Registers the host's own component types (bodies, colliders, sprites, UI...). Idempotent.
void RegisterEngineTypes();

// Shorthands for game code.
inline Engine& E() { return Engine::Get(); }

}  // namespace engine
