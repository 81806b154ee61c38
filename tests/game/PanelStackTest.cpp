// The panel stack of the chapter scenes: registration, panels made once and reused, the order
// of the panel calls on push and pop, chapter one's log lines, and pushes that cannot be served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"
#include "game/flow/PanelManager.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIBase.h"
#include "game/flow/UIManager.h"
#include "support/HostConfig.h"

namespace {

using datatest::TempFolder;
using datatest::WriteText;
using Lines = std::vector<std::string>;

// Every panel call of the fixture panels, as "ObjectName.Operation".
Lines& Calls() {
    // One list lives for the whole process and is returned by reference, so entries outlast a
    // test. The fixture constructor clears it, and tests clear it again before the steps they want
    // to measure.
    static Lines calls;
    return calls;
}

// A panel that records its calls and counts its entries (a field that must survive reuse).
class RecordingPanel : public game::UIBase {
public:
    int entered = 0;
    std::size_t stackedWhenEntering = 0;  // on chapter one's stack, while being entered
    void DoOnEntering() override {
        Note("DoOnEntering");
        ++entered;
        // The instance is null in the scenes of chapters two to four, so there the count keeps its
        // old value instead of being read through a null pointer.
        if (auto* m = game::UIManager::Instance()) stackedWhenEntering = m->StackedPanels().size();
    }
    void DoOnPausing() override { Note("DoOnPausing"); }
    void DoOnResuming() override { Note("DoOnResuming"); }
    void DoOnExiting() override { Note("DoOnExiting"); }

private:
    // The name is read at the moment of the call. An entry such as "UILose.DoOnEntering" therefore
    // also shows that the copy had taken its panel name before it was entered.
    void Note(const char* op) { Calls().push_back(gameObject()->name + "." + op); }
};

// Pushes `panel` on chapter one's manager when it starts, the way a game component would.
class Pusher : public engine::Behaviour {
public:
    // Binds the JSON key "panel" to the member, which lets a test choose the panel from the scene
    // text.
    static void Describe(engine::TypeBuilder<Pusher>& b) { b.Field("panel", &Pusher::panel); }
    std::string panel;
    // An exception from the push is not caught here. It leaves Start and reaches the host, which
    // the last test of the suite depends on.
    void Start() override { game::UIManager::Instance()->PushUIPanel(panel); }
};

// These three arrays run in parallel and are indexed by chapter - 1, so an entry added to one
// needs its partner at the same place in the others.
const char* kManagers[] = {"UIManager", "SceneTwoUIManager", "SceneThreeUIManager", "SceneFourUIManager"};
const char* kRoots[] = {"GameRoot", "SceneTwoGameRoot", "SceneThreeGameRoot", "SceneFourGameRoot"};
const char* kPlayPanels[] = {"PlayingOne", "PlayingTwo", "PlayingThree", "PlayingFour"};

class PanelStack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game::RegisterGameTypes();
        // The type registry is reached through a static Get() and outlives the suite. The flag
        // keeps the two test types from being added twice if the suite is set up again in one
        // process, as with repeated runs.
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::TypeRegistry::Get().Add<RecordingPanel>("StackTestPanel");
            engine::TypeRegistry::Get().Add<Pusher>("StackTestPusher");
        }
    }

    // The members are built before this body runs, so the content folder already exists here. The
    // templates must be on disk before a scene is loaded, since the manager looks for them when it
    // registers its panels.
    PanelStack() {
        Calls().clear();
        // Template roots are named unlike their panels: the copies take the panel name.
        for (const char* name : {"PlayingOne", "PlayingTwo", "PlayingThree", "PlayingFour", "UILose", "UISuccess"})
            Template("UI", name);
    }

    // The "Map" child is there so that a test can check that the copy brings its children along,
    // not just the root with its component.
    void Template(const std::string& dir, const std::string& name) {
        std::filesystem::create_directories(content / dir);
        WriteText(content / dir / (name + ".json"),
                  R"({"name": "template root", "components": [{"type": "StackTestPanel"}],
                      "children": [{"name": "Map"}]})");
    }

    // A chapter scene with its manager and (optionally) its root; chapter 1 to 4.
    void LoadChapter(int chapter, bool withRoot = true, const engine::Json& extra = engine::Json::array()) {
        engine::Json objects = engine::Json::array();
        // Each brace level counts: the innermost pair is a key with its value, the next makes an
        // object of it, and the outer one makes an array holding that single component.
        objects.push_back({{"name", "Manager"}, {"components", {{{"type", kManagers[chapter - 1]}}}}});
        if (withRoot) objects.push_back({{"name", "Root"}, {"components", {{{"type", kRoots[chapter - 1]}}}}});
        for (const auto& o : extra) objects.push_back(o);
        host.LoadSceneFromJson(engine::Json{{"objects", objects}}, "Scene");
    }

    game::PanelManager* Manager(int chapter) {
        switch (chapter) {
            case 1: return game::UIManager::Instance();
            case 2: return game::SceneTwoUIManager::Instance();
            case 3: return game::SceneThreeUIManager::Instance();
            // Chapter 4 is served by the default, so any number outside 1 to 3 also ends up here.
            default: return game::SceneFourUIManager::Instance();
        }
    }

    // Gives null both when no object has that path and when the object lacks the component.
    RecordingPanel* Panel(const std::string& name) {
        engine::GameObject* o = host.FindByPath(name);
        return o ? o->GetComponent<RecordingPanel>() : nullptr;
    }

    // Skips roots that are marked destroyed but still listed, so the result is the number of live
    // copies.
    int RootsNamed(const std::string& name) {
        int n = 0;
        for (engine::GameObject* r : host.roots())
            if (r->name == name && !r->destroyed()) ++n;
        return n;
    }

    // The order of these members matters. The folders come before the engine because its
    // configuration takes their paths, and since destruction runs backwards the engine is gone
    // before its folders are.
    datatest::QuietLog quiet;
    TempFolder data;
    TempFolder content;
    engine::Engine host{testhost::Config(data.Path(), content.Path())};
    engine::LogCapture log;
};

TEST_F(PanelStack, ChapterOneStartPushesItsPlayPanel) {
    LoadChapter(1);
    EXPECT_TRUE(Calls().empty());  // registration alone makes no panel
    host.Frame(1 / 60.f);

    EXPECT_EQ(log.Lines(), (Lines{"新加入的：PlayingOne"}));
    EXPECT_EQ(Calls(), (Lines{"PlayingOne.DoOnEntering"}));
    RecordingPanel* play = Panel("PlayingOne");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->gameObject()->parent(), nullptr);  // at the scene root, under its panel name
    EXPECT_NE(host.FindByPath("PlayingOne/Map"), nullptr);
    EXPECT_EQ(game::UIManager::Instance()->StackedPanels(), (std::vector<game::UIBase*>{play}));
}

TEST_F(PanelStack, DeathAndReplayRunThePanelCallsInOrder) {
    LoadChapter(1);
    host.Frame(1 / 60.f);
    game::UIManager* m = game::UIManager::Instance();
    // Drops what the first frame recorded, so the expected lists below start with the push of the
    // failure panel.
    Calls().clear();
    log.Clear();

    m->PushUIPanel("UILose");
    m->PopUIPanel();
    EXPECT_EQ(Calls(), (Lines{"PlayingOne.DoOnPausing", "UILose.DoOnEntering", "UILose.DoOnExiting",
                              "PlayingOne.DoOnResuming"}));
    // The two numbers are the stack size before and after the pop, here 2 and 1, followed by the
    // panel that is left.
    EXPECT_EQ(log.Lines(), (Lines{"新加入的：UILose", "-----------------开始出栈了", "2", "1",
                                  "PlayingOne (StackTestPanel)"}));
    EXPECT_EQ(m->StackedPanels(), (std::vector<game::UIBase*>{Panel("PlayingOne")}));

    // A second death reuses the same failure panel, fields and all.
    RecordingPanel* lose = Panel("UILose");
    ASSERT_NE(lose, nullptr);
    m->PushUIPanel("UILose");
    EXPECT_EQ(Panel("UILose"), lose);
    EXPECT_EQ(lose->entered, 2);
    EXPECT_EQ(lose->stackedWhenEntering, 1u);  // entered before it goes on the stack
    // Comparing pointers could miss a second copy that the lookup does not return, so the roots
    // are counted as well.
    EXPECT_EQ(RootsNamed("UILose"), 1);

    // Deeper stacks: the panel just below the top wakes, and the log lists every panel left,
    // top first.
    m->PushUIPanel("UISuccess");
    // The stack now holds PlayingOne, UILose and UISuccess, which is why the pop logs 3 and then
    // 2.
    Calls().clear();
    log.Clear();
    m->PopUIPanel();
    EXPECT_EQ(Calls(), (Lines{"UISuccess.DoOnExiting", "UILose.DoOnResuming"}));
    EXPECT_EQ(log.Lines(), (Lines{"-----------------开始出栈了", "3", "2", "UILose (StackTestPanel)",
                                  "PlayingOne (StackTestPanel)"}));
}

TEST_F(PanelStack, PoppingAnEmptyStackCallsNoPanel) {
    LoadChapter(1, /*withRoot=*/false);
    game::UIManager::Instance()->PopUIPanel();
    // On an empty stack chapter one still logs its opening line and the size 0, then stops without
    // a second count.
    EXPECT_EQ(log.Lines(), (Lines{"-----------------开始出栈了", "0"}));
    EXPECT_TRUE(Calls().empty());

    LoadChapter(2, /*withRoot=*/false);
    log.Clear();
    game::SceneTwoUIManager::Instance()->PopUIPanel();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PanelStack, OtherChaptersRunTheSameStepsWithoutLogging) {
    for (int chapter = 2; chapter <= 4; ++chapter) {
        SCOPED_TRACE(kManagers[chapter - 1]);
        const std::string play = kPlayPanels[chapter - 1];
        Calls().clear();
        LoadChapter(chapter);
        // Cleared before the frame rather than after it, so the play panel's own push at start is
        // checked for silence too.
        log.Clear();
        host.Frame(1 / 60.f);
        game::PanelManager* m = Manager(chapter);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(game::UIManager::Instance(), nullptr);  // each class has its own instance

        m->PushUIPanel("UILose");
        m->PopUIPanel();
        m->PushUIPanel("UISuccess");
        m->PopUIPanel();
        m->PopUIPanel();
        m->PopUIPanel();  // empty by now
        // Three pushes and four pops give ten entries. The third pop exits the play panel with
        // nothing below it to resume, and the fourth adds no entry.
        EXPECT_EQ(Calls(), (Lines{play + ".DoOnEntering", play + ".DoOnPausing", "UILose.DoOnEntering",
                                  "UILose.DoOnExiting", play + ".DoOnResuming", play + ".DoOnPausing",
                                  "UISuccess.DoOnEntering", "UISuccess.DoOnExiting", play + ".DoOnResuming",
                                  play + ".DoOnExiting"}));
        EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
        EXPECT_TRUE(m->StackedPanels().empty());
    }
}

TEST_F(PanelStack, InstanceIsTheManagerCreatedLastAndGoesWithItsScene) {
    // "Second" is handed over as an extra object, so it is created after "Manager" and takes over
    // the instance.
    LoadChapter(1, false, engine::Json::array({{{"name", "Second"}, {"components", {{{"type", "UIManager"}}}}}}));
    ASSERT_NE(game::UIManager::Instance(), nullptr);
    EXPECT_EQ(game::UIManager::Instance()->gameObject()->name, "Second");
    LoadChapter(3, false);
    EXPECT_EQ(game::UIManager::Instance(), nullptr);
    EXPECT_NE(game::SceneThreeUIManager::Instance(), nullptr);
}

TEST_F(PanelStack, TemplatesComeFromTheResourceDirSetInTheScene) {
    Template("Panels", "UILose");
    // With the copy in the default folder gone, the panel can only come from "Panels". The scene
    // has no root, so the stack is empty and the push pauses nothing.
    std::filesystem::remove(content / "UI" / "UILose.json");
    host.LoadSceneFromJson(
        engine::Json::parse(R"({"objects": [{"name": "M", "components": [{"type": "UIManager", "ResourceDir": "Panels"}]}]})"),
        "Scene");
    game::UIManager::Instance()->PushUIPanel("UILose");
    EXPECT_NE(Panel("UILose"), nullptr);
    EXPECT_EQ(Calls(), (Lines{"UILose.DoOnEntering"}));
}

TEST_F(PanelStack, NamesMatchExactly) {
    LoadChapter(1);
    host.Frame(1 / 60.f);
    game::UIManager* m = game::UIManager::Instance();
    Calls().clear();
    log.Clear();
    for (const char* name : {"uilose", "UILose ", "UIlose", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(m->PushUIPanel(name), std::out_of_range);
    }
    // The play panel was paused each time before the failure; the stack is unchanged.
    EXPECT_EQ(Calls(), Lines(4, "PlayingOne.DoOnPausing"));
    EXPECT_EQ(m->StackedPanels(), (std::vector<game::UIBase*>{Panel("PlayingOne")}));
    EXPECT_EQ(RootsNamed("uilose") + RootsNamed("UILose"), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PanelStack, PushWithoutATemplateIsLoggedByTheHostAndPlayGoesOn) {
    std::filesystem::remove(content / "UI" / "UISuccess.json");
    // Overwrites the template with one that has no panel component. The two pushes thus fail for
    // different reasons: one has no template, the other has a template that is no panel.
    WriteText(content / "UI" / "UILose.json", R"({"name": "no panel here"})");
    LoadChapter(1, true,
                engine::Json::parse(R"([{"name": "Goal", "components": [{"type": "StackTestPusher", "panel": "UISuccess"}]},
                                        {"name": "Death", "components": [{"type": "StackTestPusher", "panel": "UILose"}]}])"));
    EXPECT_TRUE(log.Lines().empty());  // a missing template is skipped silently at registration
    host.Frame(1 / 60.f);
    // The second frame shows that a Start that threw is not run again, as there must still be
    // exactly two errors.
    host.Frame(1 / 60.f);

    Lines errors;
    for (const auto& l : log.Lines())
        if (l.rfind("Error in StackTestPusher.Start", 0) == 0) errors.push_back(l);
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(errors[0].find("UISuccess"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("no panel component"), std::string::npos) << errors[1];
    EXPECT_EQ(game::UIManager::Instance()->StackedPanels(), (std::vector<game::UIBase*>{Panel("PlayingOne")}));
    EXPECT_EQ(Calls(), (Lines{"PlayingOne.DoOnEntering", "PlayingOne.DoOnPausing", "PlayingOne.DoOnPausing"}));

    // The stack still works afterwards.
    game::UIManager::Instance()->PopUIPanel();
    EXPECT_TRUE(game::UIManager::Instance()->StackedPanels().empty());
}

}  // namespace
