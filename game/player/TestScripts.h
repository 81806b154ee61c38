// TestScripts: a small keyboard probe that writes the left shift key's presses and releases to
// the log.
#pragma once
#include "engine/core/Registry.h"

namespace game {

class TestScripts : public engine::Behaviour {
public:
    static constexpr const char* kDownLine = "按下shift左键了";
    static constexpr const char* kUpLine = "抬起shift左键了";

    // Every frame: a press of left shift this frame, then a release this frame, each one line.
    void Update() override;
};

}  // namespace game
