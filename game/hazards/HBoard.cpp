/*
 * Moves a board through its physics body and flips its direction at two x bounds. Start turns the
 * scene's markers into those bounds, and Update compares the position with them before each step.
 */
#include "game/hazards/HBoard.h"

#include "engine/core/Engine.h"
#include "game/hazards/AreaMarkers.h"

namespace game {

void HBoard::Describe(engine::TypeBuilder<HBoard>& b) {
    b.Field("areaA", &HBoard::areaA).Field("areaB", &HBoard::areaB);
}

void HBoard::InitDir(int dir) {
    if (dir == 0) {
        dirId = 0;
        dirVector = {-1, 0};
    } else if (dir == 1) {
        dirId = 1;
        dirVector = {1, 0};
    }
}

void HBoard::Start() {
    rb = GetComponent<engine::Rigidbody2D>();
    if (auto bounds = TakeAreaMarkers(areaA, areaB, MarkerAxis::X)) {
        leftX = bounds->fromA;
        rightX = bounds->fromB;
    }
}

void HBoard::Update() {
    const float x = transform().position().x;
    // Without bounds in force the board keeps its current direction.
    if (BoundsInForce(leftX, rightX)) {
        if (x > rightX) {
            InitDir(0);
        } else if (x < leftX) {
            InitDir(1);
        }
    }
    // Scaling by the frame time keeps the speed independent of frame rate: 4 units per second over
    // 0.02 s is a step of 0.08.
    if (engine::Rigidbody2D* body = rb.get())
        body->MovePosition(body->position() + dirVector * (speed * engine().time().deltaTime));
}

}  // namespace game
