// Every chapter's golden runs played in the game itself, frame by frame, at 60 and 144 frames a
// second and on every screen of the touch-layout test, watching what the camera shows:
//  - the cat's body stays wholly inside the drawn world (between the controls' band and the
//    counters' band, within the side margins), with a small margin, at every frame of play, the
//    highest air jumps included;
//  - the view never shows below the height the chapter's camera is set at (under the floors
//    and pits), and in the tower of chapter three never past its walls or under its floor;
//  - in chapter three the cat stays near the middle of the view sideways, unless the view
//    already stands against a wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/headless/Replay.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/Log.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/player/FollowPlayer.h"
#include "game/player/PlayerConllisions.h"
#include "game/player/PlayerOne.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/ProgressKeys.h"
#include "support/ChapterTour.h"
#include "support/HostConfig.h"
#include "tests/engine/DataTestSupport.h"

namespace {

using engine::Vec2;

struct GoldenRun {
    int chapter;
    const char* node;
    float x, y;
    const char* replay;  // written at 60 frames a second
    long frames;         // at 60, a little after the goal
    bool at144 = true;   // false: the run does not hold at 144 (the pig pen's phase)
};
const GoldenRun kRuns[] = {
    {1, "NodeOne", -7.17f, 0, "chapter1_golden_one.replay", 2760},
    {1, "NodeTwo", 56, 0, "chapter1_golden_two.replay", 1370},
    {1, "NodeThree", 101, 2, "chapter1_golden_three.replay", 450},
    {2, "NodeOne", -8, 0, "chapter2_golden_one.replay", 3060},
    {2, "NodeTwo", 31, 2, "chapter2_golden_two.replay", 2200, false},
    {2, "NodeThree", 76, 2, "chapter2_golden_three.replay", 1200},
    {3, "NodeOne", -6, -3, "chapter3_golden_one.replay", 4000},
    {3, "NodeTwo", 7, 7.48f, "chapter3_golden_two.replay", 2600},
    {3, "NodeThree", 7.6f, 18.48f, "chapter3_golden_three.replay", 1000},
    {4, "NodeOne", -6, 2, "chapter4_golden.replay", 2520},
    {4, "NodeOne", 7, 1, "chapter4_golden_seven.replay", 2040},
};
struct Screen {
    int w, h;
};
const Screen kScreens[] = {{405, 720}, {960, 540}, {1280, 720}, {1920, 1080}, {2400, 1080}};

struct Case {
    GoldenRun run;
    int hz;
};
std::vector<Case> Cases() {
    std::vector<Case> all;
    for (const GoldenRun& r : kRuns)
        for (int hz : {60, 144})
            if (hz == 60 || r.at144) all.push_back({r, hz});
    return all;
}

struct Box {
    Vec2 min, max;
};
// The cat's body as drawn: its picture, or its colliders when it shows none. (The colliders of a
// body just moved to a checkpoint still stand where it was until the next physics step.)
bool BodyBox(engine::GameObject* o, Box& out) {
    if (auto* sr = o->GetComponent<engine::SpriteRenderer>(); sr && sr->enabled() && sr->Bounds(out.min, out.max)) return true;
    bool any = false;
    for (engine::Collider2D* c : o->GetComponents<engine::Collider2D>()) {
        Vec2 a, b;
        if (!c->enabled() || !c->Bounds(a, b)) continue;
        out = any ? Box{{std::min(out.min.x, a.x), std::min(out.min.y, a.y)}, {std::max(out.max.x, b.x), std::max(out.max.y, b.y)}}
                  : Box{a, b};
        any = true;
    }
    return any;
}

// The world rectangle a view shows, in world units (its corners turned back into the world).
Box Shown(const engine::CameraView& v) {
    const float rad = v.turn * 3.14159265f / 180.f;
    const float c = std::cos(rad), s = std::sin(rad);
    const float hw = (v.x1 - v.x0) / 2 / v.ppu, hh = (v.bandTop - v.bandBottom) / 2 / v.ppu;
    Box out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (Vec2 l : {Vec2{-hw, -hh}, Vec2{hw, -hh}, Vec2{-hw, hh}, Vec2{hw, hh}}) {
        const Vec2 w{v.centre.x + l.x * c - l.y * s, v.centre.y + l.x * s + l.y * c};
        out.min = {std::min(out.min.x, w.x), std::min(out.min.y, w.y)};
        out.max = {std::max(out.max.x, w.x), std::max(out.max.y, w.y)};
    }
    return out;
}

std::string Where(long frame, int hz, engine::GameObject* player, engine::GameObject* cam) {
    char line[200];
    const auto p = player ? player->transform().position() : engine::Vec3{}, c = cam->transform().position();
    std::snprintf(line, sizeof line, "frame %ld (%.2f s): cat (%.2f, %.2f), camera (%.2f, %.2f)", frame,
                  static_cast<double>(frame) / hz, p.x, p.y, c.x, c.y);
    return line;
}

class GoldenRunView : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }
};

// Plays `replayText` (written at 60 frames a second) from the run's checkpoint for `frames60`
// sixtieths of a second at c.hz on every screen and checks every frame of play; with `toGoal`
// the run must reach the chapter's goal.
// `highest`, when given, gets the greatest height the cat's centre reached.
void Watch(const Case& c, const std::string& replayText, long frames60, bool toGoal, float* highest = nullptr) {
    const game::ChapterInfo* info = game::Chapter(c.run.chapter);
    ASSERT_NE(info, nullptr);
    const float dt = 1.f / static_cast<float>(c.hz);
    const long frames = frames60 * c.hz / 60 + 1;
    // Units of world the cat's body keeps from the edges of the view.
    constexpr float kMargin = 0.1f;
    // Chapter three: the cat's distance from the middle of the view, as a share of the view's
    // half width, that counts as comfortable.
    constexpr float kComfortable = 0.5f;

    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        datatest::QuietLog quiet;
        datatest::TempFolder data;
        engine::LogCapture log;
        engine::Engine host{testhost::Config(data.Path())};
        testhost::DropCarriedPlayer(host);
        host.input().SetScreenSize(sc.w, sc.h);
        host.prefs().SetInt("level_num", c.run.chapter);
        host.prefs().SetInt("level_max_num", c.run.chapter);
        host.prefs().SetString("level_name", std::string(info->levelName));
        game::GuanKaBean b;
        b.type = std::string(info->levelName);
        b.name = c.run.node;
        b.tag = std::string(info->tag);
        b.x = c.run.x;
        b.y = c.run.y;
        datatest::WriteText(data.Path() / std::string(info->checkpointFile), engine::ToJson(b));
        std::string error;
        std::optional<engine::Replay> replay = engine::Replay::Parse(replayText, &error);
        ASSERT_TRUE(replay) << error;
        replay->PlaceByTime(60, dt);
        host.LoadSceneNow(std::string(info->sceneName));

        engine::GameObject* camObject = host.FindByPath("Main Camera");
        ASSERT_NE(camObject, nullptr);
        auto* cam = camObject->GetComponent<engine::Camera>();
        auto* follow = camObject->GetComponent<game::FollowPlayer>();
        ASSERT_NE(cam, nullptr);
        ASSERT_NE(follow, nullptr);
        // The camera's own rows as the scene sets it: what lies below them (under the floors)
        // is never shown.
        const float restLocalY = [&] {
            const float rad = camObject->transform().rotation() * 3.14159265f / 180.f;
            const auto p = camObject->transform().position();
            return -p.x * std::sin(rad) + p.y * std::cos(rad);
        }();
        // The tower's walls and floor, once its play panel is up.
        Box walls{};
        const bool tower = c.run.chapter == 3;
        bool wallsFound = false;
        auto findWalls = [&] {
            engine::GameObject* w = host.FindByPath("PlayingThree/Grid/Walls");
            engine::GameObject* fl = host.FindByPath("PlayingThree/Grid/Floors");
            Box floors;
            if (!w || !fl || !BodyBox(w, walls) || !BodyBox(fl, floors)) return false;
            walls.min.y = floors.min.y;
            return true;
        };

        std::vector<std::string> faults;
        int outOfView = 0, pastTheWorld = 0, offCentre = 0;
        long firstPast[4] = {-1, -1, -1, -1};
        float worst = 0;
        for (long f = 0; f < frames; ++f) {
            replay->Apply(host, f);
            host.Frame(dt);
            const bool dying = (game::PlayerOne::Instance && game::PlayerOne::Instance->isDeading) ||
                               (game::PlayerConllisions::Instance && game::PlayerConllisions::Instance->isDeading);
            ASSERT_FALSE(dying) << Where(f, c.hz, host.FindWithTag("Player"), camObject);
            if (!follow->enabled()) continue;  // not in play (the goal's panel is up)
            if (tower && !wallsFound) {
                wallsFound = findWalls();
                ASSERT_TRUE(wallsFound) << "the tower has no walls or floor";
            }
            engine::GameObject* player = host.FindWithTag("Player");
            Box body;
            if (!player || !player->activeInHierarchy() || !BodyBox(player, body)) continue;
            if (highest) *highest = std::max(*highest, player->transform().position().y);
            const engine::CameraView v = cam->ViewFor(sc.w, sc.h);
            // The body on the screen, against the world's rectangle less the margin.
            Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
            for (Vec2 q : {body.min, body.max, Vec2{body.min.x, body.max.y}, Vec2{body.max.x, body.min.y}}) {
                const Vec2 s = v.ToScreen(q);
                lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
                hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
            }
            const float m = kMargin * v.ppu;
            // How far past each edge (left, right, bottom, top) it reaches; the first frame past
            // each one is reported.
            const float past[4] = {v.x0 + m - lo.x, hi.x - (v.x1 - m), v.bandBottom + m - lo.y, hi.y - (v.bandTop - m)};
            static const char* const kEdges[4] = {"left", "right", "bottom", "top"};
            for (int e = 0; e < 4; ++e) {
                if (past[e] <= 0.5f) continue;  // half a pixel
                worst = std::max(worst, past[e] / v.ppu);
                ++outOfView;
                if (firstPast[e] >= 0) continue;
                firstPast[e] = f;
                faults.push_back(Where(f, c.hz, player, camObject) + ": the cat is " + std::to_string(past[e] / v.ppu) +
                                 " units past the " + kEdges[e] + " of the view");
            }
            // Nothing under the chapter: the camera's own rows never go below where the scene
            // set them, and the tower's view stays within its walls and above its floor.
            const float rad = v.turn * 3.14159265f / 180.f;
            const auto cp = camObject->transform().position();
            const float localY = -cp.x * std::sin(rad) + cp.y * std::cos(rad);
            const Box shown = Shown(v);
            constexpr float kPx = 0.02f;
            const bool below = !tower && localY < restLocalY - kPx;
            const bool outside = tower && (shown.min.x < walls.min.x - kPx || shown.max.x > walls.max.x + kPx ||
                                           shown.min.y < walls.min.y - kPx);
            if ((below || outside) && pastTheWorld++ < 3)
                faults.push_back(Where(f, c.hz, player, camObject) + (below ? ": the view is below the chapter's floor rows"
                                                                            : ": the view shows past the tower's walls or floor"));
            if (tower) {
                const float half = (shown.max.x - shown.min.x) / 2;
                const float off = (player->transform().position().x - (shown.min.x + shown.max.x) / 2) / half;
                const bool stopped = off > 0 ? shown.max.x >= walls.max.x - kPx : shown.min.x <= walls.min.x + kPx;
                if (std::abs(off) > kComfortable && !stopped && offCentre++ < 3)
                    faults.push_back(Where(f, c.hz, player, camObject) + ": the cat stands " + std::to_string(off) +
                                     " of the half width from the middle, and the view could still move");
            }
        }
        int goals = 0;
        for (const std::string& l : log.Lines()) goals += l == "成功场景：DoOnEntering";
        if (toGoal) {
            EXPECT_EQ(goals, 1) << "the golden run does not reach the goal in play";
        }
        std::string all;
        for (const std::string& f : faults) all += f + "\n";
        EXPECT_EQ(outOfView, 0) << "worst " << worst << " units out\n" << all;
        EXPECT_EQ(pastTheWorld, 0) << all;
        EXPECT_EQ(offCentre, 0) << all;
    }
}

TEST_P(GoldenRunView, TheCatStaysInViewAndTheViewInsideTheChapter) {
    const Case c = GetParam();
    Watch(c, chaptertour::ReadReplay(c.run.replay), c.run.frames, true);
}

// The highest the cat gets from a floor: a ground jump and the air jump at the top of it
// (chapter four's body has no air jump; its second press does nothing), then the landing.
const char kHighestJump[] = "30 key Space down\n35 key Space up\n68 key Space down\n73 key Space up\n";
TEST_P(GoldenRunView, TheCatStaysInViewThroughTheHighestJumpFromEachCheckpoint) {
    Watch(GetParam(), kHighestJump, 200, false);
}

// The same jump from floors above the checkpoints' (a record put there stands the cat on them).
class HighFloorView : public GoldenRunView {};
TEST_P(HighFloorView, TheCatStaysInViewThroughTheHighestJump) {
    float highest = -1e9f;
    Watch(GetParam(), kHighestJump, 200, false, &highest);
    EXPECT_GT(highest, GetParam().run.y + 3.5f) << "the cat did not jump from that floor";
}
INSTANTIATE_TEST_SUITE_P(HighFloors, HighFloorView,
                         ::testing::Values(Case{{1, "NodeOne", 22.5f, 3, "", 0}, 60}, Case{{1, "NodeOne", 22.5f, 3, "", 0}, 144}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "ChapterOneCoinBricksAt" + std::to_string(info.param.hz);
                         });

INSTANTIATE_TEST_SUITE_P(EveryChapter, GoldenRunView, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.run.replay;
                             n = n.substr(0, n.find('.'));
                             n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
                             return n + "At" + std::to_string(info.param.hz);
                         });

}  // namespace
