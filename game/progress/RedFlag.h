// RedFlag: a checkpoint flag. Touched by the player it saves the chapter's next checkpoint (in
// chapter three also showing the next stacked map) or, as the goal of chapters three and four,
// opens the success panel; either way it disappears.
#pragma once
#include <array>

#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"
#include "game/progress/ProgressKeys.h"

namespace game {

class RedFlag : public engine::Behaviour, public LevelNumReader {
public:
    // What a window does when the flag's x lies in it.
    enum class Action {
        Record,               // write the checkpoint
        RecordThenNodeTwo,    // write it, then show chapter three's second map
        RecordThenNodeThree,  // write it, then show chapter three's third map
        Goal,                 // push "UISuccess" on the chapter's panel stack
    };
    struct Window {
        int chapter;      // "level_num" this row is for
        float above;      // the open window above < x < below of the flag's own x
        float below;
        Action action;
        const char* node;  // checkpoint written (record rows only)
        float x;           // respawn x written
        float yOffset;     // respawn y written: the flag's own y plus this
    };
    // The first row whose chapter and window match is the one that acts.
    static constexpr std::array<Window, 9> kWindows{{
        {1, 53, 54, Action::Record, "NodeTwo", 56, 0},  // chapter one's NodeTwo keeps the flag's y
        {1, 100, 101, Action::Record, "NodeThree", 101, 2},
        {2, 29, 30, Action::Record, "NodeTwo", 31, 2},
        {2, 75, 76, Action::Record, "NodeThree", 76, 2},
        {2, 100, 101, Action::Record, "NodeThree", 101, 2},
        {3, 7, 8, Action::RecordThenNodeTwo, "NodeTwo", 7, 1},
        {3, 6, 7, Action::RecordThenNodeThree, "NodeThree", 7.6f, 1},
        {3, 0, 1, Action::Goal, nullptr, 0, 0},
        {4, 62, 63, Action::Goal, nullptr, 0, 0},
    }};

    // The row for this chapter and x, or nullptr.
    static const Window* WindowFor(int chapter, float x);

    // Trigger entry (dispatched after the physics step, so destroying here is safe): a touch by
    // the player acts on the flag's window, read with "level_num" and the flag's position as
    // they are now, then destroys the flag whatever matched. Other colliders change nothing.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    // A checkpoint flag the stored checkpoint has already passed (a chapter resumed there) is
    // not drawn again: it switches itself off.
    void Start() override;
    // Whether a checkpoint row has been reached by the stored checkpoint `node` at respawn x.
    static bool Reached(const Window& w, std::string_view node, float x);
};

}  // namespace game
