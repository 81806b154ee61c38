// The chapter goals touched by a real player body: the goal house of chapters one and two and
// the goal flags of chapters three and four push "UISuccess" on the stack of the chapter in
// "level_num", and on no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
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
using engine::Json;

// A fixture panel: does nothing but exist.
class GoalTestPanel : public game::UIBase {};

const char* kManagers[] = {"UIManager", "SceneTwoUIManager", "SceneThreeUIManager", "SceneFourUIManager"};

class Goal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game::RegisterGameTypes();
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::TypeRegistry::Get().Add<GoalTestPanel>("GoalTestPanel");
        }
    }

    Goal() {
        std::filesystem::create_directories(content / "UI");
        datatest::WriteText(content / "UI" / "UISuccess.json",
                            R"({"name": "success", "components": [{"type": "GoalTestPanel"}]})");
    }

    // A scene with all four chapters' managers, the goal (a trigger box with `type`, its pivot at
    // `at`), the player and a body with another tag, both parked well above the goal.
    void Load(const char* type, engine::Vec3 at) {
        goalAt_ = at;
        Json objects = Json::array();
        for (const char* m : kManagers) objects.push_back({{"name", m}, {"components", {{{"type", m}}}}});
        objects.push_back(
            {{"name", "Goal"},
             {"position", {at.x, at.y, at.z}},
             {"components", {{{"type", "BoxCollider2D"}, {"size", {3, 3}}, {"isTrigger", true}}, {{"type", type}}}}});
        for (const char* body : {"Player", "Stranger"})
            objects.push_back({{"name", body},
                               {"tag", std::string(body) == "Player" ? "Player" : "Untagged"},
                               {"position", {at.x, at.y + 50, 0}},
                               {"components",
                                {{{"type", "Rigidbody2D"}, {"gravityScale", 0}},
                                 {{"type", "CircleCollider2D"}, {"radius", 0.3}}}}});
        host.LoadSceneFromJson(Json{{"objects", objects}}, "Fixture");
        host.Frame(1 / 60.f);
    }

    // Moves the named body onto the goal, or well away from it, and runs a few physics steps.
    void Move(const char* body, bool onGoal) {
        engine::Vec3 at = goalAt_;
        if (!onGoal) at.y += 50;
        host.FindByPath(body)->transform().SetPosition(at);
        for (int i = 0; i < 4; ++i) host.Frame(1 / 60.f);
    }

    // How many times "UISuccess" stands on each chapter's stack, chapters one to four.
    std::vector<int> Successes() {
        const game::PanelManager* managers[] = {game::UIManager::Instance(), game::SceneTwoUIManager::Instance(),
                                                game::SceneThreeUIManager::Instance(),
                                                game::SceneFourUIManager::Instance()};
        std::vector<int> out;
        for (const game::PanelManager* m : managers) {
            int n = 0;
            for (game::UIBase* p : m->StackedPanels())
                if (p && p->gameObject()->name == "UISuccess") ++n;
            out.push_back(n);
        }
        return out;
    }

    datatest::QuietLog quiet;
    TempFolder data;
    TempFolder content;
    engine::Engine host{testhost::Config(data.Path(), content.Path())};
    engine::Vec3 goalAt_;
};

using Counts = std::vector<int>;

TEST_F(Goal, TheHouseOpensTheSuccessPanelOfChaptersOneAndTwo) {
    struct Case {
        int levelNum;
        Counts successes;
    };
    const Case cases[] = {{1, {1, 0, 0, 0}}, {2, {0, 1, 0, 0}}, {3, {0, 0, 0, 0}}, {4, {0, 0, 0, 0}}, {0, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelNum);
        host.prefs().SetInt("level_num", c.levelNum);
        Load("ShopSave", {118, 0, 0});
        Move("Stranger", true);
        EXPECT_EQ(Successes(), (Counts{0, 0, 0, 0}));
        Move("Player", true);
        EXPECT_EQ(Successes(), c.successes);
        EXPECT_NE(host.FindByPath("Goal"), nullptr);  // the house stays
    }
}

TEST_F(Goal, TheHouseHasNoLatch) {
    host.prefs().SetInt("level_num", 1);
    Load("ShopSave", {118, 0, 0});
    Move("Player", true);
    Move("Player", false);
    Move("Player", true);
    EXPECT_EQ(Successes(), (Counts{2, 0, 0, 0}));
    // Staying inside is one entry, not one a frame.
    for (int i = 0; i < 30; ++i) host.Frame(1 / 60.f);
    EXPECT_EQ(Successes(), (Counts{2, 0, 0, 0}));
}

TEST_F(Goal, ChapterThreeAndFourGoalFlagsOpenTheirSuccessPanelAndGo) {
    struct Case {
        const char* what;
        int levelNum;
        float x;
        Counts successes;
    };
    const Case cases[] = {
        {"chapter three's goal window", 3, 0.5f, {0, 0, 1, 0}},
        {"chapter four's goal window", 4, 62.5f, {0, 0, 0, 1}},
        {"chapter four's window in chapter three", 3, 62.5f, {0, 0, 0, 0}},
        {"chapter three's window in chapter four", 4, 0.5f, {0, 0, 0, 0}},
        {"on chapter four's bound", 4, 63, {0, 0, 0, 0}},
        {"chapter three's window in chapter one", 1, 0.5f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.prefs().SetInt("level_num", c.levelNum);
        Load("RedFlag", {c.x, 0, 0});
        Move("Player", true);
        EXPECT_EQ(Successes(), c.successes);
        EXPECT_EQ(host.FindByPath("Goal"), nullptr);
        // A goal writes no checkpoint.
        for (const char* f : {"LevelOne.json", "LevelTwo.json", "LevelThree.json", "LevelFour.json"})
            EXPECT_FALSE(std::filesystem::exists(data / f)) << f;
    }
}

}  // namespace
