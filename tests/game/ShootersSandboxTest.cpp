// The Shooters sandbox's cannons: the right-flying shells meet their stone stopper and go, the
// left-flying ones leave the field at x 0 and the upward ones at y 6, so no shell flies for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/hazards/Shell.h"
#include "tests/support/GameKit.h"

namespace {

class ShootersSandboxTest : public gamekit::GameKit {};

TEST_F(ShootersSandboxTest, EveryShellMeetsItsEndAndTheRightFlyingOnesTheirStopper) {
    E().LoadSceneNow("Shooters");
    engine::GameObject* stopper = E().FindByPath("Map/Stopper");
    engine::GameObject* container = E().FindByPath("MapManager");
    ASSERT_TRUE(stopper && container);
    const float stopperLeft = stopper->transform().position().x;  // the grid's left edge
    std::map<uint64_t, std::string> seen;  // every shell, by serial, with its tag
    float rightmostRightFlyer = -100;
    int mostAlive = 0;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        E().Frame(1.f / 60);
        int alive = 0;
        for (engine::GameObject* o : container->children()) {
            auto* s = o->GetComponent<game::Shell>();
            if (!s) continue;
            ++alive;
            seen[o->serial()] = o->tag;
            if (s->direction().x > 0) rightmostRightFlyer = std::max(rightmostRightFlyer, o->transform().position().x);
        }
        mostAlive = std::max(mostAlive, alive);
    }
    const auto count = [&](const char* tag) {
        return std::count_if(seen.begin(), seen.end(), [&](const auto& e) { return e.second == tag; });
    };
    EXPECT_GE(count("Paodantwo"), 5);  // a shot every 2 s from 0.5 s
    EXPECT_GE(count("Paodan"), 10);    // the left and the upward cannon
    // The right-flying shells touch the stopper (their radius 0.3 reaches it) and go there.
    EXPECT_GT(rightmostRightFlyer, stopperLeft - 0.6f);
    EXPECT_LT(rightmostRightFlyer, stopperLeft);
    // Shells go as fast as they come: a handful in flight at any time, however long it runs.
    EXPECT_LE(mostAlive, 8);
}

}  // namespace
