// The frame order: input, starts, fixed steps with their contacts, touch events, Update, delayed
// calls then sequences, LateUpdate, and the end of the frame (destructions, scene load, preferences);
// and how scaled time turns into physics steps.
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;

// Notes every step of the frame it takes part in.
class OrderProbe : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<OrderProbe>& b) {
        b.Field("label", &OrderProbe::label)
            .Field("victim", &OrderProbe::victim)
            .Field("nextScene", &OrderProbe::nextScene)
            .Op("Ping", &OrderProbe::Ping);
    }
    std::string label;
    engine::Ref<engine::GameObject> victim;
    std::string nextScene;

    void Ping() { Note(label + ".delayed"); }
    engine::Sequence Run() {
        co_await engine::Wait(0.01f);
        Note(label + ".sequence");
    }
    void Awake() override {
        if (label != "main") {
            Note(label + ".Awake prefsOnDisk=" + (std::filesystem::exists(engine().prefs().File()) ? "yes" : "no"));
            return;
        }
        engine().input().SubscribeButtonDown(this, [this](const std::string& name) { Note(label + ".button " + name); });
        StartSequence(Run());
        Invoke("Ping", 0);
    }
    void Start() override {
        Note(label + ".Start space=" + (engine().input().GetKeyDown(engine::Key::Space) ? "down" : "up"));
    }
    void FixedUpdate() override {
        Note(label + ".FixedUpdate dt=" + std::to_string(engine().time().deltaTime).substr(0, 5));
    }
    void OnTriggerEnter2D(engine::Collider2D* other) override {
        Note(label + ".TriggerEnter " + other->gameObject()->name);
    }
    void Update() override {
        if (label != "main") return;
        Note(label + ".Update dt=" + std::to_string(engine().time().deltaTime).substr(0, 5));
        if (victim) engine().Destroy(victim.get());
        if (!nextScene.empty()) {
            engine().prefs().SetInt("seen", 1);
            engine().LoadScene(nextScene);
        }
    }
    void LateUpdate() override {
        if (label == "main") Note(label + ".LateUpdate");
    }
    void OnDestroy() override { Note(label + ".OnDestroy"); }
};

// Counts physics steps and remembers the frame time it read inside them.
class StepCounter : public engine::Behaviour {
public:
    int steps = 0;
    float fixedDt = 0;
    void FixedUpdate() override {
        ++steps;
        fixedDt = engine().time().deltaTime;
    }
};

// Hooks a class gets from a base class of the game's, or has alone.
class WalkerBase : public engine::Behaviour {
public:
    void FixedUpdate() override { Note(label() + ".FixedUpdate"); }
    void Update() override { Note(label() + ".Update"); }
    virtual std::string label() const { return "base"; }
};
class Walker : public WalkerBase {
public:
    std::string label() const override { return "walker"; }
};
class LateOnly : public engine::Behaviour {
public:
    void LateUpdate() override { Note("late.LateUpdate"); }
};
class Quiet : public engine::Behaviour {};

// Notes its Update and LateUpdate under its label.
class Noter : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Noter>& b) { b.Field("label", &Noter::label); }
    std::string label;
    void Update() override { Note(label + ".Update"); }
    void LateUpdate() override { Note(label + ".LateUpdate"); }
};

// First in the scene; each frame's Update changes the tree under the objects after it.
class Director : public engine::Behaviour {
public:
    int frame = 0;
    engine::GameObject* p = nullptr;
    engine::GameObject* q = nullptr;
    void Start() override {
        p = engine().FindByName("P");
        q = engine().FindByName("Q");
    }
    void Update() override {
        switch (++frame) {
            case 1: p->SetParent(q); break;         // P now comes after Q
            case 2: q->SetActive(false); break;     // Q and P below it sit out at once
            case 3: q->SetActive(true); break;      // and are back in the same pass
            case 4: p->GetComponent<Noter>()->SetEnabled(false); break;
            case 5: {
                p->SetParent(nullptr);              // P last among the roots, after R
                auto* r = engine().CreateObject("R");
                r->AddComponent<Noter>()->label = "r";  // starts next frame
                break;
            }
            case 6: p->GetComponent<Noter>()->SetEnabled(true); break;
            case 7: engine().Destroy(q->GetComponent<Noter>()); break;
            default: break;
        }
    }
};

void RegisterTypes() {
    static bool done = [] {
        auto& r = engine::TypeRegistry::Get();
        r.Add<OrderProbe>("TestOrderProbe");
        r.Add<StepCounter>("TestOrderStepCounter");
        r.Add<Walker>("TestOrderWalker");
        r.Add<LateOnly>("TestOrderLateOnly");
        r.Add<Quiet>("TestOrderQuiet");
        r.Add<Noter>("TestOrderNoter");
        r.Add<Director>("TestOrderDirector");
        return true;
    }();
    (void)done;
}

class FrameOrderTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return enginetest::FixtureContent(); }
    void SetUp() override {
        RegisterTypes();
        EngineTest::SetUp();
    }
};

TEST_F(FrameOrderTest, OneFrameRunsItsStepsInOrder) {
    // Main probes everything; Ball sits inside Zone so the first step reports a trigger entry.
    Load(R"([
      {"name": "Main", "components": [{"type": "TestOrderProbe", "label": "main", "victim": "Victim",
                                       "nextScene": "OrderNext"}]},
      {"name": "Controls", "components": [{"type": "TouchControls"}]},
      {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true}]},
      {"name": "Ball", "components": [{"type": "Rigidbody2D", "gravityScale": 0},
                                      {"type": "CircleCollider2D", "radius": 0.25},
                                      {"type": "TestOrderProbe", "label": "ball"}]},
      {"name": "Victim", "components": [{"type": "TestOrderProbe", "label": "victim"}]}
    ])");
    Trace().clear();
    E().input().QueueKey(engine::Key::Space, true);
    E().input().QueueScreenButton("JumpButton");
    E().Frame(0.05f);  // two physics steps, 0.01 s left over

    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "main.Start space=down",  // 1. input sampled, 2. starts
                           "ball.Start space=down",
                           "victim.Start space=down",
                           "main.FixedUpdate dt=0.020",  // 3. fixed steps, each followed by its contacts
                           "ball.FixedUpdate dt=0.020",
                           "victim.FixedUpdate dt=0.020",
                           "ball.TriggerEnter Zone",
                           "main.FixedUpdate dt=0.020",
                           "ball.FixedUpdate dt=0.020",
                           "victim.FixedUpdate dt=0.020",
                           "main.button JumpButton",  // 4. touch-control events
                           "main.Update dt=0.050",    // 5. Update
                           "main.delayed",            // 6. delayed calls, then sequences
                           "main.sequence",
                           "main.LateUpdate",         // 7. LateUpdate
                           "victim.OnDestroy",        // 8. destructions, then the scene load...
                           "main.OnDestroy",
                           "ball.OnDestroy",
                           "next.Awake prefsOnDisk=no",  // ...and the preferences after it
                       }));
    EXPECT_EQ(E().SceneName(), "OrderNext");
    E().data().Flush();  // the save was handed to the writer at the end of the frame
    EXPECT_TRUE(std::filesystem::exists(E().prefs().File()));
    EXPECT_FALSE(E().prefs().Dirty());
}

struct StepCase {
    float dt;
    int frames;
    float timeScale;
    int steps;
};

TEST_F(FrameOrderTest, ScaledTimeDecidesHowManyPhysicsStepsRun) {
    const StepCase cases[] = {
        {1.f / 60, 60, 1, 50},    // one second of frames: fifty steps of 0.02 s
        {0.05f, 4, 1, 10},        // steps carry their remainder over
        {0.01f, 3, 1, 1},         // short frames accumulate into a step
        {1.f / 60, 60, 0.5f, 25},  // half speed: half the steps
        {1.f / 60, 60, 0, 0},     // paused: no step at all
        {1.0f, 1, 1, 16},         // a long frame counts as 1/3 s
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " x" << c.frames << " scale " << c.timeScale);
        NewEngine();
        Load(R"([{"name": "Counter", "components": [{"type": "TestOrderStepCounter"}]}])");
        auto* counter = Obj("Counter")->GetComponent<StepCounter>();
        E().time().timeScale = c.timeScale;
        Frames(c.frames, c.dt);
        EXPECT_EQ(counter->steps, c.steps);
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(counter->fixedDt, 0.02f);
        }
        float frame = std::min(c.dt, 1.f / 3.f);
        EXPECT_NEAR(E().time().time, frame * c.frames * c.timeScale, 1e-4);
        EXPECT_NEAR(E().time().unscaledTime, frame * c.frames, 1e-4);
        EXPECT_NEAR(E().time().deltaTime, frame * c.timeScale, 1e-6);  // outside a step: the frame's time
    }
}

TEST_F(FrameOrderTest, InheritedHooksRunAndEachHookReachesWhoHasIt) {
    Load(R"([{"name": "A", "components": [{"type": "TestOrderQuiet"}, {"type": "TestOrderLateOnly"},
                                          {"type": "TestOrderWalker"}, {"type": "TestOrderQuiet"}]},
             {"name": "B", "components": [{"type": "TestOrderWalker"}]}])");
    Trace().clear();
    E().Frame(0.02f);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"walker.FixedUpdate", "walker.FixedUpdate", "walker.Update",
                                                 "walker.Update", "late.LateUpdate"}));
    // A component added by code takes part from the next frame on; a disabled one drops out.
    Trace().clear();
    Obj("B")->AddComponent<LateOnly>();
    Obj("A")->GetComponent<Walker>()->SetEnabled(false);
    Frames(2, 0.02f);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"walker.FixedUpdate", "walker.Update", "late.LateUpdate",
                                                 "late.LateUpdate",  //
                                                 "walker.FixedUpdate", "walker.Update", "late.LateUpdate",
                                                 "late.LateUpdate"}));
}

TEST_F(FrameOrderTest, TreeChangesInsideAHookReachTheRestOfTheFrame) {
    // A pass keeps the order it began with; the next pass of the same frame sees the new tree.
    Load(R"([{"name": "D", "components": [{"type": "TestOrderDirector"}]},
             {"name": "P", "components": [{"type": "TestOrderNoter", "label": "p"}]},
             {"name": "Q", "components": [{"type": "TestOrderNoter", "label": "q"}]}])");
    const std::vector<std::vector<std::string>> frames = {
        {"p.Update", "q.Update", "q.LateUpdate", "p.LateUpdate"},  // moved under Q between the passes
        {},                                                         // switched off before its turn
        {"q.Update", "p.Update", "q.LateUpdate", "p.LateUpdate"},  // switched on before its turn
        {"q.Update", "q.LateUpdate"},                               // P's component disabled
        {"q.Update", "q.LateUpdate"},                               // P the last root, then R made
        {"q.Update", "p.Update", "r.Update", "q.LateUpdate", "p.LateUpdate", "r.LateUpdate"},
        {"p.Update", "r.Update", "p.LateUpdate", "r.LateUpdate"},  // Q's component destroyed before its turn
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f + 1);
        Trace().clear();
        E().Frame(0.01f);
        EXPECT_EQ(Trace(), frames[f]);
    }
}

TEST_F(FrameOrderTest, PausedTimeFreezesBodies) {
    Load(R"([{"name": "Crate", "position": [0, 5, 0],
              "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}]}])");
    Frames(10);
    float y = Obj("Crate")->transform().position().y;
    EXPECT_LT(y, 5.f);
    E().time().timeScale = 0;
    Frames(30);
    EXPECT_EQ(Obj("Crate")->transform().position().y, y);
    E().time().timeScale = 1;
    Frames(5);
    EXPECT_LT(Obj("Crate")->transform().position().y, y);
}

}  // namespace
