/*
 * Drops a blade by moving its transform while canMove is set. A hit or a fall below the limit
 * makes the blade spent, which means inactive with canMove cleared, and ResetStatus accepts just
 * that state. Collision and trigger callbacks both lead to HitPlayer.
 */
#include "game/hazards/Knife.h"

#include "engine/core/Engine.h"
#include "game/Tags.h"
#include "game/hazards/LayoutPosition.h"
#include "game/player/PlayerOne.h"

namespace game {

void Knife::Describe(engine::TypeBuilder<Knife>& b) {
    b.Op("BeginMove", &Knife::BeginMove).Op("ResetStatus", &Knife::ResetStatus);
}

void Knife::Move() {
    engine::Transform& t = transform();
    t.SetPosition(t.position() + dir * (speed * engine().time().deltaTime));
}

void Knife::Update() {
    if (!canMove) return;
    Move();
    // Being inactive is what marks a missed blade as spent, so the next reset will pick it up.
    if (transform().position().y < kLostBelowY) {
        canMove = false;
        gameObject()->SetActive(false);
    }
}

void Knife::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->tag == tags::kPlayer) HitPlayer(*collision.gameObject);
}

void Knife::OnTriggerEnter2D(engine::Collider2D* other) {
    if (other && other->gameObject()->tag == tags::kPlayer) HitPlayer(*other->gameObject());
}

void Knife::HitPlayer(engine::GameObject& player) {
    gameObject()->SetActive(false);
    canMove = false;
    if (auto* p = player.GetComponent<PlayerOne>()) p->GoDie();
}

void Knife::ResetStatus() {
    // This asks for the blade's own flag, so a blade that is hidden merely because its parent is
    // inactive does not count as spent.
    if (gameObject()->activeSelf()) return;
    canMove = false;
    gameObject()->SetActive(true);
    // With no position found, the blade hangs again at the spot where it was spent.
    if (auto at = LayoutPosition(GetLevelNum(), gameObject()->name)) transform().SetPosition(*at);
}

}  // namespace game
