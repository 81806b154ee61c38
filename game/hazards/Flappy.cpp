/*
 * Keeps a shooter a fixed lead ahead of the player and fires on a timer. Update relies on the
 * player and container that Start looked up once, and switches its own object off inside the
 * stretch, leaving ResetStatus to wake it.
 */
#include "game/hazards/Flappy.h"

#include "engine/core/Engine.h"
#include "game/Tags.h"

namespace game {

void Flappy::Describe(engine::TypeBuilder<Flappy>& b) {
    b.Field("missile", &Flappy::missile).Op("ResetStatus", &Flappy::ResetStatus);
}

void Flappy::Start() {
    target = engine().FindWithTag(tags::kPlayer);
    if (engine::GameObject* t = target.get())
        transform().SetPosition({t->transform().position().x + kStartLead, transform().position().y, 0});
    mapManager = engine().FindWithTag(tags::kMapManager);
}

void Flappy::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;  // nobody to shoot at
    const float playerX = t->transform().position().x;
    if (playerX > kStretchFrom && playerX < kStretchTo) {
        // An inactive object gets no Update, so the player walking out of the stretch does not
        // bring it back.
        gameObject()->SetActive(false);
        return;
    }
    const float dt = engine().time().deltaTime;
    currentTime += dt;
    const engine::Vec3 at = transform().position();
    if (currentTime > kFireEvery) {
        currentTime = 0;
        if (missile)
            engine().Instantiate(missile, {at.x + kMuzzleOffset, at.y + kMuzzleOffset, at.z}, 0, mapManager.get());
    }
    // With the player at x = 10 this gives about 15.17.
    transform().SetPosition({playerX + kLead + extraLead, at.y, 0});
}

void Flappy::ResetStatus() {
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

}  // namespace game
