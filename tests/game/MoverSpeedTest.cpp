// Everything that moves by move-position keeps its speed in units per second at the frame rates
// of real screens: the fire bolt, the fire drop, a walking snake, a cannon shell and the shuttling
// board, each over one second of play at 30 to 240 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "game/hazards/HBoard.h"
#include "game/hazards/Hfire.h"
#include "game/hazards/Paodanone.h"
#include "game/hazards/Snake.h"
#include "tests/support/GameKit.h"

namespace {

using gamekit::Json;

// What is measured: the object at `path` after `build` put it in the scene, along `axis`.
struct Mover {
    const char* what;
    const char* path;
    float speed;  // units per second it is tuned at
    bool vertical;
};

class MoverSpeedTest : public gamekit::GameKit {
protected:
    // The scene: a floor for the snake, the snake, the board, and (made from their templates)
    // a bolt, a drop and a shell, each far from the others.
    void Build() {
        gamekit::Scene s;
        s.Add({{"name", "Floor"},
               {"layer", "Ground"},
               {"position", {0, -0.5, 0}},
               {"components", Json::array({Json{{"type", "BoxCollider2D"}, {"size", {60, 1}}}})}});
        Json snake = {{"type", "Snake"}, {"ground", Json::array({"Ground"})}};
        gamekit::BodyOptions monster;
        monster.layer = "Monster";
        monster.gravityScale = 1;
        Json e = gamekit::Body("snake", "MonsterTwoSnake", {-20, 0.41f}, {snake}, monster);
        e["components"][1]["size"] = {0.8, 0.8};
        s.Add(e);
        gamekit::BodyOptions kinematic;
        kinematic.bodyType = "Kinematic";
        s.Add(gamekit::Body("board", "Untagged", {0, 20}, {Json{{"type", "HBoard"}}}, kinematic));
        Load(s);
        E().FindByName("snake")->GetComponent<game::Snake>()->InitDir(1);
        E().FindByName("board")->GetComponent<game::HBoard>()->InitDir(1);
        engine::GameObject* bolt = E().Instantiate({"templates/hazards/Hfire"}, {-14.55f, 30, 0}, 0);
        bolt->name = "bolt";
        bolt->GetComponent<game::Hfire>()->InitDir(1);
        engine::GameObject* drop = E().Instantiate({"templates/hazards/Huoyan"}, {30, 60, 0}, 0);
        drop->name = "drop";
        engine::GameObject* shell = E().Instantiate({"templates/Cannonball"}, {40, -4, 0}, 0);
        shell->name = "shell";
        shell->GetComponent<game::Paodanone>()->SetDirection(0, 1);
    }
    float At(const Mover& m) {
        const engine::Vec3 p = E().FindByName(m.path)->transform().position();
        return m.vertical ? p.y : p.x;
    }
};

const Mover kMovers[] = {
    {"bolt", "bolt", 10, false},
    {"drop", "drop", 10, true},
    {"snake", "snake", 2.5f, false},
    {"shell", "shell", 5, true},
    {"board", "board", 4, false},
};

TEST_F(MoverSpeedTest, EveryMoverCoversItsSpeedInOneSecondAtEveryFrameRate) {
    for (float hz : {30.f, 60.f, 90.f, 120.f, 144.f, 240.f}) {
        SCOPED_TRACE(testing::Message() << hz << " Hz");
        NewEngine();
        Build();
        const float dt = 1.f / hz;
        for (int f = 0; f < static_cast<int>(std::lround(hz / 4)); ++f) E().Frame(dt);  // under way
        float from[std::size(kMovers)];
        for (size_t i = 0; i < std::size(kMovers); ++i) from[i] = At(kMovers[i]);
        for (int f = 0; f < static_cast<int>(std::lround(hz)); ++f) E().Frame(dt);
        std::string line;
        for (size_t i = 0; i < std::size(kMovers); ++i) {
            const Mover& m = kMovers[i];
            const float covered = std::abs(At(m) - from[i]);
            EXPECT_NEAR(covered, m.speed, m.speed * 0.02f) << m.what;
            char cell[48];
            std::snprintf(cell, sizeof cell, " %s %.2f", m.what, covered);
            line += cell;
        }
        RecordProperty("covered_at_" + std::to_string(static_cast<int>(hz)) + "hz", line);
    }
}

}  // namespace
