// Every control a finger taps is big enough for a thumb and apart from the others, on every
// panel of the game, at every screen size a phone or the window gives it.
//
// The walk is generic: in each scene it makes every panel its chapter's panel manager can push,
// then shows, one at a time, every object that holds buttons and is hidden or sits right under a
// canvas (a panel, a sub-panel, a button shown only sometimes). With it shown, every shown button
// of that canvas must be at least kMinTap CSS pixels on its shorter side, lie on screen and
// inside the safe-area insets, and overlap no other. A panel added later is walked the same way.
//
// Sizes are in CSS pixels: the canvas scales linearly with the device's pixel ratio, so a
// layout at W x H CSS pixels is the layout of any W*k x H*k screen divided by k. The desktop
// window uses the same layout at its own pixel sizes (its smallest size is 640 x 360).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "support/SceneHostTest.h"
#include "engine/core/Engine.h"
#include "engine/media/Media.h"
#include "game/GameTypes.h"
#include "game/flow/PanelManager.h"
#include "game/player/PlayerOne.h"
#include "support/HostConfig.h"

namespace {

constexpr float kMinTap = 44;  // CSS pixels: about 7 mm under a thumb

struct Screen {
    int w, h;
    engine::Insets insets;  // CSS pixels
};
// Phones on their side (the game's way up), from the smallest to the widest, some with a notch,
// and the window at common sizes, upright ones included (it keeps at least 640 x 360).
const Screen kScreens[] = {
    {640, 360, {}},          {740, 360, {}},           {800, 360, {}},          {844, 390, {47, 21, 47, 0}},
    {915, 412, {}},          {932, 430, {59, 21, 59, 0}}, {1280, 720, {}},     {1920, 1080, {}},
    {2400, 1080, {}},        {640, 1136, {}},          {720, 1280, {}},         {1080, 2400, {}},
};

std::string Name(const Screen& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    const float e = 0.5f;  // edges that touch do not count
    return a.x < b.x + b.w - e && b.x < a.x + a.w - e && a.y < b.y + b.h - e && b.y < a.y + a.h - e;
}

std::string PathOf(engine::GameObject* o) {
    std::string p = o->name;
    for (engine::GameObject* a = o->parent(); a; a = a->parent()) p = a->name + "/" + p;
    return p;
}

class TapTargets : public testhost::SceneHostTest {
protected:

    void Load(const char* scene) {
        LoadScene(scene);
        // Every panel the chapter can show exists from here on (pushed once, then taken away).
        std::vector<game::PanelManager*> managers = host.FindObjectsOfType<game::PanelManager>();
        for (game::PanelManager* m : managers)
            for (const std::string& name : m->PanelNames()) {
                m->PushUIPanel(name);
                m->PopUIPanel();
            }
        host.Frame(0);
    }

    std::vector<engine::Button*> AllButtons() {
        std::vector<engine::Button*> out;
        host.ForEachObject([&](engine::GameObject* o) {
            if (auto* b = o->GetComponent<engine::Button>()) out.push_back(b);
        });
        return out;
    }
    static engine::GameObject* CanvasOf(engine::GameObject* o) {
        for (; o; o = o->parent())
            if (o->GetComponent<engine::Canvas>()) return o;
        return nullptr;
    }

    // Shows `state` (and what holds it) and checks every shown button of its canvas.
    void Walk(engine::GameObject* state, const std::string& scene, int* checked) {
        std::vector<std::pair<engine::GameObject*, bool>> was;
        for (engine::GameObject* a = state; a; a = a->parent()) was.push_back({a, a->activeSelf()});
        for (auto it = was.rbegin(); it != was.rend(); ++it) it->first->SetActive(true);
        engine::GameObject* canvas = CanvasOf(state);
        std::vector<engine::Button*> shown;
        for (engine::Button* b : AllButtons())
            if (b->isActiveAndEnabled() && b->interactable && CanvasOf(b->gameObject()) == canvas &&
                b->GetComponent<engine::UIRect>())
                shown.push_back(b);
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(scene + " with " + PathOf(state) + " shown, at " + Name(s));
            host.input().SetScreenSize(s.w, s.h);
            host.input().SetSafeInsets(s.insets);
            std::vector<engine::Rect> rects;
            for (engine::Button* b : shown) {
                engine::Rect r = b->GetComponent<engine::UIRect>()->ScreenRect(s.w, s.h);
                const std::string who = PathOf(b->gameObject());
                EXPECT_GE(std::min(r.w, r.h), kMinTap) << who << " is " << r.w << "x" << r.h;
                EXPECT_TRUE(r.x >= s.insets.left - 0.5f && r.y >= s.insets.bottom - 0.5f &&
                            r.x + r.w <= s.w - s.insets.right + 0.5f && r.y + r.h <= s.h - s.insets.top + 0.5f)
                    << who << " leaves the safe area: " << r.x << "," << r.y << " " << r.w << "x" << r.h;
                rects.push_back(r);
                ++*checked;
            }
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(Overlap(rects[i], rects[j]))
                        << PathOf(shown[i]->gameObject()) << " and " << PathOf(shown[j]->gameObject());
        }
        for (auto& [o, active] : was) o->SetActive(active);
    }

    // Every hidden or canvas-level holder of buttons in the loaded scene, walked in turn.
    int WalkScene(const std::string& scene) {
        std::set<engine::GameObject*> states;
        for (engine::Button* b : AllButtons())
            for (engine::GameObject* o = b->gameObject(); o; o = o->parent())
                if (!o->activeSelf() || (o->parent() && o->parent()->GetComponent<engine::Canvas>())) states.insert(o);
        int checked = 0;
        for (engine::GameObject* state : states) Walk(state, scene, &checked);
        return checked;
    }

};

const char* const kChapters[] = {"SceneOne", "SceneTwo", "SceneThree", "SceneFour"};

// Every scene but the chapters (below): the title, the chapter select, the ending, the practice
// ground and the sandboxes, and any scene added later.
TEST_F(TapTargets, EveryPanelOfEveryOtherScene) {
    int walked = 0;
    for (const std::string& scene : host.KnownScenes()) {
        if (std::find(std::begin(kChapters), std::end(kChapters), scene) != std::end(kChapters)) continue;
        SCOPED_TRACE(scene);
        Load(scene.c_str());
        if (WalkScene(scene) > 0) ++walked;
    }
    EXPECT_GE(walked, 2) << "the title and the chapter select at least have buttons";
}

TEST_F(TapTargets, EveryPanelOfEachChapter) {
    for (int i = 0; i < 4; ++i) {
        host.prefs().SetInt("level_num", i + 1);
        Load(kChapters[i]);
        EXPECT_GT(WalkScene(kChapters[i]), 0) << kChapters[i] << " has no buttons to walk";
    }
}

}  // namespace
