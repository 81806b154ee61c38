// TouchControls: the on-screen joystick (bottom-left) and buttons (bottom-right). Each frame,
// after physics, it raises a move event with the joystick's name and axis while the stick is
// held (and one (0, 0) on release), a button-down event per press, and a touch start per finger.
//
// Layout: sizes and offsets are reference pixels of a 540-pixel screen side, scaled by the
// screen's shorter side (so a portrait phone gets controls that fit its width) and by the
// player's size choice. Offsets run from the corners of the safe area (Input::safeInsets). The
// layout is worked out afresh whenever the screen size, the safe area or a setting changes:
// every control stays inside the safe area, clear of the other controls and of the keep-clear
// region (where the player usually is); where they would not fit, all of them shrink together.
// On a screen wider than 16:9 the world is drawn only in the middle, and the controls stand in
// the side margins beside it: the stick's column on one side, the buttons' on the other, each
// margin at least as wide as its control.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/input/Input.h"

namespace engine {

class TouchControls : public Behaviour {
public:
    static void Describe(TypeBuilder<TouchControls>& b);

    std::string joystickName = "joystick";
    Vec2 joystickOffset{110, 100};     // centre, from the safe area's bottom-left corner
    float joystickRadius = 70;         // knob travel
    float joystickHitRadius = 140;     // generous, for thumbs
    std::vector<std::string> buttonNames{"JumpButton"};
    // Centres, leftward and upward from the safe area's bottom-right corner. The jump button sits
    // low in the corner, under the floor line of a chapter's usual view.
    std::vector<Vec2> buttonOffsets{{100, 66}};
    float buttonRadius = 55;
    float buttonHitRadius = 85;
    bool keyboardDrivesJoystick = true;  // Left/Right keys move the stick while it is not touched
    bool feedHorizontal = false;         // the stick also feeds the axis "Horizontal"
    bool feedJump = false;               // the jump button also feeds the button "Jump"
    std::string jumpButtonName = "JumpButton";
    // A region no control may cover, as fractions of the screen from its bottom-left corner:
    // x0, y0, x1, y1. Empty for none.
    std::vector<float> keepClear{0.42f, 0.25f, 0.64f, 0.62f};

    // --- the player's choices (set by the game from its settings) ---
    float sizeScale = 1;      // 0.75 .. 1.5; values outside are clamped
    float opacity = 1;        // 0 .. 1, applied when drawn
    bool leftHanded = false;  // stick bottom-right, buttons bottom-left
    // Where the player dragged the stick and the first button, as fractions of the safe area
    // from its bottom-left corner; a negative x means the corner place.
    Vec2 stickPlace{-1, -1};
    Vec2 buttonPlace{-1, -1};
    // While set, fingers drag the stick and the first button to new places (stickPlace,
    // buttonPlace) instead of steering: no move, button or touch events are raised. A place that
    // would overlap the other control or the keep-clear region is refused.
    bool editMode = false;

    // Where everything is for a screen, in screen pixels (origin bottom-left).
    struct Layout {
        float scale = 1;  // reference pixels to screen pixels
        Vec2 stick;
        float stickRadius = 0;     // drawn base
        float stickHitRadius = 0;  // reach of a finger
        std::vector<Vec2> buttons;
        float buttonRadius = 0;
        float buttonHitRadius = 0;
        // The screen columns left to the world: the whole width, or the part between the side
        // margins on a screen wider than 16:9.
        float worldX0 = 0, worldX1 = 0;
        bool sideMargins() const { return worldX0 > 0; }
    };
    // A screen this much wider than high, or more, gets the side margins.
    static constexpr float kWidestWorld = 16.f / 9.f;
    // The layout for a screen of w x h pixels with these safe insets, from this kit's fields.
    Layout LayoutFor(int w, int h, Insets safe) const;
    // True when the drawn stick and buttons overlap none of each other and not the keep-clear
    // region of a w x h screen.
    bool Fits(const Layout& l, int w, int h) const;

    // Runs once per frame, after physics.
    void Process();
    // Process on every enabled kit of the engine, in the order they were enabled.
    static void ProcessAll(Engine& e);

    // Drawing helpers (the SDL backend): where things are now, in screen pixels.
    const Layout& Current() const;
    float Scale() const { return Current().scale; }
    Vec2 JoystickCentre() const { return Current().stick; }
    Vec2 ButtonCentre(size_t i) const;
    float JoystickHitRadius() const { return Current().stickHitRadius; }
    float ButtonHitRadius() const { return Current().buttonHitRadius; }
    Vec2 knobAxis() const { return axis_; }
    bool stickHeld() const { return held_; }
    bool ButtonHeld(size_t i) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The layout at this scale with the stick and first button at these places (negative x: the
    // corner place), before any fitting.
    Layout Build(int w, int h, Insets safe, float scale, Vec2 stickAt, Vec2 buttonAt) const;
    // Reference pixels to screen pixels before any shrinking: the shorter side and sizeScale.
    float BaseScale(int w, int h) const;
    // Edit mode: moves the dragged control to the finger if the layout still fits.
    void Drag(bool stick, Vec2 pos);
    void ProcessEdit();

    long stickFinger_ = -1;
    long dragFinger_ = -1;
    bool dragStick_ = false;
    // The last layout and what it was made from.
    mutable Layout layout_;
    struct LayoutKey {
        using Scalars = std::array<float, 19>;
        bool made = false;
        Scalars scalars{};
        std::vector<Vec2> offsets;
        std::vector<float> keepClear;
    };
    mutable LayoutKey layoutKey_;
    bool held_ = false;
    Vec2 axis_;
    std::vector<long> buttonFingers_;
};

void RegisterInputTypes();

}  // namespace engine
