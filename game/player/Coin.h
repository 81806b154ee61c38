// Coin: the coin that pops out of a bumped block. It counts itself at once, rises for a moment
// along its own up direction and is gone; nothing takes it back.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class Coin final : public engine::Behaviour {
public:
    // Once, on the first frame: "coin_num" + 1.
    void Start() override;
    // Every frame: counts the frame time; past its life span the coin's object is destroyed,
    // otherwise it rises along its own up direction.
    void Update() override;

private:
    float speed = 3;     // rising speed, units per second
    float time = 0.35f;  // life span, seconds
    float count = 0;     // seconds lived so far
};

}  // namespace game
