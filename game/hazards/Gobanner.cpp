/*
 * Hangs a block as a static body and lets gravity take it by switching the body to dynamic. Update
 * runs the test each frame, using the player and body that Start fetched; ResetStatus undoes the
 * drop.
 */
#include "game/hazards/Gobanner.h"

#include "engine/core/Engine.h"
#include "game/Tags.h"

namespace game {

void Gobanner::Describe(engine::TypeBuilder<Gobanner>& b) {
    b.Op("CheckBrickOne", &Gobanner::CheckBrickOne).Op("ResetStatus", &Gobanner::ResetStatus);
}

void Gobanner::Start() {
    player = engine().FindWithTag(tags::kPlayer);
    rbBrickOne = GetComponent<engine::Rigidbody2D>();
}

void Gobanner::Update() { CheckBrickOne(); }

void Gobanner::CheckBrickOne() {
    engine::GameObject* p = player.get();
    engine::Rigidbody2D* body = rbBrickOne.get();
    if (!gameObject()->activeInHierarchy() || !p || !body) return;
    const engine::Vec3 at = transform().position();
    const engine::Vec3 playerAt = p->transform().position();
    // Both conditions count: a player 1 unit above is near enough but does not release the block.
    if ((playerAt - at).Length() < kDropDistance && playerAt.y < at.y) body->SetBodyType(engine::BodyType::Dynamic);
}

void Gobanner::ResetStatus() {
    gameObject()->SetActive(false);
    // A reset can come before the first showing, when Start has not yet fetched the body.
    if (!rbBrickOne) rbBrickOne = GetComponent<engine::Rigidbody2D>();
    if (engine::Rigidbody2D* body = rbBrickOne.get()) body->SetBodyType(engine::BodyType::Static);
    // The level number 0 is ignored, because kLayout does not follow the played chapter.
    ReturnToLayoutPosition(*gameObject(), kLayout, 0);
}

}  // namespace game
