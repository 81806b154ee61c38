// Timed sequences and delayed calls: a sequence runs at once up to its first wait, waits in scaled
// seconds and ends with its object's deactivation; a delayed call by name keeps running while its
// object is inactive and ends with its destruction.
#include <stdexcept>

#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;

// Runs a probe component through the engine's frame loop and compares the notes it leaves in a
// shared trace. Each note carries the probe's label and the frame count, so a string such as
// p.after@6 fixes both the event and its frame. SetUp loads two probes, p under Holder and q at
// the root, then runs one frame and clears the trace, so a test starts at frame 1, time 0.1.
// Table-driven tests call SetUp again for each case to get a fresh scene.
class SeqProbe : public engine::Behaviour {
public:
    // The scene's JSON sets the field by this name, and Invoke finds operations by theirs. wait is
    // not listed, so it keeps its default.
    static void Describe(engine::TypeBuilder<SeqProbe>& b) {
        b.Field("label", &SeqProbe::label).Op("Ping", &SeqProbe::Ping).Op("Fail", &SeqProbe::Fail);
    }
    std::string label;
    // Not a multiple of the 0.1 frame step: a wait ends between two frames, where rounding in the
    // summed time cannot move it to another.
    float wait = 0.42f;

    void Ping() { Note(label + ".Ping@" + std::to_string(engine().time().frameCount)); }
    void Fail() { throw std::runtime_error("bad ping"); }
    engine::Sequence Blink() {
        Note(label + ".begin@" + std::to_string(engine().time().frameCount));
        co_await engine::Wait(wait);
        Note(label + ".after@" + std::to_string(engine().time().frameCount));
        co_await engine::Wait(wait);
        Note(label + ".end@" + std::to_string(engine().time().frameCount));
    }
    engine::Sequence Broken() {
        // The wait comes first so that the throw happens when a later frame resumes the sequence,
        // not inside StartSequence.
        co_await engine::Wait(0.1f);
        throw std::runtime_error("sequence fault");
    }
    void Update() override { Note(label + ".Update@" + std::to_string(engine().time().frameCount)); }
    void LateUpdate() override { Note(label + ".LateUpdate@" + std::to_string(engine().time().frameCount)); }
};

void RegisterTypes() {
    // A static local's initialiser runs once per process, so the type is added once however often
    // SetUp is called.
    static bool done = [] {
        engine::TypeRegistry::Get().Add<SeqProbe>("TestSeqProbe");
        return true;
    }();
    (void)done;
}

class SequenceTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        RegisterTypes();
        EngineTest::SetUp();
        Load(R"([{"name": "Holder", "children": [
                   {"name": "P", "components": [{"type": "TestSeqProbe", "label": "p"}]}]},
                 {"name": "Q", "components": [{"type": "TestSeqProbe", "label": "q"}]}])");
        p = E().FindByPath("Holder/P")->GetComponent<SeqProbe>();
        Frames(1, kDt);
        Trace().clear();
    }
    // The probe's own notes other than its per-frame hooks.
    std::vector<std::string> Events(const std::string& label = "p") {
        std::vector<std::string> out;
        // The filter on "Update@" also drops the LateUpdate notes, since their text contains it.
        for (auto& l : enginetest::TraceOf(label + "."))
            if (l.find("Update@") == std::string::npos) out.push_back(l);
        return out;
    }
    SeqProbe* p = nullptr;
    static constexpr float kDt = 0.1f;
};

TEST_F(SequenceTest, RunsAtOnceThenResumesAfterScaledWaitsBetweenUpdateAndLateUpdate) {
    // Frame 1 is over (time 0.1); the first wait ends at 0.52, in frame 6; the second at 1.02, in frame 11.
    p->StartSequence(p->Blink());
    EXPECT_EQ(Events(), (std::vector<std::string>{"p.begin@1"}));
    // The second wait counts from the frame that resumed the sequence, 0.6 + 0.42 = 1.02, not from
    // the first deadline, which would give 0.94 and frame 10.
    Frames(12, kDt);
    EXPECT_EQ(Events(), (std::vector<std::string>{"p.begin@1", "p.after@6", "p.end@11"}));
    // Resumed after the frame's Update and before its LateUpdate.
    int after = enginetest::IndexOf(Trace(), "p.after@6");
    // Q's probe is the last to update and P's the first to late-update, so these two neighbours
    // pin the resume between the phases.
    EXPECT_EQ(Trace()[after - 1], "q.Update@6");
    EXPECT_EQ(Trace()[after + 1], "p.LateUpdate@6");
}

TEST_F(SequenceTest, WaitsFollowTheTimeScale) {
    struct Case {
        float scale;
        std::vector<std::string> want;
    };
    // At half speed a frame adds 0.05: frame 9 is at 0.5 and frame 10 at 0.55, the first past
    // 0.52. The paused case must stay last, because the check after the loop carries on from its
    // state.
    const Case cases[] = {
        {0.5f, {"p.begin@1", "p.after@10"}},  // half speed: twice the frames
        {0.0f, {"p.begin@1"}},                // paused: never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        SetUp();
        E().time().timeScale = c.scale;
        p->StartSequence(p->Blink());
        Frames(12, kDt);
        EXPECT_EQ(Events(), c.want);
    }
    // Resuming the clock lets the paused wait end.
    E().time().timeScale = 1;
    // The paused run ended at frame 13 with the time still 0.1, so frame 18 is the first to reach
    // 0.6.
    Frames(5, kDt);
    EXPECT_EQ(Events(), (std::vector<std::string>{"p.begin@1", "p.after@18"}));
}

TEST_F(SequenceTest, DeactivationOrDestructionEndsSequences) {
    struct Case {
        const char* what;
        std::function<void()> stop;
    };
    // The lambdas look objects up when called, and read p through this, because SetUp replaces the
    // scene after the table is built.
    const Case cases[] = {
        {"own object off and on", [this] {
             E().FindByPath("Holder/P")->SetActive(false);
             E().FindByPath("Holder/P")->SetActive(true);
         }},
        {"parent off and on", [this] {
             engine::GameObject* holder = E().FindByPath("Holder");
             holder->SetActive(false);
             holder->SetActive(true);
         }},
        {"stopped by the component", [this] { p->StopAllSequences(); }},
        {"object destroyed", [this] { E().Destroy(E().FindByPath("Holder/P")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        p->StartSequence(p->Blink());
        // Stops at frame 3, time 0.3, while the first wait is still pending; the 15 frames after
        // it would cover both waits.
        Frames(2, kDt);
        c.stop();
        Frames(15, kDt);
        EXPECT_EQ(Events(), (std::vector<std::string>{"p.begin@1"}));
    }
    // Another component's sequence is untouched by all this.
    SetUp();
    auto* q = E().FindByPath("Q")->GetComponent<SeqProbe>();
    q->StartSequence(q->Blink());
    E().FindByPath("Holder")->SetActive(false);
    Frames(6, kDt);
    EXPECT_EQ(Events("q"), (std::vector<std::string>{"q.begin@1", "q.after@6"}));
}

TEST_F(SequenceTest, SequenceOnAnInactiveObjectDoesNotRun) {
    E().FindByPath("Holder")->SetActive(false);
    // Not even the begin note appears, so the part before the first wait is skipped too.
    p->StartSequence(p->Blink());
    Frames(10, kDt);
    EXPECT_TRUE(Events().empty());
}

TEST_F(SequenceTest, DelayedCallsKeepRunningOnInactiveObjectsAndEndWithDestruction) {
    auto* q = E().FindByPath("Q")->GetComponent<SeqProbe>();
    p->Invoke("Ping", 0.25f);  // due at 0.35: frame 4
    q->Invoke("Ping", 0.25f);
    engine::GameObject* holder = E().FindByPath("Holder");
    holder->SetActive(false);
    E().Destroy(q->gameObject());
    Frames(8, kDt);
    EXPECT_EQ(Events("p"), (std::vector<std::string>{"p.Ping@4"}));
    EXPECT_EQ(Events("q"), (std::vector<std::string>{}));

    // Paused time holds delayed calls back too.
    holder->SetActive(true);
    Trace().clear();
    // Eight frames have passed since frame 1, so it is frame 9, time 0.9, and the call is due at
    // 0.95. Five paused frames lead to frame 14; frame 15 brings the time to 1.0.
    p->Invoke("Ping", 0.05f);
    E().time().timeScale = 0;
    Frames(5, kDt);
    EXPECT_TRUE(Events().empty());
    E().time().timeScale = 1;
    Frames(1, kDt);
    EXPECT_EQ(Events(), (std::vector<std::string>{"p.Ping@15"}));
}

TEST_F(SequenceTest, FaultsInSequencesAndDelayedCallsAreLoggedAndPlayGoesOn) {
    engine::LogCapture log;
    p->StartSequence(p->Broken());
    p->Invoke("Fail", 0.1f);
    p->Invoke("NoSuchOp", 0.1f);
    p->Invoke("Ping", 0.1f);
    Frames(3, kDt);
    // The unknown name is reported in its turn, after Fail's fault, so it is looked up when the
    // call falls due and not by Invoke. The sequence's fault comes last although it was started
    // first.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_NE(log.Lines()[0].find("bad ping"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(log.Lines()[1], "No operation TestSeqProbe.NoSuchOp to call");
    EXPECT_NE(log.Lines()[2].find("sequence fault"), std::string::npos) << log.Lines()[2];
    EXPECT_EQ(Events(), (std::vector<std::string>{"p.Ping@2"}));
    EXPECT_TRUE(enginetest::Contains(Trace(), "p.LateUpdate@3"));
}

}  // namespace
