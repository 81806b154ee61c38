// DemoMover: the demo scene's box, pushed sideways by the on-screen stick (the arrow keys drive
// the stick too) and hopping on the jump button or a Jump key, with a sound and a puff of dust.
// It also counts the clicks of the demo's button on a pulsing label.
#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace engine {

class AudioSource;
class ParticleSystem;
class Text;

class DemoMover : public Behaviour {
public:
    static void Describe(TypeBuilder<DemoMover>& b);

    float speed = 4;          // units per second at full stick
    float jumpSpeed = 6.5f;   // units per second upward at the start of a hop
    std::string joystickName = "joystick";
    std::string jumpButton = "JumpButton";
    Ref<AudioSource> jumpSound;
    Ref<AudioSource> clickSound;
    Ref<ParticleSystem> dust;
    Ref<Text> counter;

    // Subscribes to the touch controls while enabled.
    void OnEnable() override;
    void OnDisable() override;
    // Every frame: the stick sets the sideways speed; a Jump key hops.
    void Update() override;

    // Operations (event lists): a hop when standing; a click of the demo's button.
    void Jump();
    void CountClick();

    int clicks() const { return clicks_; }

private:
    float axisX_ = 0;
    int clicks_ = 0;
    float pulse_ = 0;  // 1 right after a click, fading to 0
};

// The SDL backend's own component types (the demo's). Idempotent.
void RegisterSdlTypes();

}  // namespace engine
