// TouchControls: the on-screen joystick (bottom-left) and buttons (bottom-right). Each frame,
// after physics, it raises a move event with the joystick's name and axis while the stick is
// held (and one (0, 0) on release), a button-down event per press, and a touch start per finger.
// Positions are in reference pixels of a 960 x 540 screen, scaled by the screen's height.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

class TouchControls : public Behaviour {
public:
    static void Describe(TypeBuilder<TouchControls>& b);

    std::string joystickName = "joystick";
    Vec2 joystickOffset{130, 120};     // centre, from the bottom-left corner
    float joystickRadius = 70;         // knob travel
    float joystickHitRadius = 140;     // generous, for thumbs
    std::vector<std::string> buttonNames{"JumpButton"};
    std::vector<Vec2> buttonOffsets{{145, 75}};  // centres, leftward and upward from the bottom-right
    float buttonRadius = 55;
    float buttonHitRadius = 85;
    bool keyboardDrivesJoystick = true;  // Left/Right keys move the stick while it is not touched
    bool feedHorizontal = false;         // the stick also feeds the axis "Horizontal"
    bool feedJump = false;               // the jump button also feeds the button "Jump"
    std::string jumpButtonName = "JumpButton";

    // Runs once per frame, after physics.
    void Process();
    // Process on every enabled kit of the engine, in the order they were enabled.
    static void ProcessAll(Engine& e);

    // Drawing helpers (the SDL backend): where things are now, in screen pixels.
    float Scale() const;
    Vec2 JoystickCentre() const;
    Vec2 ButtonCentre(size_t i) const;
    Vec2 knobAxis() const { return axis_; }
    bool stickHeld() const { return held_; }
    bool ButtonHeld(size_t i) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    long stickFinger_ = -1;
    bool held_ = false;
    Vec2 axis_;
    std::vector<long> buttonFingers_;
};

void RegisterInputTypes();

}  // namespace engine
