// Cannon: a gun that fires a shell on a fixed beat: a copy of its shell template appears at its
// muzzle, is given the cannon's speed and direction, and the shot sound plays. Chapter content
// with its own firing rules (the map managers) creates shells itself; a cannon suits a spot that
// simply keeps firing.
#pragma once
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"
#include "engine/media/Media.h"

namespace game {

class Cannon : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<Cannon>& b);

    // Scene-set.
    engine::TemplateRef shell;                      // the shell template (a Paodanone or Paodaotwo)
    engine::Vec2 direction{-1, 0};                  // handed to the shell's SetDirection
    float speed = 5;                                // handed to the shell's SetSpeed, units per second
    float interval = 3;                             // seconds between shots
    float firstShot = 1;                            // seconds from start to the first shot
    engine::Ref<engine::GameObject> muzzle;         // where shells appear (the cannon itself if unset)
    engine::Ref<engine::GameObject> container;      // parent of the shells (the scene root if unset)
    engine::Ref<engine::AudioSource> shotSound;     // played with every shot, if set

    // One shot now.
    void Fire();

    // Every frame: counts down and fires when due.
    void Update() override;

private:
    bool counting_ = false;  // the countdown has begun (on the first frame)
    float untilShot_ = 0;    // seconds to the next shot
};

}  // namespace game
