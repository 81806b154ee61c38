// Copies of a cached template are built from a plan read once from it: they must come out as the
// plain reading of the same document makes them (a copy of a copy, Engine::Clone, still reads the
// JSON), fail with the same words, and follow the cached document, not the file on disk.
#include <sstream>

#include "tests/engine/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A component with a field of every kind content can set.
class PlanProbe : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<PlanProbe>& b) {
        b.Field("number", &PlanProbe::number)
            .FieldIn("ranged", &PlanProbe::ranged, 0.f, 10.f)
            .Field("count", &PlanProbe::count)
            .Field("flag", &PlanProbe::flag)
            .Field("text", &PlanProbe::text)
            .Field("at", &PlanProbe::at)
            .Field("colour", &PlanProbe::colour)
            .Field("mask", &PlanProbe::mask)
            .Field("sprite", &PlanProbe::sprite)
            .Field("spawn", &PlanProbe::spawn)
            .FieldList("list", &PlanProbe::list, 4)
            .Field("named", &PlanProbe::named)
            .Field("target", &PlanProbe::target)
            .Field("events", &PlanProbe::events)
            .Op("Poke", &PlanProbe::Poke);
    }
    void Poke() {}
    void Awake() override { enginetest::Note(gameObject()->Path() + ".Awake"); }
    void OnEnable() override { enginetest::Note(gameObject()->Path() + ".OnEnable"); }

    float number = -1, ranged = -1;
    int count = -1;
    bool flag = false;
    std::string text = "unset";
    engine::Vec3 at{9, 9, 9};
    engine::Color colour;
    engine::LayerMask mask;
    engine::SpriteRef sprite;
    engine::TemplateRef spawn;
    std::vector<float> list{7};
    std::map<std::string, int> named{{"old", 1}};
    engine::Ref<engine::GameObject> target;
    engine::EventList events;

    std::string Text() const {
        std::ostringstream o;
        o << number << " " << ranged << " " << count << " " << flag << " " << text << " (" << at.x << "," << at.y << ","
          << at.z << ") (" << colour.r << "," << colour.g << "," << colour.b << "," << colour.a << ") " << mask.bits
          << " " << sprite.name << " " << spawn.name << " [";
        for (float f : list) o << f << ";";
        o << "] {";
        for (auto& [k, v] : named) o << k << "=" << v << ";";
        o << "} target=" << (target ? target->Path() : "none") << " events=";
        for (auto& c : events.calls) o << (c.target ? c.target->Path() : "none") << "." << c.method << ";";
        o << (enabled() ? "" : " disabled");
        return o.str();
    }
};

class CopyPlanTest : public enginetest::EngineTest {
protected:
    fs::path ContentDir() const override { return content_.Path(); }

    void SetUp() override {
        fs::copy(enginetest::FixtureContent(), content_.Path(), fs::copy_options::recursive);
        // A bolt with a nested template renamed, moved and added to at the copy, references
        // inside the copy, a component switched off, and a tile map that adds layer objects.
        Write("templates/Bolt.json", R"({"name": "Bolt", "tag": "Player", "layer": "Monster", "position": [1, 2],
            "rotation": 30, "scale": [2, 3],
            "components": [
              {"type": "TestPlanProbe", "number": 1.5, "ranged": 4, "count": 3, "flag": true, "text": "hot",
               "at": [1, 2, 3], "colour": "#ff8000", "mask": ["Ground", "Player"], "sprite": "sprites/dot#b",
               "spawn": "templates/Spark", "list": [1, 2], "named": {"a": 1, "b": 2},
               "target": "Bolt/Tail/Tip", "events": [{"target": "Bolt/Tail", "component": "TestPlanProbe", "method": "Poke"}]},
              {"type": "TestPlanProbe", "enabled": false, "comment": "a second one, off"}],
            "children": [
              {"template": "templates/Spark", "name": "Tail", "position": [0, -1], "tag": "Trap", "active": false,
               "components": [{"type": "TestPlanProbe", "target": "Bolt"}],
               "children": [{"name": "Extra", "layer": 2}]},
              {"template": "templates/Spark"},
              {"name": "Grid", "components": [{"type": "TiledMap", "map": "maps/Small.tmj"}]}]})");
        Write("templates/Spark.json", R"({"name": "Spark", "scale": [1, 1, 1],
            "components": [{"type": "TestPlanProbe", "sprite": "sprites/dot", "target": "Spark/Tip"}],
            "children": [{"name": "Tip", "components": [{"type": "TestPlanProbe", "text": "tip", "target": "Spark"}]}]})");
        enginetest::EngineTest::SetUp();
        engine::TypeRegistry::Get().Add<PlanProbe>("TestPlanProbe");
        Load(R"([{"name": "Stage"}])");
    }
    void Write(const std::string& name, const std::string& text) { datatest::WriteText(content_ / name, text); }

    // Every object of a copy with its place, flags and components.
    static std::string Shape(const engine::GameObject* o, int depth = 0) {
        std::ostringstream out;
        engine::Vec3 p = o->transform().localPosition(), s = o->transform().localScale();
        out << std::string(depth * 2, ' ') << o->name << " tag=" << o->tag << " layer=" << o->layer
            << (o->activeSelf() ? "" : " inactive") << " at " << p.x << "," << p.y << " turn "
            << o->transform().localRotation() << " scale " << s.x << "," << s.y << "," << s.z;
        for (auto& c : o->components()) {
            out << " [" << (c->TypeName().empty() ? std::string("?") : c->TypeName());
            if (auto* probe = dynamic_cast<const PlanProbe*>(c.get())) out << " " << probe->Text();
            out << "]";
        }
        out << "\n";
        for (const engine::GameObject* ch : o->children()) out << Shape(ch, depth + 1);
        return out.str();
    }
    std::string CopyError(const std::string& name) {
        try {
            E().Instantiate(engine::TemplateRef{name});
        } catch (const engine::ContentError& e) {
            return e.what();
        }
        return "no error";
    }

    datatest::TempFolder content_;
};

TEST_F(CopyPlanTest, CopiesComeOutAsThePlainReadingMakesThem) {
    engine::GameObject* stage = Obj("Stage");
    std::vector<std::string> hooks[3];
    std::string shapes[3];
    for (int i = 0; i < 3; ++i) {
        enginetest::Trace().clear();
        engine::GameObject* copy = E().Instantiate(engine::TemplateRef{"templates/Bolt"}, {5, 6, 0}, 0, stage);
        hooks[i] = enginetest::Trace();
        shapes[i] = Shape(copy);
        copy->name = "Bolt" + std::to_string(i);  // the next copy's paths must not find this one
    }
    // The plain reading of the same document, through the copy of a copy.
    enginetest::Trace().clear();
    engine::GameObject* plain = E().Clone(Obj("Stage/Bolt0"), stage);
    const std::string plainShape = Shape(plain);
    ASSERT_NE(plainShape.find("Tail tag=Trap layer=0 inactive at 0,-1"), std::string::npos) << plainShape;
    ASSERT_NE(plainShape.find("target=Stage/Bolt/Tail/Tip"), std::string::npos) << plainShape;
    ASSERT_NE(plainShape.find("Floor"), std::string::npos) << "the map's layers:\n" << plainShape;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        // Names differ only where this test renamed the copies.
        std::string s = shapes[i];
        EXPECT_EQ(s, plainShape);
        EXPECT_EQ(hooks[i], enginetest::Trace()) << "the same hooks in the same order";
    }
    // A copy with nothing to place it: a root of its own, found by its path.
    engine::GameObject* root = E().Instantiate(engine::TemplateRef{"templates/Spark"});
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(E().FindByPath("Spark/Tip"), root->children().front());
    EXPECT_NE(Shape(root).find("target=Spark/Tip"), std::string::npos) << Shape(root);
}

TEST_F(CopyPlanTest, ACopyFollowsTheCachedTemplateNotTheFileOnDisk) {
    const std::string before = Shape(E().Instantiate(engine::TemplateRef{"templates/Spark"}));
    Write("templates/Spark.json", R"({"name": "Spark", "tag": "Player", "components": [{"type": "TestPlanProbe", "count": 8}]})");
    EXPECT_EQ(Shape(E().Instantiate(engine::TemplateRef{"templates/Spark"})), before) << "read once per host";
    E().Preload("templates/Spark");
    EXPECT_EQ(Shape(E().Instantiate(engine::TemplateRef{"templates/Spark"})), before) << "read ahead again: still cached";

    NewEngine();
    Load(R"([{"name": "Stage"}])");
    const std::string after = Shape(E().Instantiate(engine::TemplateRef{"templates/Spark"}));
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("tag=Player"), std::string::npos) << after;
    EXPECT_NE(after.find(" 8 "), std::string::npos) << after;
}

// Errors: a template that cannot be read fails every copy with the words of the plain reading; a
// file a planned field names that has gone since is looked for again and named as before; a
// reference that finds nothing in this copy's scene fails at the end of the copy.
TEST_F(CopyPlanTest, ACopyFailsWithTheSameWordsAsThePlainReading) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a field out of range", R"({"name": "T", "components": [{"type": "TestPlanProbe", "ranged": 11}]})",
         "templates/T: object \"T\" component TestPlanProbe: field \"ranged\": must be a number from 0 to 10"},
        {"a list too long", R"({"name": "T", "components": [{"type": "TestPlanProbe", "list": [1, 2, 3, 4, 5]}]})",
         "templates/T: object \"T\" component TestPlanProbe: field \"list\": more than 4 entries"},
        {"a broken nested copy", R"({"name": "T", "children": [{"name": "A"}, {"template": "templates/Bad"}]})",
         "templates/Bad: object \"T/B\": unknown key \"colour\""},
        {"a missing sprite", R"({"name": "T", "components": [{"type": "TestPlanProbe", "sprite": "sprites/none"}]})",
         "templates/T: object \"T\" component TestPlanProbe: field \"sprite\": no sprite named \"sprites/none\""},
        {"an unknown layer", R"({"name": "T", "layer": "Sky"})",
         "templates/T: object \"T\": unknown layer \"Sky\" (not one of content/project.json's \"layers\")"},
    };
    Write("templates/Bad.json", R"({"name": "B", "colour": 1})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("templates/T.json", c.text);
        NewEngine();
        Load(R"([{"name": "Stage"}])");
        EXPECT_EQ(CopyError("templates/T"), c.error);
        EXPECT_EQ(CopyError("templates/T"), c.error) << "the second copy as the first";
        E().Preload("templates/T");
        EXPECT_EQ(CopyError("templates/T"), c.error) << "after reading ahead";
    }

    // Planned with the sprite there; the sprite goes; then it comes back.
    NewEngine();
    Load(R"([{"name": "Stage"}])");
    EXPECT_EQ(CopyError("templates/Spark"), "no error");
    const fs::path sprite = content_ / "sprites/dot.sprite", kept = dir_.Path() / "dot.sprite";
    fs::rename(sprite, kept);
    EXPECT_EQ(CopyError("templates/Spark"),
              "templates/Spark: object \"Spark\" component TestPlanProbe: field \"sprite\": no sprite named \"sprites/dot\"");
    fs::rename(kept, sprite);
    EXPECT_EQ(CopyError("templates/Spark"), "no error");

    // A reference to something outside the copy that this scene lacks.
    Write("templates/Far.json", R"({"name": "Far", "components": [{"type": "TestPlanProbe", "target": "Stage/Post"}]})");
    const std::string far = "templates/Far: object \"Far\" component TestPlanProbe: no object at path \"Stage/Post\"";
    EXPECT_EQ(CopyError("templates/Far"), far);
    EXPECT_EQ(CopyError("templates/Far"), far);
    E().CreateObject("Post", Obj("Stage"));
    EXPECT_EQ(CopyError("templates/Far"), "no error");
}

}  // namespace
