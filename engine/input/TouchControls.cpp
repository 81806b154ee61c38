#include "engine/input/TouchControls.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

void TouchControls::Describe(TypeBuilder<TouchControls>& b) {
    b.Field("joystickName", &TouchControls::joystickName)
        .Field("joystickOffset", &TouchControls::joystickOffset)
        .Field("joystickRadius", &TouchControls::joystickRadius)
        .Field("joystickHitRadius", &TouchControls::joystickHitRadius)
        .Field("buttonNames", &TouchControls::buttonNames)
        .Field("buttonOffsets", &TouchControls::buttonOffsets)
        .Field("buttonRadius", &TouchControls::buttonRadius)
        .Field("buttonHitRadius", &TouchControls::buttonHitRadius)
        .Field("keyboardDrivesJoystick", &TouchControls::keyboardDrivesJoystick)
        .Field("feedHorizontal", &TouchControls::feedHorizontal)
        .Field("feedJump", &TouchControls::feedJump)
        .Field("jumpButtonName", &TouchControls::jumpButtonName);
}

float TouchControls::Scale() const { return static_cast<float>(engine().input().screenHeight()) / 540.f; }

Vec2 TouchControls::JoystickCentre() const { return joystickOffset * Scale(); }

Vec2 TouchControls::ButtonCentre(size_t i) const {
    Vec2 off = i < buttonOffsets.size() ? buttonOffsets[i] : Vec2{145.f + 150.f * static_cast<float>(i), 75};
    float s = Scale();
    return {static_cast<float>(engine().input().screenWidth()) - off.x * s, off.y * s};
}

bool TouchControls::ButtonHeld(size_t i) const {
    return i < buttonFingers_.size() && buttonFingers_[i] >= 0;
}

namespace {
// The enabled kits; the frame asks these instead of searching the scene.
std::vector<Ref<TouchControls>>& EnabledKits() {
    static std::vector<Ref<TouchControls>> kits;
    return kits;
}
}  // namespace

void TouchControls::ProcessAll(Engine& e) {
    auto& kits = EnabledKits();
    kits.erase(std::remove_if(kits.begin(), kits.end(), [](const Ref<TouchControls>& k) { return !k; }), kits.end());
    auto now = kits;  // a kit's events may enable or disable kits
    for (const Ref<TouchControls>& k : now)
        if (TouchControls* t = k.get(); t && &t->engine() == &e && t->isActiveAndEnabled()) t->Process();
}

void TouchControls::OnEnable() { EnabledKits().push_back(Ref<TouchControls>(this)); }

void TouchControls::OnDisable() {
    auto& kits = EnabledKits();
    kits.erase(std::remove(kits.begin(), kits.end(), Ref<TouchControls>(this)), kits.end());
    stickFinger_ = -1;
    if (held_) {
        held_ = false;
        axis_ = {};
    }
    buttonFingers_.clear();
}

void TouchControls::Process() {
    Input& in = engine().input();
    float s = Scale();
    buttonFingers_.resize(buttonNames.size(), -1);
    std::vector<std::string> pressed;

    // Fingers that went down: the stick, a button, and always a touch start.
    for (const Finger& f : in.fingersDown()) {
        bool taken = false;
        if (stickFinger_ < 0 && (f.pos - JoystickCentre()).Length() <= joystickHitRadius * s) {
            stickFinger_ = f.id;
            taken = true;
        }
        for (size_t i = 0; !taken && i < buttonNames.size(); ++i)
            if ((f.pos - ButtonCentre(i)).Length() <= buttonHitRadius * s) {
                buttonFingers_[i] = f.id;
                pressed.push_back(buttonNames[i]);
                taken = true;
            }
    }
    for (const Finger& f : in.fingersUp()) {
        if (f.id == stickFinger_) stickFinger_ = -1;
        for (auto& bf : buttonFingers_)
            if (bf == f.id) bf = -1;
    }
    for (const std::string& name : in.screenButtonsThisFrame()) pressed.push_back(name);

    // The stick: a replay or gamepad hold, else the finger, else the keyboard.
    bool nowHeld = false;
    Vec2 axis;
    if (auto h = in.heldJoystick(); h && !(h->x == 0 && h->y == 0)) {
        nowHeld = true;
        axis = *h;
        if (axis.Length() > 1) axis = axis.Normalized();
    } else if (stickFinger_ >= 0) {
        for (const Finger& f : in.fingers())
            if (f.id == stickFinger_) {
                Vec2 d = (f.pos - JoystickCentre()) / (joystickRadius * s);
                if (d.Length() > 1) d = d.Normalized();
                axis = d;
                nowHeld = true;
            }
    } else if (keyboardDrivesJoystick) {
        float x = 0;
        if (in.GetKey(Key::Left) || in.GetKey(Key::A)) x -= 1;
        if (in.GetKey(Key::Right) || in.GetKey(Key::D)) x += 1;
        if (x != 0) {
            nowHeld = true;
            axis = {x, 0};
        }
    }
    if (nowHeld) {
        held_ = true;
        axis_ = axis;
        in.RaiseJoystickMove({joystickName, axis});
    } else if (held_) {
        held_ = false;
        axis_ = {};
        in.RaiseJoystickMove({joystickName, {0, 0}});
    }
    if (feedHorizontal) in.FeedHorizontal(held_ ? axis_.x : 0.f);

    bool jumpHeld = false;
    for (size_t i = 0; i < buttonNames.size(); ++i)
        if (buttonNames[i] == jumpButtonName && buttonFingers_[i] >= 0) jumpHeld = true;
    for (const std::string& name : pressed) {
        if (feedJump && name == jumpButtonName) in.FeedJump();
        in.RaiseButtonDown(name);
    }
    if (feedJump) in.FeedJumpHeld(jumpHeld);
    for (const Finger& f : in.fingersDown()) in.RaiseTouchStart(f.pos);
}

void RegisterInputTypes() { TypeRegistry::Get().Add<TouchControls>("TouchControls"); }

}  // namespace engine
