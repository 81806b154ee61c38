/*
 * Counts down by frame time and, when the count runs out, copies the shell at the muzzle and hands
 * it speed and direction. Calling the shot by name leaves the countdown as it was.
 */
#include "game/hazards/Cannon.h"

#include "engine/core/Engine.h"
#include "game/hazards/Shell.h"

namespace game {

void Cannon::Describe(engine::TypeBuilder<Cannon>& b) {
    b.Field("shell", &Cannon::shell)
        .Field("direction", &Cannon::direction)
        .Field("speed", &Cannon::speed)
        .Field("interval", &Cannon::interval)
        .Field("firstShot", &Cannon::firstShot)
        .Field("muzzle", &Cannon::muzzle)
        .Field("container", &Cannon::container)
        .Field("shotSound", &Cannon::shotSound)
        .Op("Fire", &Cannon::Fire);
}

void Cannon::Update() {
    // The first delay is loaded here, on the first update, so it uses the scene's value.
    if (!counting_) {
        counting_ = true;
        untilShot_ = firstShot;
    }
    untilShot_ -= engine().time().deltaTime;
    if (untilShot_ > 0) return;
    // Adding keeps the beat: with interval 3, a count of -0.02 becomes 2.98. An interval of zero
    // or less counts as 1 second.
    untilShot_ += interval > 0 ? interval : 1;
    Fire();
}

void Cannon::Fire() {
    if (!shell) return;
    engine::GameObject* from = muzzle ? muzzle.get() : gameObject();
    engine::GameObject* copy = engine().Instantiate(shell, from->transform().position(), 0, container.get());
    if (!copy) return;
    if (auto* s = copy->GetComponent<Shell>()) {
        s->SetSpeed(speed);
        s->SetDirection(direction.x, direction.y);
    }
    if (engine::AudioSource* a = shotSound.get()) a->Play();
}

}  // namespace game
