/*
 * Slides a map piece downward while canMove is set, and hides and stops it below a height limit.
 * ResetStatus restores the starting state.
 */
#include "game/hazards/MapGone.h"

#include "engine/core/Engine.h"

namespace game {

void MapGone::Describe(engine::TypeBuilder<MapGone>& b) {
    b.Field("canMove", &MapGone::canMove)
        .Op("BeginMove", &MapGone::BeginMove)
        .Op("Move", &MapGone::Move)
        .Op("ResetStatus", &MapGone::ResetStatus);
}

void MapGone::BeginMove() { canMove = true; }

void MapGone::Update() {
    if (canMove) Move();
    if (transform().position().y < kGoneBelowY) {
        gameObject()->SetActive(false);
        canMove = false;
    }
}

void MapGone::Move() {
    // Down follows the piece's rotation: a tilted piece sinks at a slant.
    const engine::Vec2 down = transform().up() * -1.f;
    transform().SetPosition(transform().position() + engine::Vec3(down * (speed * engine().time().deltaTime)));
}

void MapGone::ResetStatus() {
    canMove = false;
    gameObject()->SetActive(true);
    // This also lifts the piece above the limit; left below -6, it would be hidden again by the
    // next Update.
    transform().SetPosition({0, 0, 0});
}

}  // namespace game
