// Content loading: scene-set fields of every kind, references resolved once the whole tree exists,
// template copies, and errors that name the file and the entry.
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;

// The object that references and event lists point at in these tests. Its label goes into every
// note, so a trace line shows which instance was reached and not merely that some instance was.
class LoadTarget : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<LoadTarget>& b) {
        // "Poke" takes nothing and "Push" takes a number, and content picks between such
        // operations by name and by whether the entry has an "argument". Poke with an argument is
        // therefore reported as an unknown operation taking a number.
        b.Field("label", &LoadTarget::label).Op("Poke", &LoadTarget::Poke).Op("Push", &LoadTarget::Push);
    }
    std::string label;
    void Poke() { Note(label + ".Poke"); }
    // std::to_string prints a float with six decimals, so 2.5 is noted as "2.500000". Expected
    // traces build their text with the same call.
    void Push(float by) { Note(label + ".Push " + std::to_string(by)); }
};

// One field of each kind content may set; its creation hook notes what it sees.
class LoadThing : public engine::Behaviour {
public:
    // The strings given here are the keys content must use. A key that is not described, such as
    // "sped", is a load error, so a new member needs an entry here before a scene can set it.
    static void Describe(engine::TypeBuilder<LoadThing>& b) {
        b.Field("speed", &LoadThing::speed)
            .Field("count", &LoadThing::count)
            .Field("armed", &LoadThing::armed)
            .Field("title", &LoadThing::title)
            .Field("offset", &LoadThing::offset)
            .Field("spot", &LoadThing::spot)
            .Field("tint", &LoadThing::tint)
            .Field("effect", &LoadThing::effect)
            .Field("look", &LoadThing::look)
            .Field("hits", &LoadThing::hits)
            .Field("onReset", &LoadThing::onReset)
            .Field("partner", &LoadThing::partner)
            .Field("partnerTarget", &LoadThing::partnerTarget)
            .Field("waypoints", &LoadThing::waypoints)
            .Field("extras", &LoadThing::extras)
            .Field("scores", &LoadThing::scores);
    }
    // The defaults differ from the values the first test loads (0 against 2.5, 0 against 7, false
    // against true), so a field the loader skipped would show up there.
    float speed = 0;
    int count = 0;
    bool armed = false;
    std::string title;
    engine::Vec2 offset;
    engine::Vec3 spot;
    engine::Color tint;
    engine::TemplateRef effect;
    engine::SpriteRef look;
    engine::LayerMask hits;
    engine::EventList onReset;
    // Content writes a reference as an object path such as "Later/Kid". Left unset it tests false,
    // which Awake prints as "none".
    engine::Ref<engine::GameObject> partner;
    // The path names an object, and the reference then takes the LoadTarget on it. An object
    // without that component fails the load, even though the path itself is good.
    engine::Ref<LoadTarget> partnerTarget;
    std::vector<engine::Vec2> waypoints;
    std::vector<engine::Ref<engine::GameObject>> extras;
    std::map<std::string, int> scores;

    // The note is a snapshot of what has been set by the time the hook runs: a reference resolved
    // too late would read "none", and a position applied too late would read 0,0. Both references
    // are tested before use because the component is also added from code with nothing set.
    void Awake() override {
        auto pos = transform().position();
        // The int casts drop any fraction, so the positions used in these tests are whole numbers.
        Note(gameObject()->name + ".Awake partner=" + (partner ? partner->Path() : "none") +
             " target=" + (partnerTarget ? partnerTarget->label : "none") + " at " + std::to_string(int(pos.x)) +
             "," + std::to_string(int(pos.y)));
    }
};

void RegisterTypes() {
    // The static is initialised once per process, so the types are added on the first call and
    // later calls from SetUp do nothing.
    static bool done = [] {
        auto& r = engine::TypeRegistry::Get();
        r.Add<LoadTarget>("TestLoadTarget");
        r.Add<LoadThing>("TestLoadThing");
        return true;
    }();
    (void)done;
}

class LoaderTest : public enginetest::EngineTest {
protected:
    std::filesystem::path ContentDir() const override { return enginetest::FixtureContent(); }
    void SetUp() override {
        // Content refers to both types by their registered names, so they must be in the registry
        // before a test body loads anything.
        RegisterTypes();
        EngineTest::SetUp();
    }
    // The message of the content error the load gives, or "" if it loads.
    std::string LoadError(const std::string& json) {
        try {
            // The second argument becomes the file name in messages, which is why the cases look
            // for "Bad.json".
            Load(json, "Bad");
        } catch (const engine::ContentError& e) {
            return e.what();
        }
        // Empty means that the load went through, so callers must check for an empty message
        // before searching it. Exceptions of other types are not caught here and fail the test.
        return "";
    }
};

TEST_F(LoaderTest, FieldsOfEveryKindAreSetBeforeTheCreationHook) {
    Load(R"([
      {"name": "Thing", "tag": "Trap", "layer": "Monster", "position": [3, 4], "rotation": 90, "scale": [2, 3],
       "components": [{"type": "TestLoadThing", "speed": 2.5, "count": 7, "armed": true, "title": "hi",
                       "offset": [1, -1], "spot": [1, 2, 3], "tint": "#ff000080", "effect": "templates/Loaded",
                       "look": "sprites/dot#b", "hits": ["Ground", "Trap"],
                       "onReset": [{"target": "Later/Kid", "component": "TestLoadTarget", "method": "Poke"}],
                       "partner": "Later", "partnerTarget": "Later/Kid", "waypoints": [[0, 0], [2, 1]],
                       "extras": ["Later", "Later/Kid"], "scores": {"a": 1, "b": 2}}]},
      {"name": "Later", "children": [{"name": "Kid", "components": [{"type": "TestLoadTarget", "label": "kid"}]}]}
    ])");
    // References point forward in the file: they are resolved before any creation hook runs.
    EXPECT_EQ(enginetest::Trace(), (std::vector<std::string>{"Thing.Awake partner=Later target=kid at 3,4"}));
    engine::GameObject* o = Obj("Thing");
    EXPECT_EQ(o->tag, "Trap");
    EXPECT_EQ(o->layer, E().LayerIndex("Monster"));
    EXPECT_FLOAT_EQ(o->transform().rotation(), 90);
    // The scene gives two numbers for the scale, and z becomes 1 rather than 0.
    EXPECT_EQ(o->transform().localScale(), (engine::Vec3{2, 3, 1}));
    auto* t = o->GetComponent<LoadThing>();
    EXPECT_FLOAT_EQ(t->speed, 2.5f);
    EXPECT_EQ(t->count, 7);
    EXPECT_TRUE(t->armed);
    EXPECT_EQ(t->title, "hi");
    EXPECT_EQ(t->offset, (engine::Vec2{1, -1}));
    EXPECT_EQ(t->spot, (engine::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(t->tint.r, 1);
    EXPECT_FLOAT_EQ(t->tint.g, 0);
    // The last hex pair is the alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_NEAR(t->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(t->effect.name, "templates/Loaded");
    EXPECT_EQ(t->look.name, "sprites/dot#b");
    // A mask holds one bit per layer index, so a layer with index 3 would add 8. Looking the
    // indexes up by name keeps the test independent of their order in the settings.
    EXPECT_EQ(t->hits.bits, (1u << E().LayerIndex("Ground")) | (1u << E().LayerIndex("Trap")));
    EXPECT_EQ(t->waypoints, (std::vector<engine::Vec2>{{0, 0}, {2, 1}}));
    ASSERT_EQ(t->extras.size(), 2u);
    EXPECT_EQ(t->extras[1].get(), Obj("Later/Kid"));
    EXPECT_EQ(t->scores, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    // Drops the Awake line, so what follows holds just the notes made by the event list.
    enginetest::Trace().clear();
    t->onReset.Invoke();
    EXPECT_EQ(enginetest::Trace(), (std::vector<std::string>{"kid.Poke"}));
}

TEST_F(LoaderTest, AnEventListEntryMayPassANumberToAnOperationThatTakesOne) {
    Load(R"([
      {"name": "Thing", "components": [{"type": "TestLoadThing", "onReset": [
         {"target": "Kid", "component": "TestLoadTarget", "method": "Push", "argument": 2.5},
         {"target": "Kid", "component": "TestLoadTarget", "method": "Poke"}]}]},
      {"name": "Kid", "components": [{"type": "TestLoadTarget", "label": "kid"}]}
    ])");
    enginetest::Trace().clear();
    Obj("Thing")->GetComponent<LoadThing>()->onReset.Invoke();
    // The entries run in the order the scene lists them, with the number passed to the first
    // alone.
    EXPECT_EQ(enginetest::Trace(), (std::vector<std::string>{"kid.Push " + std::to_string(2.5f), "kid.Poke"}));
}

TEST_F(LoaderTest, CopiesResolveTheirReferencesAndPlaceBeforeTheCreationHook) {
    Load(R"([{"name": "Stage"}])");
    enginetest::Trace().clear();
    engine::TemplateRef t{"templates/Loaded"};
    E().Instantiate(t);
    E().Instantiate(t, {5, 6, 0}, 0);
    // New root objects go to the end of the list, so this is the copy just placed at 5,6.
    engine::GameObject* placed = E().roots().back();
    // The source has already been created and its partner resolved. The clone must point at its
    // own child instead, which the path Stage/Loaded/Inside in the third trace line shows.
    E().Clone(placed, Obj("Stage"));
    EXPECT_EQ(enginetest::Trace(), (std::vector<std::string>{"Loaded.Awake partner=Loaded/Inside target=in at 0,0",
                                                             "Loaded.Awake partner=Loaded/Inside target=in at 5,6",
                                                             "Loaded.Awake partner=Stage/Loaded/Inside target=in at 5,6"}));
    // Each copy refers to its own child, not to the first copy's.
    auto copies = E().FindObjectsOfType<LoadThing>();
    // Without this count the loop below would pass on an empty list.
    ASSERT_EQ(copies.size(), 3u);
    // The first two copies both trace their partner as Loaded/Inside, so the text cannot tell them
    // apart. Comparing object pointers can.
    for (LoadThing* c : copies) EXPECT_EQ(c->partner->parent(), c->gameObject());
}

// The entry's name, position and active flag replace the template's, while its components are
// added to those the template brings.
TEST_F(LoaderTest, SceneEntriesMayUseTemplatesAndOverrideThem) {
    Load(R"([{"name": "Trap1", "template": "templates/Loaded", "position": [2, 0], "active": false,
              "components": [{"type": "TestLoadTarget", "label": "extra"}]}])");
    EXPECT_TRUE(enginetest::Trace().empty());  // inactive: not created yet
    engine::GameObject* o = E().roots()[0];
    EXPECT_EQ(o->name, "Trap1");
    EXPECT_EQ(o->Path(), "Trap1");
    EXPECT_NE(o->transform().Find("Inside"), nullptr);
    // This one is the component the entry adds, labelled "extra". The target that the trace calls
    // "in" therefore sits on another object.
    EXPECT_EQ(o->GetComponents<LoadTarget>().size(), 1u);
    // Activation runs the postponed creation hook, which already sees the overriding name and
    // position.
    o->SetActive(true);
    EXPECT_EQ(enginetest::Trace(), (std::vector<std::string>{"Trap1.Awake partner=Trap1/Inside target=in at 2,0"}));
}

TEST_F(LoaderTest, ErrorsNameTheFileTheEntryAndWhatIsWrong) {
    struct Case {
        const char* json;
        // Fragments that must all occur in the message, in any order. The wording between them is
        // free to change.
        std::vector<std::string> parts;
    };
    // The cases also pin down which check comes first. Object A never has a TestLoadTarget, yet
    // "Shove" is reported as an unknown operation and "far" as a bad argument; the missing
    // component is reported only when the operation and its argument are right. An error inside a
    // template names the template's file and the path within it.
    const Case cases[] = {
        {R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "TestNope"}]}]}])",
         {"Bad.json", "object \"A/B\"", "unknown component type \"TestNope\""}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "sped": 1}]}])",
         {"Bad.json", "object \"A\"", "TestLoadThing", "unknown field \"sped\""}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "speed": "fast"}]}])",
         {"Bad.json", "object \"A\"", "field \"speed\"", "number"}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "partner": "A/Missing"}]}])",
         {"Bad.json", "object \"A\"", "no object at path \"A/Missing\""}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "partnerTarget": "A"}]}])",
         {"Bad.json", "object \"A\"", "\"A\" has no TestLoadTarget"}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing",
              "onReset": [{"target": "A", "component": "TestLoadTarget", "method": "Shove"}]}]}])",
         {"Bad.json", "object \"A\"", "unknown operation \"TestLoadTarget.Shove\""}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "onReset":
              [{"target": "A", "component": "TestLoadTarget", "method": "Poke", "argument": 2}]}]}])",
         {"Bad.json", "object \"A\"", "unknown operation \"TestLoadTarget.Poke\" taking a number"}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "onReset":
              [{"target": "A", "component": "TestLoadTarget", "method": "Push", "argument": "far"}]}]}])",
         {"Bad.json", "object \"A\"", "\"argument\" must be a number"}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing",
              "onReset": [{"target": "A", "component": "TestLoadTarget", "method": "Poke"}]}]}])",
         {"Bad.json", "object \"A\"", "\"A\" has no TestLoadTarget"}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "hits": ["Lava"]}]}])",
         {"Bad.json", "object \"A\"", "unknown layer \"Lava\""}},
        {R"([{"name": "A", "layer": "Lava"}])", {"Bad.json", "object \"A\"", "unknown layer \"Lava\""}},
        {R"([{"name": "A", "colour": "red"}])", {"Bad.json", "object \"A\"", "unknown key \"colour\""}},
        {R"([{"name": "A", "components": [{"type": "TestLoadThing", "effect": "templates/Nope"}]}])",
         {"Bad.json", "object \"A\"", "no template named \"templates/Nope\""}},
        {R"([{"name": "A", "template": "templates/Nope"}])", {"Bad.json", "template not found: templates/Nope"}},
        {R"([{"name": "A", "template": "templates/BrokenCopy"}])",
         {"templates/BrokenCopy", "object \"BrokenCopy/Part\"", "unknown field \"colour\""}},
        {R"([{"components": []}])", {"Bad.json", "needs a \"name\""}},
        {R"({"things": []})", {"Bad.json", "\"objects\""}},
    };
    for (const Case& c : cases) {
        std::string message = LoadError(c.json);
        // Stops at the first case that loads, printing its JSON, as there is no message to search.
        ASSERT_FALSE(message.empty()) << "loads, but should not: " << c.json;
        for (const std::string& part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << message;
    }
}

TEST_F(LoaderTest, SceneFilesAndTemplatesReportTheirOwnNames) {
    auto errorOf = [](auto&& fn) {
        try {
            fn();
        } catch (const engine::ContentError& e) {
            return std::string(e.what());
        }
        // Spelled as std::string because both returns of the lambda must deduce the same type.
        return std::string();
    };
    std::string missing = errorOf([&] { E().LoadSceneNow("NoSuchScene"); });
    EXPECT_NE(missing.find("NoSuchScene"), std::string::npos) << missing;
    std::string broken = errorOf([&] { E().LoadSceneNow("BrokenJson"); });
    // The scene is asked for by bare name, but the message must give its path with folder and
    // extension.
    EXPECT_NE(broken.find("scenes/BrokenJson.json"), std::string::npos) << broken;
    EXPECT_NE(broken.find("not valid JSON"), std::string::npos) << broken;
    std::string bad = errorOf([&] { E().LoadSceneNow("BadField"); });
    EXPECT_NE(bad.find("scenes/BadField.json"), std::string::npos) << bad;
    EXPECT_NE(bad.find("object \"Holder/Thing\""), std::string::npos) << bad;
    EXPECT_NE(bad.find("unknown field \"sped\""), std::string::npos) << bad;

    // A bad template fails its copy call and leaves the engine working.
    Load(R"([{"name": "Stage"}])");
    std::string copy = errorOf([&] { E().Instantiate(engine::TemplateRef{"templates/BrokenCopy"}); });
    EXPECT_NE(copy.find("templates/BrokenCopy"), std::string::npos) << copy;
    enginetest::Trace().clear();
    // No frame runs before the trace is read, so the hook must run within AddComponent. Nothing
    // has set its references, hence "none" twice.
    Obj("Stage")->AddComponent<LoadThing>();
    EXPECT_EQ(enginetest::Trace(), (std::vector<std::string>{"Stage.Awake partner=none target=none at 0,0"}));
}

}  // namespace

namespace {

// Content that used to take the whole game down (a crash, an abort or a stack overflow) is an
// ordinary load error naming the file and the entry.
TEST_F(LoaderTest, DamagedContentIsALoadErrorNotACrash) {
    struct Case {
        // A std::string, unlike in the earlier table, because two of the inputs are assembled at
        // run time.
        std::string json;
        std::vector<std::string> parts;
    };
    std::string nested;
    // Every level opens an object and an array, giving some 200000 nested brackets. Walking that
    // by plain recursion could exhaust the stack, so the load must stop at a depth limit.
    for (int i = 0; i < 100000; ++i) nested += R"({"name": "N", "children": [)";
    nested += R"({"name": "Leaf"})";
    for (int i = 0; i < 100000; ++i) nested += "]}";
    std::string objects;
    // Eighty levels are few enough for ordinary recursion but exceed the limit of 64 objects. Here
    // the message must also name the path of the entry.
    for (int i = 0; i < 80; ++i) objects += R"({"name": "N", "children": [)";
    objects += R"({"name": "Leaf"})";
    for (int i = 0; i < 80; ++i) objects += "]}";
    // The numeric cases lie on both sides of what a float can hold, about 3.4e38. 1e39 and 1e300
    // do not fit, while 3e38 and a scale of 1e30 do and must still be refused, so the accepted
    // range is narrower than the type's. LoopA is reported from LoopB, where the circle closes.
    const Case cases[] = {
        {R"([{"name": "A", "components": [{"type": "BoxCollider2D", "sise": [1, 1]}]}])",
         {"Bad.json", "object \"A\"", "BoxCollider2D", "unknown field \"sise\""}},
        {R"([{"name": "A", "components": [{"type": "CircleCollider2D", "radius": "big"}]}])",
         {"Bad.json", "object \"A\"", "CircleCollider2D", "field \"radius\""}},
        {R"([{"name": "A", "template": "templates/SelfCopy"}])",
         {"templates/SelfCopy", "object \"SelfCopy/Again\"", "contains itself"}},
        {R"([{"name": "A", "template": "templates/LoopA"}])", {"templates/LoopB", "ToA", "contains itself"}},
        {R"([{"name": "A", "position": [1e39, 0], "components": [{"type": "BoxCollider2D"}]}])",
         {"Bad.json", "object \"A\"", "between"}},
        {R"([{"name": "A", "position": [3e38, 0], "components": [{"type": "BoxCollider2D"}]}])",
         {"Bad.json", "object \"A\"", "between"}},
        {R"([{"name": "A", "rotation": 1e300}])", {"Bad.json", "object \"A\"", "between"}},
        {R"([{"name": "A", "scale": [1e30, 1]}])", {"Bad.json", "object \"A\"", "between"}},
        {R"([{"name": {"first": "A"}}])", {"Bad.json", "\"name\" must be a string"}},
        {R"({"gravity": "down", "objects": []})", {"Bad.json", "\"gravity\"", "[x, y]"}},
        {R"([{"name": "A", "children": [{"name": "B", "tag": 7}]}])", {"Bad.json", "object \"A/B\""}},
        {"[" + nested + "]", {"Bad.json", "nested more than"}},
        {"[" + objects + "]", {"Bad.json", "object \"N/N", "nested more than 64"}},
    };
    for (const Case& c : cases) {
        std::string message;
        try {
            Load(c.json, "Bad");
        } catch (const engine::ContentError& e) {
            message = e.what();
        }
        // The deeply nested input is about 2.9 million characters long, so the output is cut short
        // here and for the message below.
        ASSERT_FALSE(message.empty()) << "loads, but should not: " << c.json.substr(0, 200);
        for (const std::string& part : c.parts) EXPECT_NE(message.find(part), std::string::npos) << message.substr(0, 300);
    }
    // The engine still works after each of them.
    Load(R"([{"name": "Stage", "components": [{"type": "BoxCollider2D"}]}])");
    // Stepping frames with a collider present makes the engine run on after the failed loads,
    // beyond merely accepting another scene.
    Frames(2);
    EXPECT_NE(E().FindByPath("Stage"), nullptr);
}

}  // namespace
