// The update lists follow objects and components that come and go inside hooks (under the scene's
// roots and under parents at every depth, with the odd move between them) and call them in the
// scene's order, every pass, as a list made afresh from the tree would.
#include <algorithm>
#include <random>

#include "engine/core/Time.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;

std::mt19937& Dice() {
    static std::mt19937 rng;
    return rng;
}
int Roll(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(Dice());
}

int& NextLabel() {
    static int n = 0;
    return n;
}

class Labelled : public engine::Behaviour {
public:
    int label = ++NextLabel();
};
class FixedOnly : public Labelled {
public:
    void FixedUpdate() override { Note("fixed " + std::to_string(label)); }
};
class UpdateOnly : public Labelled {
public:
    // Now and then makes a child of its own object from inside the pass.
    void Update() override;
};
class FixedAndUpdate : public Labelled {
public:
    void FixedUpdate() override { Note("fixed " + std::to_string(label)); }
    void Update() override { Note("update " + std::to_string(label)); }
};

void AddSome(engine::GameObject* o) {
    switch (Roll(3)) {
        case 0:
            o->AddComponent<FixedOnly>();
            break;
        case 1:
            o->AddComponent<UpdateOnly>();
            break;
        default:
            o->AddComponent<FixedAndUpdate>();
            break;
    }
}

// A small subtree of one to three objects with a few components each.
engine::GameObject* MakeSubtree(engine::Engine& e, engine::GameObject* parent, int depth = 0) {
    engine::GameObject* o = e.CreateObject("made", parent);
    for (int i = Roll(3); i >= 0; --i) AddSome(o);
    if (depth < 2)
        for (int i = Roll(3) - 1; i > 0; --i) MakeSubtree(e, o, depth + 1);
    return o;
}

void UpdateOnly::Update() {
    Note("update " + std::to_string(label));
    if (Roll(300) == 0) MakeSubtree(engine(), gameObject());
}

// Writes down, as its fixed step starts the frame, the order a list made from the tree gives;
// at the end of each frame changes the tree at random.
class Churner : public engine::Behaviour {
public:
    static std::vector<std::string>& Expected() {
        static std::vector<std::string> v;
        return v;
    }
    void FixedUpdate() override {
        std::vector<std::string> fixed, update;
        engine().ForEachObject([&](engine::GameObject* o) {
            for (auto& c : o->components()) {
                auto* l = dynamic_cast<Labelled*>(c.get());
                if (!l || !l->alive() || !l->isActiveAndEnabled()) continue;
                const std::string n = std::to_string(l->label);
                if (!dynamic_cast<UpdateOnly*>(l)) fixed.push_back("fixed " + n);
                if (!dynamic_cast<FixedOnly*>(l)) update.push_back("update " + n);
            }
        });
        Expected() = fixed;
        Expected().insert(Expected().end(), update.begin(), update.end());
    }
    void LateUpdate() override {
        for (int changes = Roll(4); changes > 0; --changes) {
            std::vector<engine::GameObject*> live;
            engine().ForEachObject([&](engine::GameObject* o) {
                if (o != gameObject()) live.push_back(o);
            });
            engine::GameObject* some = live.empty() ? nullptr : live[Roll(static_cast<int>(live.size()))];
            const int what = live.size() > 60 ? 6 : Roll(20);  // a scene that stays small
            if (what < 6 || !some) {
                const int where = Roll(4);
                engine::GameObject* made = MakeSubtree(engine(), where == 0 ? nullptr : some);
                // Made as a root, then put under its parent (or under the new object just made).
                if (where == 1)
                    made->SetParent(live.empty() ? nullptr : live[Roll(static_cast<int>(live.size()))]);
                if (where == 2) MakeSubtree(engine(), nullptr)->SetParent(made);
            } else if (what < 10) {
                engine().Destroy(some);
            } else if (what < 13) {
                AddSome(some);
            } else if (what < 16) {
                if (!some->components().empty())
                    engine().Destroy(
                        some->components()[Roll(static_cast<int>(some->components().size()))].get());
            } else if (what < 18) {
                some->SetActive(!some->activeSelf());
            } else if (what == 18) {
                engine::GameObject* other = live[Roll(static_cast<int>(live.size()))];
                some->SetParent(Roll(3) == 0 ? nullptr : other);  // a move: the lists start again
            } else {
                for (auto& c : some->components())
                    if (Roll(2) == 0) c->SetEnabled(!c->enabled());
            }
        }
    }
};

class UpdateOrderChurnTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        static bool registered = [] {
            auto& r = engine::TypeRegistry::Get();
            r.Add<FixedOnly>("TestChurnFixedOnly");
            r.Add<UpdateOnly>("TestChurnUpdateOnly");
            r.Add<FixedAndUpdate>("TestChurnFixedAndUpdate");
            r.Add<Churner>("TestChurnChurner");
            return true;
        }();
        (void)registered;
        EngineTest::SetUp();
    }
};

TEST_F(UpdateOrderChurnTest, ObjectsMadeAndRemovedInHooksAreCalledInSceneOrder) {
    Dice().seed(26);
    Load(R"([{"name": "Churn", "components": [{"type": "TestChurnChurner"}]}])");
    for (int i = 0; i < 6; ++i) MakeSubtree(E(), nullptr);
    size_t longest = 0;
    for (int f = 0; f < 400; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f + 1);
        Trace().clear();
        E().Frame(engine::Time::kFixedStep);
        ASSERT_EQ(Trace(), Churner::Expected());
        longest = std::max(longest, Trace().size());
    }
    EXPECT_GT(longest, 20u) << "the scene should have grown enough to test anything";
}

}  // namespace
