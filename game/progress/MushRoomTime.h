// MushRoomTime: a checkpoint mushroom that can rise out of the ground once something calls
// BeginMove; touched by the player in chapters one and two it saves the next checkpoint, and it
// disappears at any touch by the player.
#pragma once
#include <array>

#include "engine/core/Registry.h"
#include "engine/physics/Physics.h"
#include "game/progress/ProgressKeys.h"

namespace game {

class MushRoomTime : public engine::Behaviour, public LevelNumReader {
public:
    static void Describe(engine::TypeBuilder<MushRoomTime>& b);

    struct Window {
        int chapter;       // "level_num" this row is for
        float above;       // the open window above < x < below of the mushroom's own x
        float below;
        const char* node;  // checkpoint written
        float x;           // respawn x written
        float yOffset;     // respawn y written: the mushroom's own y plus this
    };
    // The first row whose chapter and window match writes. Chapter two's NodeTwo window differs
    // from the flag's (40..41 here, 29..30 there).
    static constexpr std::array<Window, 5> kWindows{{
        {1, 53, 54, "NodeTwo", 56, 0},  // chapter one's NodeTwo keeps the mushroom's y
        {1, 100, 101, "NodeThree", 101, 2},
        {2, 40, 41, "NodeTwo", 42, 2},
        {2, 75, 76, "NodeThree", 76, 2},
        {2, 100, 101, "NodeThree", 101, 2},
    }};

    // The row for this chapter and x, or nullptr.
    static const Window* WindowFor(int chapter, float x);

    float speed = 0.4f;    // rising speed, units per second
    float time = 1;        // seconds of rising
    float count = 0;       // seconds risen so far
    bool canMove = false;  // set by BeginMove

    // Every frame: rises while canMove is set.
    void Update() override;
    // One frame of rising: counts the frame time, and moves along the mushroom's own up axis
    // until `time` seconds are counted.
    void Move();
    // Starts the rise. No game code calls it: a scene event list or an animation event does.
    void BeginMove();
    // Trigger entry (dispatched after the physics step, so destroying here is safe): a touch by
    // the player writes the matching checkpoint, if any, and destroys the mushroom.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
