// Finding: paths below an active root reach inactive children; tags and names give the first
// active object in scene order (survivors of a load included); type queries see active objects only.
#include "tests/engine/EngineTestSupport.h"

namespace {

class FindMark : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<FindMark>& b) { b.Field("id", &FindMark::id); }
    std::string id;
};

void RegisterTypes() {
    static bool done = [] {
        engine::TypeRegistry::Get().Add<FindMark>("TestFindMark");
        return true;
    }();
    (void)done;
}

class FindTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        RegisterTypes();
        EngineTest::SetUp();
        Load(R"([
          {"name": "Level", "children": [
            {"name": "Hidden", "active": false, "children": [
              {"name": "Deep", "tag": "Enemy", "components": [{"type": "TestFindMark", "id": "deep"}]}]},
            {"name": "Spike", "tag": "Enemy", "components": [{"type": "TestFindMark", "id": "spike"}]},
            {"name": "Spike", "tag": "Enemy", "components": [{"type": "TestFindMark", "id": "spike2"}]},
            {"name": "Off", "tag": "Enemy", "active": false, "components": [{"type": "TestFindMark", "id": "off"}]}]},
          {"name": "Closed", "active": false, "children": [
            {"name": "Inner", "tag": "Gate", "components": [{"type": "TestFindMark", "id": "inner"}]}]},
          {"name": "Level", "children": [{"name": "Second"}]},
          {"name": "Tail", "tag": "Enemy", "components": [{"type": "TestFindMark", "id": "tail"},
                                                          {"type": "TestFindMark", "id": "tail2"}]}
        ])");
    }
    std::string IdOf(engine::GameObject* o) {
        if (!o) return "none";
        auto* m = o->GetComponent<FindMark>();
        return m ? m->id : o->name;
    }
};

TEST_F(FindTest, PathsStartAtAnActiveRootAndReachInactiveChildren) {
    const std::pair<const char*, const char*> cases[] = {
        {"Level", "Level"},
        {"Level/Hidden", "Hidden"},          // inactive child
        {"Level/Hidden/Deep", "deep"},       // below an inactive child
        {"Level/Off", "off"},
        {"Level/Spike", "spike"},            // the first of two siblings with the name
        {"Level/Second", "Second"},          // two roots named Level: the one that has the path
        {"Closed", "none"},                  // an inactive root is not found...
        {"Closed/Inner", "none"},            // ...nor anything below it
        {"Level/Nope", "none"},
        {"Deep", "none"},                    // not a root
        {"", "none"},
    };
    for (auto [path, want] : cases) EXPECT_EQ(IdOf(E().FindByPath(path)), want) << path;
    // A path below a given object, active or not.
    EXPECT_EQ(IdOf(E().roots()[1]->transform().Find("Inner")), "inner");
}

TEST_F(FindTest, TagAndNameGiveTheFirstActiveObjectInSceneOrder) {
    EXPECT_EQ(IdOf(E().FindWithTag("Enemy")), "spike");  // Deep comes first but is inactive
    EXPECT_EQ(IdOf(E().FindWithTag("Gate")), "none");
    EXPECT_EQ(IdOf(E().FindWithTag("enemy")), "none");  // tags are exact
    EXPECT_EQ(IdOf(E().FindByName("Deep")), "none");
    EXPECT_EQ(IdOf(E().FindByName("Spike")), "spike");
    std::vector<std::string> enemies;
    for (auto* o : E().FindAllWithTag("Enemy")) enemies.push_back(IdOf(o));
    EXPECT_EQ(enemies, (std::vector<std::string>{"spike", "spike2", "tail"}));

    E().FindByPath("Level/Spike")->SetActive(false);
    EXPECT_EQ(IdOf(E().FindWithTag("Enemy")), "spike2");
    E().FindByPath("Level/Hidden")->SetActive(true);
    EXPECT_EQ(IdOf(E().FindWithTag("Enemy")), "deep");
    E().Destroy(E().FindByPath("Level/Hidden/Deep"));
    EXPECT_EQ(IdOf(E().FindWithTag("Enemy")), "spike2");  // marked objects are never found
    EXPECT_EQ(E().FindByPath("Level/Hidden/Deep"), nullptr);
}

TEST_F(FindTest, SurvivorsOfALoadAreFoundFirst) {
    E().DontDestroyOnLoad(E().FindByPath("Tail"));
    Load(R"([{"name": "Fresh", "tag": "Enemy"}, {"name": "Tail"}])", "Next");
    EXPECT_EQ(IdOf(E().FindWithTag("Enemy")), "tail");
    EXPECT_EQ(IdOf(E().FindByName("Tail")), "tail");
    EXPECT_EQ(IdOf(E().FindByPath("Tail")), "tail");
    EXPECT_EQ(E().FindAllWithTag("Enemy").size(), 2u);
}

TEST_F(FindTest, ObjectsOfATypeAreTheActiveOnesInSceneOrder) {
    auto ids = [&] {
        std::vector<std::string> out;
        for (auto* m : E().FindObjectsOfType<FindMark>()) out.push_back(m->id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"spike", "spike2", "tail", "tail2"}));
    E().roots()[1]->SetActive(true);  // Closed
    E().Destroy(E().FindByPath("Tail")->GetComponents<FindMark>()[0]);
    EXPECT_EQ(ids(), (std::vector<std::string>{"spike", "spike2", "inner", "tail2"}));
    EXPECT_EQ(E().FindObjectOfType<FindMark>()->id, "spike");
    EXPECT_EQ(E().FindComponentByType("TestFindMark"), E().FindObjectOfType<FindMark>());
}

}  // namespace
