// InputRecorder: writes the player's input as a replay (engine/backend/headless/Replay.h), so a
// run played in the window can be replayed exactly, headless or windowed. What is written is
// what the game saw, in the replay's own verbs:
//   FRAME key NAME down|up   every key the game knows, as it went down or up;
//   FRAME joystick X Y       the on-screen stick's axis whenever it changes, whatever held it
//                            (a finger, the keyboard or a gamepad); "joystick 0 0" on release;
//   FRAME button NAME        a finger put on an on-screen button, or the gamepad's A button;
//   FRAME click PATH         a UI button clicked by a finger (pressed, and lifted over it);
//   FRAME touch X Y          any other finger put down (its touch start), in screen pixels.
//   FRAME background         the window lost the focus or the app went to the background.
// Frames are counted from 0 like the replay's; recorded runs use fixed 1/60 s frames (see
// GameClock), the headless runner's default. Positions are screen pixels of the window, so
// touches mean the same only at the same window size (the header line notes it). A finger held
// on an on-screen button is replayed as a press in its first frame only.
#pragma once
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

namespace engine {

class Engine;
class Button;

class InputRecorder {
public:
    explicit InputRecorder(Engine& e) : e_(e) {}
    // Starts writing to a file; false (with the reason) when it cannot be written.
    bool Open(const std::string& file, int screenW, int screenH, std::string* error);
    bool isOpen() const { return out_.is_open(); }

    // The frame that input arriving now will be applied to.
    void SetFrame(long frame) { frame_ = frame; }
    void Key(engine::Key k, bool down);
    void FingerDown(long id, Vec2 pos);
    void FingerUp(long id, Vec2 pos);
    void ScreenButton(const std::string& name);
    void Background() { Write(frame_, "background"); }
    // After each frame: the stick's state as the touch controls left it.
    void AfterFrame(long frame);
    void Close();

    // Also hands every line to this (a session's record), without the frame: `ranAlready` is true
    // for the stick lines written after the frame they belong to.
    std::function<void(const std::string& what, bool ranAlready)> tap;

    // Every line written so far (tests read them).
    const std::vector<std::string>& lines() const { return lines_; }

private:
    enum class Where { Stick, KitButton, Ui, Touch };
    struct Held {
        long id;
        Where where;
        Ref<Button> button;
    };
    void Write(long frame, const std::string& what);

    Engine& e_;
    std::ofstream out_;
    std::vector<std::string> lines_;
    std::vector<Held> held_;
    long frame_ = 0;
    bool stickHeld_ = false;
    bool afterFrame_ = false;
    Vec2 stickAxis_;
};

}  // namespace engine
