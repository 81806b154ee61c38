// Reading a template ahead: everything a copy of it would read is cached at once, the copy made
// later reads no file and comes out as it would have, and a missing or broken file is still
// named by the copy that needs it, not by the early read.
#include "engine/media/Media.h"
#include "engine/media/Tilemap.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

class PreloadTest : public enginetest::EngineTest {
protected:
    // A content folder of its own (the fixtures' project, maps and sprites), so files can be
    // removed and damaged.
    fs::path ContentDir() const override { return content_.Path(); }

    void SetUp() override {
        fs::copy(enginetest::FixtureContent(), content_.Path(), fs::copy_options::recursive);
        Write("templates/Panel.json", R"({"name": "Panel", "components": [{"type": "TestPreloadMark"}],
            "children": [
              {"template": "templates/Inner", "name": "Top", "position": [1, 2]},
              {"name": "Grid", "components": [{"type": "TiledMap", "map": "maps/Small.tmj"}]}]})");
        Write("templates/Inner.json", R"({"name": "Inner", "children": [
              {"template": "templates/Leaf"}, {"name": "Plain", "tag": "Player"}]})");
        Write("templates/Leaf.json", R"({"name": "Leaf", "components": [{"type": "TestPreloadMark"}]})");
        enginetest::EngineTest::SetUp();
        Load(R"([{"name": "Stage"}])");
    }
    void Write(const std::string& name, const std::string& text) { datatest::WriteText(content_ / name, text); }

    // Every object of the copy with its place, flags and components (tile rows included).
    static std::string Shape(const engine::GameObject* o, int depth = 0) {
        std::string out = std::string(depth * 2, ' ') + o->name + " tag=" + o->tag + " layer=" +
                          std::to_string(o->layer) + (o->activeSelf() ? "" : " inactive");
        engine::Vec3 p = o->transform().localPosition();
        out += " at " + std::to_string(p.x) + "," + std::to_string(p.y);
        for (auto& c : o->components()) {
            out += " [" + (c->TypeName().empty() ? std::string("?") : c->TypeName());
            if (auto* tm = dynamic_cast<const engine::Tilemap*>(c.get()))
                for (auto& row : tm->rows) out += " " + row;
            out += "]";
        }
        out += "\n";
        for (const engine::GameObject* ch : o->children()) out += Shape(ch, depth + 1);
        return out;
    }
    std::string CopyShape() { return Shape(E().Instantiate(engine::TemplateRef{"templates/Panel"})); }
    std::string CopyError() {
        try {
            E().Instantiate(engine::TemplateRef{"templates/Panel"});
        } catch (const engine::ContentError& e) {
            return e.what();
        }
        return "no error";
    }

    datatest::TempFolder content_;
};

class PreloadMark : public engine::Behaviour {
public:
    void Awake() override { enginetest::Note(gameObject()->Path() + ".Awake"); }
};

TEST_F(PreloadTest, ACopyReadAheadComesOutTheSameAndReadsNoFile) {
    engine::TypeRegistry::Get().Add<PreloadMark>("TestPreloadMark");
    const std::string plain = CopyShape();
    const auto plainTrace = enginetest::Trace();
    ASSERT_NE(plain.find("Leaf"), std::string::npos) << plain;
    ASSERT_NE(plain.find("Floor"), std::string::npos) << "the map's layers are built:\n" << plain;

    NewEngine();
    Load(R"([{"name": "Stage"}])");
    enginetest::Trace().clear();
    E().Preload("templates/Panel");
    EXPECT_TRUE(enginetest::Trace().empty()) << "reading ahead makes no object and runs no hook";
    EXPECT_EQ(E().FindByPath("Panel"), nullptr);
    // Every file a copy reads was read: the nested templates, the map and its tileset.
    for (const char* f : {"templates/Panel.json", "templates/Inner.json", "templates/Leaf.json", "maps/Small.tmj",
                          "maps/small.tsj"})
        fs::remove(content_ / f);
    EXPECT_EQ(CopyShape(), plain);
    EXPECT_EQ(enginetest::Trace(), plainTrace) << "the same hooks in the same order";
}

TEST_F(PreloadTest, AMissingOrBrokenFileIsNamedByTheCopyAsBefore) {
    engine::TypeRegistry::Get().Add<PreloadMark>("TestPreloadMark");
    struct Case {
        const char* what;
        const char* file;
        const char* text;  // nullptr: the file is removed
    };
    const Case cases[] = {
        {"a missing nested template", "templates/Leaf.json", nullptr},
        {"a nested template that is not JSON", "templates/Leaf.json", "{\"name\": "},
        {"a missing map", "maps/Small.tmj", nullptr},
        {"a map that is not JSON", "maps/Small.tmj", "[1, 2"},
        {"a missing tileset", "maps/small.tsj", nullptr},
        {"a missing template", "templates/Panel.json", nullptr},
    };
    const fs::path saved = dir_.Path() / "saved";
    fs::create_directories(saved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(content_ / c.file, saved / "file", fs::copy_options::overwrite_existing);
        if (c.text)
            Write(c.file, c.text);
        else
            fs::remove(content_ / c.file);

        NewEngine();
        Load(R"([{"name": "Stage"}])");
        const std::string plain = CopyError();
        ASSERT_NE(plain, "no error");

        NewEngine();
        Load(R"([{"name": "Stage"}])");
        EXPECT_NO_THROW(E().Preload("templates/Panel")) << "the early read names nothing";
        EXPECT_EQ(CopyError(), plain);

        // Mended before the copy is made: the copy reads it then, as it would have.
        NewEngine();
        Load(R"([{"name": "Stage"}])");
        E().Preload("templates/Panel");
        fs::copy_file(saved / "file", content_ / c.file, fs::copy_options::overwrite_existing);
        EXPECT_EQ(CopyError(), "no error");
    }
}

// An animator's controller is read ahead with the template: the copy's animator starts on its
// default state with the file gone; one that is missing when read ahead is still missing at the
// start (the animator shows nothing), and found there once it is back.
TEST_F(PreloadTest, AnAnimatorsControllerIsReadAheadToo) {
    Write("templates/Walker.json", R"({"name": "Walker", "components": [{"type": "SpriteRenderer"},
        {"type": "Animator", "controller": "anim/Walker"}]})");
    auto startedState = [&] {
        engine::GameObject* w = E().Instantiate(engine::TemplateRef{"templates/Walker"});
        E().Frame(1.f / 60);
        const std::string state = w->GetComponent<engine::Animator>()->state();
        E().Destroy(w);
        E().Frame(1.f / 60);
        return state;
    };
    const fs::path anim = content_ / "anim/Walker.json", kept = dir_.Path() / "Walker.json";

    E().Preload("templates/Walker");
    fs::rename(anim, kept);
    EXPECT_EQ(startedState(), "idle");

    NewEngine();
    Load(R"([{"name": "Stage"}])");
    E().Preload("templates/Walker");
    EXPECT_EQ(startedState(), "") << "missing when read ahead and at the start";
    fs::rename(kept, anim);
    NewEngine();
    Load(R"([{"name": "Stage"}])");
    fs::rename(anim, kept);
    E().Preload("templates/Walker");
    fs::rename(kept, anim);
    EXPECT_EQ(startedState(), "idle") << "missing when read ahead, there at the start";
}

}  // namespace
