// Game time follows real time whatever the refresh rate: a body moving at a steady speed is drawn
// where that speed puts it after the game time gone by, on every drawn frame, however unevenly
// the frames come; in the background no game time passes and coming back makes no jump; and
// fixed-frame runs turn real time into whole 1/60 s frames.
#include <cmath>
#include <vector>

#include "engine/backend/sdl/GameClock.h"
#include "engine/backend/sdl/Renderer.h"
#include "engine/physics/Physics.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

constexpr float kSpeed = 3;  // units per second
constexpr float kStep = engine::Time::kFixedStep;

class SdlPacingTest : public enginetest::EngineTest {
protected:
    // A body gliding right at a steady speed with nothing in its way.
    void LoadGlider() {
        Load(R"({"gravity": [0, 0], "objects": [
          {"name": "Glider", "components": [{"type": "Rigidbody2D"}, {"type": "CircleCollider2D", "radius": 0.5}],
           "children": [{"name": "Rider", "position": [0, 1, 0]}]}]})");
        Obj("Glider")->GetComponent<engine::Rigidbody2D>()->SetVelocity({kSpeed, 0});
    }
    // Where drawing puts an object this frame.
    float DrawnX(const std::string& path) {
        engine::GameObject* o = Obj(path);
        return o->transform().position().x + engine::Renderer::DrawOffset(*o, engine::PhysicsAlpha(E())).x;
    }
};

TEST_F(SdlPacingTest, BodiesCoverTheSameDistancePerSecondAtAnyFrameRate) {
    const std::vector<std::vector<double>> patterns = {
        {1.0 / 60},
        {1.0 / 144},
        {1.0 / 30},
        {1.0 / 30, 1.0 / 144, 1.0 / 60, 1.0 / 144, 1.0 / 45, 0.004, 1.0 / 75},
    };
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.size() == 1 ? std::to_string(1 / pattern[0]) + " Hz" : "uneven");
        NewEngine();
        LoadGlider();
        engine::GameClock clock;
        double now = 100;
        clock.Tick(E(), now, true);
        for (size_t i = 0; now < 102; ++i) {
            now += pattern[i % pattern.size()];
            ASSERT_EQ(clock.Tick(E(), now, true), 1);
            double t = E().time().time;
            // Drawing shows the body one physics step behind, smoothly in between steps.
            if (t >= kStep) {
                ASSERT_NEAR(DrawnX("Glider"), kSpeed * (t - kStep), 1e-3) << "at game time " << t;
                ASSERT_NEAR(DrawnX("Glider/Rider"), kSpeed * (t - kStep), 1e-3) << "children ride along";
            }
        }
        EXPECT_NEAR(E().time().time, 2.0, 0.04);
    }
}

TEST_F(SdlPacingTest, NoGameTimePassesInTheBackgroundAndPlayResumesWithoutAJump) {
    LoadGlider();
    engine::GameClock clock;
    double now = 0;
    clock.Tick(E(), now, true);
    for (int i = 0; i < 30; ++i) clock.Tick(E(), now += 1.0 / 60, true);
    double before = E().time().time;
    float drawnBefore = DrawnX("Glider");
    long framesBefore = clock.framesRun();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(clock.Tick(E(), now += 0.1, false), 0);  // five seconds away
    EXPECT_EQ(E().time().time, before);
    EXPECT_EQ(clock.framesRun(), framesBefore);
    EXPECT_EQ(DrawnX("Glider"), drawnBefore);
    clock.Tick(E(), now += 1.0 / 60, true);
    EXPECT_NEAR(E().time().time, before + 1.0 / 60, 1e-6);
    EXPECT_NEAR(DrawnX("Glider") - drawnBefore, kSpeed / 60, 1e-3);
}

TEST_F(SdlPacingTest, FixedFramesFollowRealTimeAndCatchUpWithinALimit) {
    LoadGlider();
    engine::GameClock clock(engine::GameClock::Mode::Fixed);
    double now = 0;
    clock.Tick(E(), now, true);
    std::vector<long> seen;
    auto note = [&](long f) { seen.push_back(f); };
    const double uneven[] = {1.0 / 144, 1.0 / 30, 1.0 / 90, 1.0 / 60, 0.003};
    for (int i = 0; i < 200; ++i) clock.Tick(E(), now += uneven[i % 5], true, -1, note);
    long due = static_cast<long>(now * 60);
    EXPECT_NEAR(static_cast<double>(clock.framesRun()), static_cast<double>(due), 1.0);
    EXPECT_NEAR(E().time().time, static_cast<double>(clock.framesRun()) / 60, 1e-6) << "every frame is 1/60 s";
    ASSERT_EQ(seen.size(), static_cast<size_t>(clock.framesRun()));
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<long>(i));

    // A long stall runs a few frames at once, not a burst of them.
    EXPECT_EQ(clock.Tick(E(), now += 1.0, true), engine::GameClock::kMaxCatchUp);
    EXPECT_LE(clock.Tick(E(), now += 1.0 / 60, true), 2);

    // A frame budget is never exceeded.
    long budget = clock.framesRun() + 3;
    for (int i = 0; i < 20; ++i) clock.Tick(E(), now += 1.0 / 30, true, budget);
    EXPECT_EQ(clock.framesRun(), budget);
}

}  // namespace
