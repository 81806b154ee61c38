// Lifecycle: creation hooks before enables and starts, late creation of inactive objects, template
// copies, destruction timing, survival across loads, handles, and faults inside hooks.
#include <stdexcept>

#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;

// Writes every hook it gets into the trace as "label.Hook".
class LifeProbe : public engine::Behaviour {
public:
    // The strings given here are the keys that scene text uses to set the members, so Probe()
    // below has to spell them the same way.
    static void Describe(engine::TypeBuilder<LifeProbe>& b) {
        b.Field("label", &LifeProbe::label).Field("noteFixed", &LifeProbe::noteFixed);
    }
    std::string label;
    bool noteFixed = false;  // physics steps are noted only when asked, to keep traces short
    void Awake() override { Note(label + ".Awake"); }
    void OnEnable() override { Note(label + ".OnEnable"); }
    void Start() override { Note(label + ".Start"); }
    void Update() override { Note(label + ".Update"); }
    void FixedUpdate() override {
        if (noteFixed) Note(label + ".FixedUpdate");
    }
    void LateUpdate() override { Note(label + ".LateUpdate"); }
    void OnDisable() override { Note(label + ".OnDisable"); }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
};

// Makes a copy of a template in its first Update.
class LifeSpawner : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<LifeSpawner>& b) { b.Field("what", &LifeSpawner::what); }
    engine::TemplateRef what;
    // Set before the copy is made, so a spawner makes one copy however many frames run. The
    // template test runs a second frame and expects no further spawner notes in it.
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        // This note and the one after the call bracket Instantiate: whatever the copy writes
        // between them ran inside the call, not later in the frame.
        Note("spawner.before");
        engine().Instantiate(what);
        Note("spawner.after");
    }
};

// Destroys its victim in its first Update and notes what the finds say right after.
class LifeKiller : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<LifeKiller>& b) { b.Field("victim", &LifeKiller::victim); }
    engine::Ref<engine::GameObject> victim;
    // The handle doubles as the once-only guard. Destroy makes it test false at once, so in later
    // frames this returns on its first line.
    void Update() override {
        if (!victim) return;
        engine::GameObject* v = victim.get();
        Note("killer.destroy");
        engine().Destroy(v);
        Note(std::string("killer.byName=") + (engine().FindByName("Victim") ? "found" : "none"));
        // Asks for the child rather than the victim itself, which shows that the whole subtree
        // drops out of the finds together with its root.
        Note(std::string("killer.byPath=") + (engine().FindByPath("Victim/Kid") ? "found" : "none"));
        Note(std::string("killer.ref=") + (victim ? "live" : "dead"));
    }
};

// One per game: the first keeps itself across loads; a later copy removes itself at creation.
class LifeKeeper : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<LifeKeeper>& b) { b.Field("label", &LifeKeeper::label); }
    // Static, so keepers from different scenes share it. Nothing here resets it; a new keeper can
    // take over because the handle tests false once the old keeper is gone.
    static inline engine::Ref<LifeKeeper> instance;
    std::string label;
    // The first keeper finds no live instance, records itself and marks its object to survive
    // loads. A later one finds the first still live and destroys its own object. Its early return
    // matters: without it the duplicate would overwrite instance and be marked as a survivor too.
    void Awake() override {
        Note(label + ".Awake");
        if (instance && instance.get() != this) {
            engine().Destroy(gameObject());
            return;
        }
        instance = this;
        engine().DontDestroyOnLoad(gameObject());
    }
    void Start() override { Note(label + ".Start"); }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
};

// Throws from the hook named by `hook`.
class LifeThrower : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<LifeThrower>& b) { b.Field("hook", &LifeThrower::hook); }
    std::string hook;
    // Compares text, not pointers, so the hook named in the scene text selects which of the six
    // overrides throws. With an empty or unknown name none of them does. The fault test looks for
    // the word "boom" in the log line, so the two must stay in step.
    void Check(const char* h) {
        if (hook == h) throw std::runtime_error("boom");
    }
    void Awake() override { Check("Awake"); }
    void OnEnable() override { Check("OnEnable"); }
    void Start() override { Check("Start"); }
    void Update() override { Check("Update"); }
    void FixedUpdate() override { Check("FixedUpdate"); }
    void LateUpdate() override { Check("LateUpdate"); }
};

// The initialiser of a function-local static runs once per process, so every SetUp can call this
// and the types are still added a single time. The names registered here are the "type" strings
// used in the scene texts.
void RegisterTypes() {
    static bool done = [] {
        auto& r = engine::TypeRegistry::Get();
        r.Add<LifeProbe>("TestLifeProbe");
        r.Add<LifeSpawner>("TestLifeSpawner");
        r.Add<LifeKiller>("TestLifeKiller");
        r.Add<LifeKeeper>("TestLifeKeeper");
        r.Add<LifeThrower>("TestLifeThrower");
        return true;
    }();
    (void)done;
}

class LifecycleTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return enginetest::FixtureContent(); }
    void SetUp() override {
        // Comes before the base SetUp so that the component types are known before a test loads a
        // scene that names them.
        RegisterTypes();
        EngineTest::SetUp();
    }
};

// Builds the JSON of one LifeProbe to be spliced into a "components" array. Probe("b") gives
// {"type": "TestLifeProbe", "label": "b", "noteFixed": false}. The label is pasted in unescaped,
// so it must not contain quotes or backslashes.
std::string Probe(const std::string& label, bool noteFixed = false) {
    return R"({"type": "TestLifeProbe", "label": ")" + label + R"(", "noteFixed": )" + (noteFixed ? "true" : "false") +
           "}";
}

// Each hook goes round the whole scene before the next hook begins. Within a round the order is an
// object's components as listed, then its children, then the next root, hence a1, a2, b, c.
// Loading runs the first two rounds only; Start waits for a frame.
TEST_F(LifecycleTest, SceneLoadRunsAllCreationHooksThenEnablesThenStartsOnce) {
    Load(R"([
      {"name": "A", "components": [)" + Probe("a1") + "," + Probe("a2") + R"(],
       "children": [{"name": "B", "components": [)" + Probe("b") + R"(]}]},
      {"name": "C", "components": [)" + Probe("c") + R"(]}
    ])");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a1.Awake", "a2.Awake", "b.Awake", "c.Awake", "a1.OnEnable",
                                                 "a2.OnEnable", "b.OnEnable", "c.OnEnable"}));
    Trace().clear();
    // Two frames, because a Start that wrongly ran again would only show in the second.
    Frames(2);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "a1.Start", "a2.Start", "b.Start", "c.Start",                      // frame 1
                           "a1.Update", "a2.Update", "b.Update", "c.Update",                  //
                           "a1.LateUpdate", "a2.LateUpdate", "b.LateUpdate", "c.LateUpdate",  //
                           "a1.Update", "a2.Update", "b.Update", "c.Update",                  // frame 2
                           "a1.LateUpdate", "a2.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedWhenFirstActivated) {
    Load(R"([
      {"name": "Off", "active": false, "components": [)" + Probe("off") + R"(]},
      {"name": "Parent", "active": false, "children": [{"name": "Kid", "components": [)" + Probe("kid") + R"(]}]}
    ])");
    Frames(3);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty trace.
    EXPECT_TRUE(Trace().empty()) << Trace().front();

    EXPECT_EQ(E().FindByName("Off"), nullptr);  // inactive: reach it through the root list
    // The root list follows the order of the scene text and includes inactive objects: index 0 is
    // Off, index 1 is Parent.
    engine::GameObject* off = E().roots()[0];
    off->SetActive(true);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"off.Awake", "off.OnEnable"}));
    Trace().clear();
    Frames(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"off.Start", "off.Update", "off.LateUpdate"}));

    // Switching off and on again enables again, but never creates or starts twice.
    Trace().clear();
    // Both switches happen between two frames, and each runs its hook inside the call. The pair is
    // therefore noted even though no frame ever saw the object switched off.
    off->SetActive(false);
    off->SetActive(true);
    Frames(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"off.OnDisable", "off.OnEnable", "off.Update", "off.LateUpdate"}));

    // A child of an inactive parent is created with the parent's activation.
    Trace().clear();
    E().roots()[1]->SetActive(true);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"kid.Awake", "kid.OnEnable"}));
}

// Awake depends on the object being active, not on the component being enabled, so the two idle
// frames leave just p.Awake. Enabling runs OnEnable inside SetEnabled, and Start then shares a
// frame with the first Update.
TEST_F(LifecycleTest, DisabledComponentStartsInTheFirstFrameItIsEnabled) {
    Load(R"([{"name": "A", "components": [{"type": "TestLifeProbe", "label": "p", "enabled": false}]}])");
    Frames(2);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"p.Awake"}));
    Trace().clear();
    auto* p = Obj("A")->GetComponent<LifeProbe>();
    p->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate", "p.Update",
                                                 "p.LateUpdate"}));
}

TEST_F(LifecycleTest, TemplateCopyIsCreatedInsideInstantiateAndStartsNextFrame) {
    Load(R"([{"name": "Spawner", "components": [{"type": "TestLifeSpawner", "what": "templates/LifeCopy"}]},
             {"name": "Later", "components": [)" + Probe("later") + R"(]}])");
    Trace().clear();
    Frames(1);
    // The copy's root and its child are created inside the call; it is not updated in that frame.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"later.Start", "spawner.before", "copy.Awake", "copyKid.Awake",
                                                 "copy.OnEnable", "copyKid.OnEnable", "spawner.after", "later.Update",
                                                 "later.LateUpdate"}));
    Trace().clear();
    // Starts form their own step ahead of all updates, so copy.Start precedes later.Update. Within
    // the update step the copy comes after Later, which was there before it.
    Frames(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"copy.Start", "copyKid.Start", "later.Update", "copy.Update",
                                                 "copyKid.Update", "later.LateUpdate", "copy.LateUpdate",
                                                 "copyKid.LateUpdate"}));
    ASSERT_NE(E().FindByPath("LifeCopy/Kid"), nullptr);
}

// Killer is listed first, so its Update destroys Victim before Victim's own turn comes; only then
// does a missing victim.Update prove anything. Inside Killer the LifeKiller component precedes the
// probe, which puts killer.Update after the notes on the finds.
TEST_F(LifecycleTest, DestroyedObjectGetsOnlyDisableAndDestroyAndGoesAtEndOfFrame) {
    Load(R"([
      {"name": "Killer", "components": [{"type": "TestLifeKiller", "victim": "Victim"}, )" + Probe("killer") + R"(]},
      {"name": "Victim", "components": [)" + Probe("victim") + R"(],
       "children": [{"name": "Kid", "components": [)" + Probe("kid") + R"(]}]},
      {"name": "Last", "components": [)" + Probe("last") + R"(]}
    ])");
    engine::GameObject* victim = Obj("Victim");
    // Handles are taken before the frame, one on the destroyed object and one on a component of
    // its child, so both levels can be checked afterwards. The raw pointer serves only to build
    // the first.
    engine::Ref<engine::GameObject> victimRef(victim);
    engine::Ref<LifeProbe> kidProbe(Obj("Victim/Kid")->GetComponent<LifeProbe>());
    Trace().clear();
    Frames(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "killer.Start", "victim.Start", "kid.Start", "last.Start",
                           "killer.destroy", "victim.OnDisable", "kid.OnDisable",  // at once, inside Destroy
                           "killer.byName=none", "killer.byPath=none", "killer.ref=dead",
                           "killer.Update", "last.Update",  // the victims get no Update...
                           "killer.LateUpdate", "last.LateUpdate",  // ...and no LateUpdate
                           "victim.OnDestroy", "kid.OnDestroy"}));   // removed at the end of the frame
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(kidProbe);
    ASSERT_EQ(E().roots().size(), 2u);
    EXPECT_EQ(E().roots()[0]->name, "Killer");
    EXPECT_EQ(E().roots()[1]->name, "Last");
}

TEST_F(LifecycleTest, SurvivorKeepsAcrossLoadsAndItsDuplicateIsGoneBeforeTheNextFrame) {
    const std::string withKeeper = R"([
      {"name": "Keeper", "tag": "Keeper", "components": [{"type": "TestLifeKeeper", "label": "%"}],
       "children": [{"name": "Part"}]},
      {"name": "Scenery"}
    ])";
    // Works on a copy of the text and swaps its first % for the label, so the template should hold
    // exactly one. With none, find returns npos and replace throws.
    auto scene = [&](const std::string& label) {
        std::string s = withKeeper;
        s.replace(s.find('%'), 1, label);
        return s;
    };
    Load(scene("first"), "One");
    engine::Ref<engine::GameObject> keeper(Obj("Keeper"));
    engine::Ref<engine::GameObject> part(Obj("Keeper/Part"));
    engine::Ref<engine::GameObject> scenery(Obj("Scenery"));
    // Lets the first keeper have its Start now, so that a Start noted at the end of the test would
    // be a second one.
    Frames(1);

    Trace().clear();
    Load(scene("second"), "Two");
    // Straight after the load: the duplicate has created and removed itself; it never starts.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"second.Awake", "second.OnDestroy"}));
    EXPECT_TRUE(keeper);
    // Only the keeper's own object was passed to DontDestroyOnLoad; its child survives along with
    // it.
    EXPECT_TRUE(part);
    EXPECT_FALSE(scenery);
    EXPECT_EQ(E().SceneName(), "Two");
    ASSERT_EQ(E().FindAllWithTag("Keeper").size(), 1u);
    EXPECT_EQ(E().FindWithTag("Keeper"), keeper.get());
    std::vector<std::string> roots;
    for (auto* r : E().roots()) roots.push_back(r->name);
    EXPECT_EQ(roots, (std::vector<std::string>{"Keeper", "Scenery"}));
    EXPECT_NE(E().roots()[1], scenery.get());

    Trace().clear();
    Frames(1);
    EXPECT_TRUE(Trace().empty()) << Trace().front();  // the survivor does not start again
}

TEST_F(LifecycleTest, HandlesTestFalseAfterDestroyAndAfterTheirSceneUnloads) {
    Load(R"([{"name": "A", "components": [)" + Probe("a") + R"(]}, {"name": "B", "components": [)" + Probe("b") +
         R"(]}])");
    engine::Ref<engine::GameObject> a(Obj("A")), b(Obj("B"));
    engine::Ref<LifeProbe> aProbe(Obj("A")->GetComponent<LifeProbe>());
    // A handle typed to the base class, made from a derived pointer, has to go dead in the same
    // way as an exact one.
    engine::Ref<engine::Behaviour> bProbe(Obj("B")->GetComponent<LifeProbe>());
    ASSERT_TRUE(a && b && aProbe && bProbe);

    E().Destroy(a.get());
    EXPECT_FALSE(a);  // at once, not only at the end of the frame
    EXPECT_FALSE(aProbe);
    EXPECT_TRUE(b);
    Frames(1);

    Load(R"([{"name": "B"}])", "Other");
    EXPECT_FALSE(b);
    EXPECT_FALSE(bProbe);
    EXPECT_TRUE(E().FindByPath("B"));  // the new scene's B is another object
    // A namesake in the next scene must not share the old object's handle, or an old reference
    // could come alive again on the wrong object.
    EXPECT_NE(E().FindByPath("B")->handle(), b.handle());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObject) {
    Load(R"([{"name": "A", "components": [)" + Probe("gone") + "," + Probe("stays") + R"(]}])");
    Frames(1);
    Trace().clear();
    auto probes = Obj("A")->GetComponents<LifeProbe>();
    ASSERT_EQ(probes.size(), 2u);
    // The handle is made before the destruction. Once the frame has run, probes[0] points to a
    // removed component, so the final count fetches a new list instead of reusing this one.
    engine::Ref<LifeProbe> gone(probes[0]);
    E().Destroy(probes[0]);
    EXPECT_FALSE(gone);
    Frames(1);
    // The OnDisable entry was written inside Destroy, before the frame began. OnDestroy comes
    // last, after the other probe's LateUpdate.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"gone.OnDisable", "stays.Update", "stays.LateUpdate",
                                                 "gone.OnDestroy"}));
    EXPECT_EQ(Obj("A")->GetComponents<LifeProbe>().size(), 1u);
}

TEST_F(LifecycleTest, FaultInAHookIsLoggedAsOneLineAndTheFrameGoesOn) {
    for (std::string hook : {"Awake", "OnEnable", "Start", "Update", "FixedUpdate", "LateUpdate"}) {
        SCOPED_TRACE(hook);
        Trace().clear();
        // Created anew in each pass and before Load, because the Awake and OnEnable faults are
        // already raised while the scene loads.
        engine::LogCapture log;
        // The thrower is listed ahead of both probes, so its fault comes before their turn in the
        // same round of hooks. The probes are built with noteFixed on because FixedUpdate is among
        // the hooks checked below.
        Load(R"([{"name": "Thrower", "components": [{"type": "TestLifeThrower", "hook": ")" + hook + R"("}, )" +
             Probe("same", true) + R"(]}, {"name": "Next", "components": [)" + Probe("next", true) + R"(]}])");
        E().Frame(0.02f);  // exactly one physics step
        // An assertion rather than an expectation, since the next line indexes the first entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0];
        EXPECT_NE(line.find(hook), std::string::npos) << line;
        EXPECT_NE(line.find("Thrower"), std::string::npos) << line;
        EXPECT_NE(line.find("boom"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        // The same object's other component and the next object got their hooks of that frame.
        for (const char* h : {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}) {
            EXPECT_TRUE(enginetest::Contains(Trace(), std::string("same.") + h)) << h;
            EXPECT_TRUE(enginetest::Contains(Trace(), std::string("next.") + h)) << h;
        }
    }
}

}  // namespace
