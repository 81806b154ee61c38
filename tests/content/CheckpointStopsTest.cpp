// Every checkpoint of every chapter, as a player respawning there meets it: the chapter is
// started at the checkpoint, the player dies and replays, and then stands still.
//  - Respawns are safe: for 1.5 s after the respawn no monster, bolt, shell or trap touches the
//    player and nothing kills it.
//  - Nothing that kills or is picked up is drawn under a touch control or a counter, on every
//    screen and control setting of the touch-layout test, while the player stands there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/data/JsonRecord.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/flow/UILose.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "support/HostConfig.h"
#include "tests/engine/DataTestSupport.h"

namespace {

using engine::Vec2;

struct Stop {
    int chapter;
    const char* node;
    float x, y;
};
// Where the flags, the chapter select and the success panel put the player.
const Stop kStops[] = {
    {1, "NodeOne", -7.17f, 0}, {1, "NodeTwo", 56, 0},  {1, "NodeThree", 101, 2},
    {2, "NodeOne", -8, 0},     {2, "NodeTwo", 31, 2},  {2, "NodeThree", 76, 2},
    {3, "NodeOne", -6, -3}, {3, "NodeTwo", 7, 7.48f}, {3, "NodeThree", 7.6f, 18.48f},
    {4, "NodeOne", -6, 2},     {4, "NodeOne", 7, 1},
};

std::string Name(const Stop& s) {
    std::ostringstream o;
    o << "chapter " << s.chapter << " " << s.node << " (" << s.x << ", " << s.y << ")";
    return o.str();
}

// What can kill, by the component that makes it so or by the tag the player reacts to.
const std::set<std::string> kHazardTypes = {"Bee",    "Cannon",    "Doghut",    "FallWall", "FireBall", "FireOne",
                                            "Flappy", "FlappyBullet", "Gobanner", "Hfire",    "Huoyan",   "Knife",
                                            "Monone", "Paodanone", "Paodaotwo", "Snake",    "Zhu"};
const std::set<std::string> kHazardTags = {"MonsterOne", "MonsterTwoSnake", "Jingji",    "Bee",      "Huoyan",
                                           "Gobanner",   "Paodan",          "Paodantwo", "Konglong", "Doghut"};
// What the player picks up or reaches.
const std::set<std::string> kPickupTypes = {"Coin", "BtcCoin", "KeyYaoshi", "MushRoomGreen", "MushRoomTime", "RedFlag",
                                            "ShopSave"};

bool HasType(engine::GameObject* o, const std::set<std::string>& types) {
    for (auto& c : o->components())
        if (c->alive() && types.count(c->TypeName())) return true;
    return false;
}
// Every object of the scene, active or not, depth first.
std::vector<engine::GameObject*> AllObjects(engine::Engine& e) {
    std::vector<engine::GameObject*> out;
    std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* o) {
        out.push_back(o);
        for (engine::GameObject* c : o->children()) walk(c);
    };
    for (engine::GameObject* r : e.roots()) walk(r);
    return out;
}

bool IsHazard(engine::GameObject* o) { return HasType(o, kHazardTypes) || kHazardTags.count(o->tag); }

struct Box {
    Vec2 min, max;
    bool Overlaps(const Box& b, float margin = 0) const {
        return min.x - margin < b.max.x && b.min.x < max.x + margin && min.y - margin < b.max.y &&
               b.min.y < max.y + margin;
    }
};

bool ColliderBox(engine::GameObject* o, Box& out) {
    bool any = false;
    for (engine::Collider2D* c : o->GetComponents<engine::Collider2D>()) {
        Vec2 a, b;
        if (!c->enabled() || !c->Bounds(a, b)) continue;
        out = any ? Box{{std::min(out.min.x, a.x), std::min(out.min.y, a.y)},
                        {std::max(out.max.x, b.x), std::max(out.max.y, b.y)}}
                  : Box{a, b};
        any = true;
    }
    return any;
}

class CheckpointStops : public ::testing::TestWithParam<Stop> {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }
    void SetUp() override {
        testhost::DropCarriedPlayer(host);
    }

    static constexpr float kDt = 1 / 60.f;

    engine::GameObject* Player() { return host.FindWithTag("Player"); }
    bool Dying() {
        if (game::PlayerOne* p = game::PlayerOne::Instance.get(); p && p->isDeading) return true;
        if (game::PlayerConllisions* p = game::PlayerConllisions::Instance.get(); p && p->isDeading) return true;
        return false;
    }

    // Starts the chapter at the stop, lets the player stand there for `before` seconds (so that
    // the monsters of other sections, which a respawn does not put back, may be anywhere on their
    // way), dies and replays; then calls `each` after every frame of `seconds` of standing still,
    // with the time since the replay.
    void RespawnAndStand(const Stop& s, float seconds, const std::function<void(float)>& each, float before = 0.5f) {
        const game::ChapterInfo* c = game::Chapter(s.chapter);
        ASSERT_NE(c, nullptr);
        host.prefs().SetInt("level_num", s.chapter);
        host.prefs().SetInt("level_max_num", s.chapter);
        host.prefs().SetString("level_name", std::string(c->levelName));
        game::GuanKaBean b;
        b.type = std::string(c->levelName);
        b.name = s.node;
        b.tag = std::string(c->tag);
        b.x = s.x;
        b.y = s.y;
        datatest::WriteText(data.Path() / std::string(c->checkpointFile), engine::ToJson(b));
        host.LoadSceneNow(std::string(c->sceneName));
        for (int i = 0; i < static_cast<int>(std::lround(before / kDt)); ++i) host.Frame(kDt);
        ASSERT_FALSE(Dying()) << "the player died before the respawn, standing " << before << " s";
        if (s.chapter == 4)
            game::PlayerConllisions::Instance->GoDie();
        else
            game::PlayerOne::Instance->GoDie();
        host.Frame(kDt);
        auto* lose = host.FindObjectOfType<game::UILose>();
        ASSERT_NE(lose, nullptr) << "no failure panel";
        lose->OnRePlayClick();
        host.Frame(kDt);
        ASSERT_FALSE(Dying());
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            host.Frame(kDt);
            each(static_cast<float>(i + 1) * kDt);
        }
    }

    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Engine host{testhost::Config(data.Path())};
};

// The gap between two boxes (0 when they touch or overlap).
float Gap(const Box& a, const Box& b) {
    const float dx = std::max({a.min.x - b.max.x, b.min.x - a.max.x, 0.f});
    const float dy = std::max({a.min.y - b.max.y, b.min.y - a.max.y, 0.f});
    return std::sqrt(dx * dx + dy * dy);
}

TEST_P(CheckpointStops, NothingReachesTheRespawnWithinOneAndAHalfSeconds) {
    const Stop s = GetParam();
    // A hazard counts as reaching the player when it comes this close: a monster that walks into
    // the player is gone in the same step, so the touch itself is never seen between frames.
    constexpr float kReach = 0.1f;
    std::string found;
    // The chapter's other sections are not put back by the respawn: the death comes after a
    // different wait each time, so their monsters meet the respawn at different points of their
    // rounds.
    for (float before = 0.5f; before < 5 && found.empty(); before += 0.5f) {
        std::vector<std::pair<engine::Ref<engine::GameObject>, float>> wasNear;  // hazards within a unit
        if (before > 0.5f) SetUp();
        RespawnAndStand(
            s, 1.5f,
            [&](float t) {
                if (!found.empty()) return;
                engine::GameObject* player = Player();
                Box me;
                if (!player || !ColliderBox(player, me)) return;
                auto reached = [&](engine::GameObject* o) {
                    std::ostringstream m;
                    m << o->Path() << " reaches the player " << t << " s after the respawn (death after " << before
                      << " s)";
                    found = m.str();
                };
                for (auto& [o, gap] : wasNear)
                    if (o && !o->activeInHierarchy() && gap < 0.5f) return reached(o.get());  // gone on touching
                wasNear.clear();
                for (engine::GameObject* o : AllObjects(host)) {
                    if (o == player || !o->activeInHierarchy() || !IsHazard(o)) continue;
                    Box it;
                    if (!ColliderBox(o, it)) continue;
                    const float gap = Gap(it, me);
                    if (gap < kReach) return reached(o);
                    if (gap < 1) wasNear.push_back({engine::Ref<engine::GameObject>(o), gap});
                }
                if (Dying()) {
                    std::ostringstream m;
                    m << "the player dies " << t << " s after the respawn (death after " << before << " s)";
                    found = m.str();
                }
            },
            before);
    }
    EXPECT_EQ(found, "") << Name(s);
}

struct Screen {
    int w, h;
};
const Screen kScreens[] = {{405, 720}, {960, 540}, {1280, 720}, {1920, 1080}, {2400, 1080}};

TEST_P(CheckpointStops, NothingDangerousOrToTakeIsDrawnUnderTheControlsOrCounters) {
    const Stop s = GetParam();
    std::set<std::string> faults;
    int frame = 0;
    RespawnAndStand(
        s, 3.f,
        [&](float) {
        if (++frame % 6) return;
        engine::Camera* cam = engine::Camera::Main();
        auto* kit = host.FindObjectOfType<engine::TouchControls>();
        ASSERT_NE(cam, nullptr);
        ASSERT_NE(kit, nullptr);
        std::vector<std::pair<engine::GameObject*, Box>> drawn;
        for (engine::GameObject* o : AllObjects(host)) {
            if (!o->activeInHierarchy() || !(IsHazard(o) || HasType(o, kPickupTypes))) continue;
            auto* sr = o->GetComponent<engine::SpriteRenderer>();
            Box b;
            if (sr && sr->enabled() && sr->Bounds(b.min, b.max)) drawn.push_back({o, b});
        }
        std::vector<engine::GameObject*> counters;
        for (const std::string& path : cam->clearOf)
            if (engine::GameObject* o = host.FindByPath(path); o && o->activeInHierarchy()) counters.push_back(o);
        EXPECT_FALSE(counters.empty()) << "the camera keeps clear of no counters";
        for (const Screen& sc : kScreens)
            for (float size : {0.75f, 1.f, 1.5f})
                for (bool left : {false, true})
                    for (float inset : {0.f, 48.f}) {
                        kit->sizeScale = size;
                        kit->leftHanded = left;
                        host.input().SetScreenSize(sc.w, sc.h);
                        host.input().SetSafeInsets({inset, inset / 2, inset, 0});
                        const engine::CameraView v = cam->ViewFor(sc.w, sc.h);
                        const engine::TouchControls::Layout& l = kit->Current();
                        std::vector<std::pair<Vec2, float>> discs{{l.stick, l.stickRadius}};
                        for (Vec2 b : l.buttons) discs.push_back({b, l.buttonRadius});
                        std::vector<engine::Rect> rects;
                        for (engine::GameObject* c : counters)
                            rects.push_back(c->GetComponent<engine::UIRect>()->ScreenRect(sc.w, sc.h));
                        engine::GameObject* player = Player();
                        std::ostringstream setting;
                        setting << sc.w << "x" << sc.h << " size " << size << (left ? " left-handed" : "")
                                << (inset > 0 ? " inset" : "");
                        // The player and the rows a unit and a half either side of its centre
                        // (its floor, a pit's edge, a step) are shown.
                        if (player) {
                            const Vec2 at = player->transform().position().xy();
                            for (Vec2 d : {Vec2{-0.5f, -1.5f}, Vec2{0.5f, 1.5f}}) {
                                const Vec2 q = v.ToScreen(at + d);
                                if (q.x < v.x0 - 0.5f || q.x > v.x1 + 0.5f || q.y < v.bandBottom - 0.5f ||
                                    q.y > v.bandTop + 0.5f)
                                    faults.insert("the rows around the player are not shown at " + setting.str());
                            }
                        }
                        for (const auto& [o, b] : drawn) {
                            // The drawn picture on the screen, cut to the world's columns.
                            Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
                            for (Vec2 corner : {b.min, b.max, Vec2{b.min.x, b.max.y}, Vec2{b.max.x, b.min.y}}) {
                                const Vec2 p = v.ToScreen(corner);
                                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
                            }
                            // What the player meets next (within 8 units sideways and 3 up or
                            // down) shows whole from top to bottom when it is in view sideways:
                            // the camera frames it between the bands.
                            const bool near = player && std::abs(b.min.x + b.max.x - 2 * player->transform().position().x) < 16 &&
                                              std::abs(b.min.y + b.max.y - 2 * player->transform().position().y) < 6;
                            if (near && hi.x > v.x0 && lo.x < v.x1 &&
                                (lo.y < v.bandBottom - 0.5f || hi.y > v.bandTop + 0.5f))
                                faults.insert(o->Path() + " is cut off by the edge of the view at " + setting.str());
                            // Cut to the world's rectangle: nothing of the world is drawn outside.
                            lo = {std::max(lo.x, v.x0), std::max(lo.y, v.bandBottom)};
                            hi = {std::min(hi.x, v.x1), std::min(hi.y, v.bandTop)};
                            if (lo.x >= hi.x || lo.y >= hi.y) continue;  // not drawn
                            std::string under;
                            for (const auto& [c, r] : discs) {
                                const float dx = std::max({lo.x - c.x, 0.f, c.x - hi.x});
                                const float dy = std::max({lo.y - c.y, 0.f, c.y - hi.y});
                                if (dx * dx + dy * dy < r * r) under = &c == &discs[0].first ? "the stick" : "a button";
                            }
                            for (size_t i = 0; i < rects.size(); ++i) {
                                const engine::Rect& r = rects[i];
                                if (lo.x < r.x + r.w && r.x < hi.x && lo.y < r.y + r.h && r.y < hi.y)
                                    under = counters[i]->Path();
                            }
                            if (!under.empty()) {
                                faults.insert(o->Path() + " under " + under + " at " + setting.str());
                            }
                        }
                    }
        },
        2.f);  // the camera has come to the checkpoint before the death
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_EQ(all, "") << Name(s);
}

INSTANTIATE_TEST_SUITE_P(EveryChapter, CheckpointStops, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                             std::string n = "Chapter" + std::to_string(info.param.chapter) + info.param.node;
                             if (info.param.chapter == 4 && info.param.x > 0) n += "Skip";
                             return n;
                         });

}  // namespace
