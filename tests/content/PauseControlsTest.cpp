// The pause controls as the chapter scenes carry them: every field set, the pause panel hidden at
// start, and every button clear of the stick's and the jump button's touch areas on screens from
// the reference size to a wide phone; and the practice ground with the level timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/GamePanelHome.h"
#include "game/player/PlayerOne.h"
#include "game/progress/GameManager.h"
#include "support/HostConfig.h"

namespace {

// The least distance from a circle's centre to a rectangle, in pixels (0 inside it).
float Distance(const engine::Rect& r, engine::Vec2 p) {
    float dx = std::max({r.x - p.x, 0.f, p.x - (r.x + r.w)});
    float dy = std::max({r.y - p.y, 0.f, p.y - (r.y + r.h)});
    return std::sqrt(dx * dx + dy * dy);
}

class PauseControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }
    void SetUp() override {
        testhost::DropCarriedPlayer(host);
    }

    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
};

TEST_F(PauseControls, EveryChapterCarriesThemClearOfTheStickAndTheJumpButton) {
    const char* scenes[] = {"SceneOne", "SceneTwo", "SceneThree", "SceneFour"};
    const int screens[][2] = {{960, 540}, {1280, 720}, {2340, 1080}, {1024, 768}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(scenes[i]);
        host.prefs().SetInt("level_num", i + 1);
        host.LoadSceneNow(scenes[i]);
        host.Frame(1 / 60.f);
        auto* p = host.FindObjectOfType<game::GamePanelHome>();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->pauseButton && p->panelGame && p->continueButton && p->homeButton && p->coinValue &&
                    p->dieValue && p->testButton && p->testButtonTwo && p->testButtonThree);
        EXPECT_FALSE(p->panelGame->activeInHierarchy());
        EXPECT_TRUE(p->coinValue->gameObject()->activeInHierarchy());
        EXPECT_TRUE(p->dieValue->gameObject()->activeInHierarchy());
        std::vector<engine::Button*> buttons = {p->pauseButton.get(), p->continueButton.get(), p->homeButton.get(),
                                                p->testButton.get(), p->testButtonTwo.get(), p->testButtonThree.get()};
        std::vector<engine::Button*> distinct = buttons;
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // Drawn over the result panels, so a pause during the countdown shows.
        auto* canvas = p->gameObject()->GetComponentInParent<engine::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_GT(canvas->sortingOrder, 10);

        auto* kit = host.FindObjectOfType<engine::TouchControls>();
        ASSERT_NE(kit, nullptr);
        for (const auto& size : screens) {
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
            host.input().SetScreenSize(size[0], size[1]);
            const float s = kit->Scale();
            for (engine::Button* b : buttons) {
                SCOPED_TRACE(b->gameObject()->name);
                engine::Rect r = b->GetComponent<engine::UIRect>()->ScreenRect(size[0], size[1]);
                EXPECT_GT(Distance(r, kit->JoystickCentre()), kit->joystickHitRadius * s);
                for (size_t k = 0; k < kit->buttonNames.size(); ++k)
                    EXPECT_GT(Distance(r, kit->ButtonCentre(k)), kit->buttonHitRadius * s);
                EXPECT_GE(r.x, 0.f);
                EXPECT_LE(r.x + r.w, static_cast<float>(size[0]));
            }
            // The pause button: in the top band, at least 48 reference pixels square.
            engine::Rect pause = p->pauseButton->GetComponent<engine::UIRect>()->ScreenRect(size[0], size[1]);
            EXPECT_GT(pause.y, 0.75f * static_cast<float>(size[1]));
            EXPECT_GE(pause.w, 48 * s);
            EXPECT_GE(pause.h, 48 * s);
        }
    }
}

TEST_F(PauseControls, ThePracticeGroundHoldsThePlayerAndShowsTheTimer) {
    host.prefs().SetInt("level_num", 1);
    host.LoadSceneNow("Practice");
    for (int f = 0; f < 60 * 6; ++f) host.Frame(1 / 60.f);
    EXPECT_EQ(host.FindObjectOfType<game::GamePanelHome>(), nullptr);  // the timer only
    auto* m = game::GameManager::Instance.get();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->player(), nullptr);
    const engine::Vec3 at = m->player()->transform().position();
    EXPECT_NEAR(at.x, -148.f, 0.1f);
    EXPECT_NEAR(at.y, -0.55f, 0.1f);  // standing on the floor, whose top is at -1
    EXPECT_TRUE(game::PlayerOne::Instance && game::PlayerOne::Instance->gameObject() == m->player());
    EXPECT_EQ(m->timeText->text, std::to_string(host.prefs().GetInt("timeNum")));
    EXPECT_NEAR(host.prefs().GetInt("timeNum"), 4, 1);
}

}  // namespace
