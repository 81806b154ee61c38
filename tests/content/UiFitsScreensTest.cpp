// The screen panels fit every window: on portrait, 4:3, 16:9 and ultra-wide screens every button
// of the title, the chapter select, the pause panel and the settings panel lies fully on screen,
// no two of one panel overlap, and a touch at a button's centre reaches that very button (the
// hit-test maps the canvas as the drawing does). Corner-anchored controls keep their corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "support/SceneHostTest.h"
#include "engine/core/Engine.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/GamePanelHome.h"
#include "game/flow/SettingsPanel.h"
#include "game/player/PlayerOne.h"
#include "support/HostConfig.h"

namespace {

struct Screen {
    int w, h;
};
const Screen kScreens[] = {{405, 720}, {1024, 768}, {960, 540}, {2400, 1080}};

std::string Name(const Screen& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const float e = 0.5f;  // edges that touch do not count
    return a.x < b.x + b.w - e && b.x < a.x + a.w - e && a.y < b.y + b.h - e && b.y < a.y + a.h - e;
}

class UiFitsScreens : public testhost::SceneHostTest {
protected:
    void Load(const char* scene) { LoadScene(scene); }

    // The shown, clickable buttons under a root (every one in the scene when it is null).
    std::vector<engine::Button*> ButtonsUnder(engine::GameObject* root) {
        std::vector<engine::Button*> out;
        for (engine::Button* b : host.FindObjectsOfType<engine::Button>()) {
            if (!b->isActiveAndEnabled() || !b->interactable) continue;
            bool under = root == nullptr;
            for (engine::GameObject* o = b->gameObject(); o && !under; o = o->parent()) under = o == root;
            if (under) out.push_back(b);
        }
        return out;
    }

    // Every button on screen, apart from the others, and the one a touch at its centre finds.
    void ExpectFits(const std::vector<engine::Button*>& buttons, size_t least) {
        EXPECT_GE(buttons.size(), least);
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(Name(s));
            host.input().SetScreenSize(s.w, s.h);
            std::vector<engine::Rect> rects;
            for (engine::Button* b : buttons) {
                SCOPED_TRACE(b->gameObject()->name);
                engine::Rect r = b->GetComponent<engine::UIRect>()->ScreenRect(s.w, s.h);
                EXPECT_GE(r.x, 0.f);
                EXPECT_GE(r.y, 0.f);
                EXPECT_LE(r.x + r.w, static_cast<float>(s.w));
                EXPECT_LE(r.y + r.h, static_cast<float>(s.h));
                EXPECT_EQ(engine::UISystem::ButtonAt(host, {r.x + r.w / 2, r.y + r.h / 2}), b);
                rects.push_back(r);
            }
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(Overlap(rects[i], rects[j]))
                        << buttons[i]->gameObject()->name << " and " << buttons[j]->gameObject()->name;
        }
    }

    game::SettingsPanel& OpenSettings() {
        auto* settings = host.FindObjectOfType<game::SettingsPanel>();
        EXPECT_NE(settings, nullptr);
        settings->Open();
        host.Frame(1 / 60.f);
        EXPECT_TRUE(settings->panel->activeInHierarchy());
        return *settings;
    }

};

TEST_F(UiFitsScreens, TheTitleAndItsSettings) {
    Load("Start");
    // As after a chapter was started: Continue shows beside Play, Settings and Quit.
    engine::GameObject* cont = host.FindByPath("Canvas/ContinueButton");
    ASSERT_NE(cont, nullptr);
    cont->SetActive(true);
    {
        SCOPED_TRACE("title");
        ExpectFits(ButtonsUnder(nullptr), 4);
    }
    SCOPED_TRACE("settings");
    game::SettingsPanel& settings = OpenSettings();
    ExpectFits(ButtonsUnder(settings.panel.get()), 10);
}

TEST_F(UiFitsScreens, TheChapterSelect) {
    Load("StartMenu");
    ExpectFits(ButtonsUnder(nullptr), 6);  // four chapters, start and close
}

TEST_F(UiFitsScreens, ThePausePanelAndItsSettingsKeepTheCornersInTheCorners) {
    host.prefs().SetInt("level_num", 1);
    Load("SceneOne");
    auto* home = host.FindObjectOfType<game::GamePanelHome>();
    ASSERT_NE(home, nullptr);
    // The pause button keeps the top-right corner on every screen, as far in as on the reference.
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(Name(s));
        host.input().SetScreenSize(s.w, s.h);
        const float scale = engine::Canvas::Scale(s.w, s.h);
        engine::Rect r = home->pauseButton->GetComponent<engine::UIRect>()->ScreenRect(s.w, s.h);
        host.input().SetScreenSize(960, 540);
        engine::Rect ref = home->pauseButton->GetComponent<engine::UIRect>()->ScreenRect(960, 540);
        EXPECT_NEAR(static_cast<float>(s.w) - (r.x + r.w), (960 - (ref.x + ref.w)) * scale, 0.01f);
        EXPECT_NEAR(static_cast<float>(s.h) - (r.y + r.h), (540 - (ref.y + ref.h)) * scale, 0.01f);
    }
    home->PauseGame();
    host.Frame(1 / 60.f);
    {
        SCOPED_TRACE("pause");
        ExpectFits(ButtonsUnder(home->panelGame.get()), 3);
    }
    SCOPED_TRACE("settings");
    game::SettingsPanel& settings = OpenSettings();
    ExpectFits(ButtonsUnder(settings.panel.get()), 10);
}

TEST(CanvasScale, TheReferenceFitsInsideTheScreen) {
    struct Case {
        int w, h;
        float scale;
    };
    const Case cases[] = {
        {960, 540, 1},       {1280, 720, 4 / 3.f}, {1920, 1080, 2}, {2400, 1080, 2},  // by the height
        {844, 390, 390 / 540.f},                                                         // a phone on its side
        {405, 720, 405 / 960.f}, {1024, 768, 1024 / 960.f},                             // by the width
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(engine::Canvas::Scale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
