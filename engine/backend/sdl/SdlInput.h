// SdlInput: SDL events into the engine's raw input. Fingers, and the mouse's left button acting
// as one more finger, arrive in screen pixels with the origin at the bottom-left; the keys the
// game knows arrive as key events; a gamepad's left stick or d-pad holds the on-screen joystick
// and its A button presses the jump button and Space, its start button "Pause". The window's own
// events (closing, F11, focus and minimising, the app going to the background) come back to the
// window loop.
#pragma once
#include <map>
#include <optional>
#include <utility>

#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class InputRecorder;

class SdlInput {
public:
    explicit SdlInput(Input& in) : in_(in) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window in SDL's coordinates (mouse positions) and in pixels (what is drawn); they
    // differ on high-DPI screens.
    void SetSizes(int windowW, int windowH, int pixelW, int pixelH);
    // Also writes what the player does into a recording.
    void SetRecorder(InputRecorder* r) { recorder_ = r; }

    struct Outcome {
        bool quit = false;
        bool toggleFullscreen = false;
    };
    Outcome Handle(const SDL_Event& ev);

    // False while the window is minimised or has lost the focus: game time stands still then.
    bool active() const { return focused_ && !minimized_; }

    static std::optional<Key> KeyFor(SDL_Scancode sc);
    static constexpr long kMouseFinger = 1;
    static constexpr float kDeadZone = 0.25f;  // of the stick's travel, ignored around the centre
    static constexpr const char* kPadButton = "JumpButton";

private:
    Vec2 FromWindow(float x, float y) const;
    Vec2 FromTouch(float nx, float ny) const;
    void FingerDown(long id, Vec2 p);
    void FingerUp(long id, Vec2 p);
    void PadChanged();
    void ReleaseAll();

    Input& in_;
    InputRecorder* recorder_ = nullptr;
    int winW_ = 960, winH_ = 540, pxW_ = 960, pxH_ = 540;
    bool focused_ = true, minimized_ = false;
    bool mouseDown_ = false;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, long> fingers_;
    long nextFinger_ = 100;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    Vec2 stick_;
    bool dpad_[4] = {};  // up, down, left, right
    std::optional<Vec2> padAxis_;  // what the gamepad last set
};

}  // namespace engine
