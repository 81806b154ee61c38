/*
 * Places the on-screen controls and turns each frame's fingers, held joystick axis and keys into
 * events raised through Input. ProcessAll runs Process on the enabled kits and must come after
 * Input::BeginFrame, whose finger lists it reads. Positions and reaches come from Current, a
 * cached layout that LayoutFor remakes when something it depends on changes: Build places
 * everything at one scale, Fits judges the result, and the scale shrinks until it passes. In edit
 * mode ProcessEdit takes over and Drag stores new places, which the next Current picks up.
 */
#include "engine/input/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

// The player's choices, such as sizeScale, leftHanded and the two places, are not described here.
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
        .Field("jumpButtonName", &TouchControls::jumpButtonName)
        .Field("keepClear", &TouchControls::keepClear);
}

namespace {

constexpr float kRefSide = 540;       // the reference screen's shorter side
constexpr float kStickDrawn = 1.15f;  // the drawn base is this much wider than the knob's travel
constexpr float kGap = 8;             // reference pixels kept between controls
// Steps 0 to 16 make 17 tries; the last is at 0.92^16, about 0.26 of the base scale.
constexpr int kShrinkSteps = 16;      // a crowded screen shrinks the controls this often at most
constexpr float kShrink = 0.92f;

// The least distance from p to the rectangle x0..x1, y0..y1 (0 inside it).
float DistanceToRect(Vec2 p, float x0, float y0, float x1, float y1) {
    const float dx = std::max({x0 - p.x, 0.f, p.x - x1});
    const float dy = std::max({y0 - p.y, 0.f, p.y - y1});
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

TouchControls::Layout TouchControls::Build(int w, int h, Insets safe, float scale, Vec2 stickAt, Vec2 buttonAt) const {
    const float W = static_cast<float>(std::max(w, 1)), H = static_cast<float>(std::max(h, 1));
    // Each inset is held to a third of its side, so at least a third of the screen is left
    // whatever the insets say.
    const float left = Clamp(safe.left, 0.f, W / 3), right = Clamp(safe.right, 0.f, W / 3);
    const float bottom = Clamp(safe.bottom, 0.f, H / 3), top = Clamp(safe.top, 0.f, H / 3);
    const float safeW = W - left - right, safeH = H - bottom - top;
    Layout l;
    l.scale = scale;
    l.stickRadius = joystickRadius * kStickDrawn * scale;
    l.buttonRadius = buttonRadius * scale;
    // Keeps a disc of radius r centred at p inside the safe area.
    auto inside = [&](Vec2 p, float r) {
        // The upper limit is never below the lower one: where the area is narrower than the disc,
        // the disc is pinned to the left or bottom edge.
        return Vec2{Clamp(p.x, left + r, std::max(left + r, W - right - r)),
                    Clamp(p.y, bottom + r, std::max(bottom + r, H - top - r))};
    };
    auto placed = [&](Vec2 f) { return Vec2{left + f.x * safeW, bottom + f.y * safeH}; };
    l.worldX0 = 0;
    l.worldX1 = W;
    // Side margins: each as wide as the natural margin of a 16:9 world view, or as its control's
    // column (the drawn disc and a gap either side) when that is wider. The controls stand in the
    // middle of their margins at their usual height.
    const float gap = kGap * scale;
    const float stickColumn = 2 * (l.stickRadius + gap), buttonColumn = 2 * (l.buttonRadius + gap);
    float stickMargin = 0, buttonMargin = 0;
    if (W > H * kWidestWorld) {
        const float natural = (W - H * kWidestWorld) / 2;
        // Both sides use the wider of the two columns, so leftHanded swaps the controls without
        // moving the world. On 2400 x 1080 at scale 2, with default sizes and no insets, natural
        // is 240 and the stick's column 2 * (161 + 16) = 354, so the world spans 354 to 2046.
        const float column = std::max(stickColumn, buttonColumn);
        const float sideL = std::max(natural, left + column), sideR = std::max(natural, right + column);
        l.worldX0 = sideL;
        l.worldX1 = W - sideR;
        stickMargin = leftHanded ? sideR : sideL;
        buttonMargin = leftHanded ? sideL : sideR;
    }
    Vec2 stick = leftHanded ? Vec2{W - right - joystickOffset.x * scale, bottom + joystickOffset.y * scale}
                            : Vec2{left + joystickOffset.x * scale, bottom + joystickOffset.y * scale};
    if (stickMargin > 0) {
        const float inset = leftHanded ? right : left;
        // A margin is measured from the screen edge and includes the inset, so the middle is taken
        // over the rest: inset 100 and margin 454 give x = 277.
        const float x = inset + (stickMargin - inset) / 2;
        stick.x = leftHanded ? W - x : x;
    }
    // The player's place overrides both the corner and the margin, and is still pulled inside the
    // safe area.
    if (stickAt.x >= 0) stick = placed(stickAt);
    l.stick = inside(stick, l.stickRadius);
    for (size_t i = 0; i < buttonNames.size(); ++i) {
        // Names beyond the offsets list get places 130 apart, the second at (230, 66). At the
        // default radius two discs need 2 * 55 + 8 = 118, so such neighbours pass Fits.
        const Vec2 off = i < buttonOffsets.size() ? buttonOffsets[i] : Vec2{100.f + 130.f * static_cast<float>(i), 66};
        Vec2 b = leftHanded ? Vec2{left + off.x * scale, bottom + off.y * scale}
                            : Vec2{W - right - off.x * scale, bottom + off.y * scale};
        if (buttonMargin > 0) {
            // Further buttons stack upward in the same margin.
            const float inset = leftHanded ? left : right;
            const float x = inset + (buttonMargin - inset) / 2;
            b.x = leftHanded ? x : W - x;
            b.y = bottom + (off.y + 2 * (buttonRadius + kGap) * static_cast<float>(i)) * scale;
        }
        if (i == 0 && buttonAt.x >= 0) b = placed(buttonAt);
        l.buttons.push_back(inside(b, l.buttonRadius));
    }
    // Reach: generous for thumbs, but never into another control's reach.
    l.stickHitRadius = joystickHitRadius * scale;
    l.buttonHitRadius = buttonHitRadius * scale;
    // Where two reaches overlap, both shrink by the same factor until they touch, though not below
    // the drawn disc. At scale 1, 140 + 85 = 225 over a distance of 180 gives k = 0.8, so 112 and
    // 68.
    for (const Vec2& b : l.buttons) {
        const float d = (b - l.stick).Length();
        if (l.stickHitRadius + l.buttonHitRadius > d) {
            const float k = d / (l.stickHitRadius + l.buttonHitRadius);
            l.stickHitRadius = std::max(l.stickRadius, l.stickHitRadius * k);
            l.buttonHitRadius = std::max(l.buttonRadius, l.buttonHitRadius * k);
        }
    }
    // Buttons share one reach, so the closest pair sets it for all: half their distance at most,
    // unless the drawn radius is larger.
    for (size_t i = 0; i < l.buttons.size(); ++i)
        for (size_t j = i + 1; j < l.buttons.size(); ++j)
            l.buttonHitRadius =
                std::min(l.buttonHitRadius, std::max(l.buttonRadius, (l.buttons[i] - l.buttons[j]).Length() / 2));
    return l;
}

float TouchControls::BaseScale(int w, int h) const {
    // The side is at least 1, so a window of no size still gives a scale above 0. A 1080 x 2400
    // screen gives 2 at sizeScale 1 and 3 at 1.5.
    return static_cast<float>(std::max(1, std::min(w, h))) / kRefSide * Clamp(sizeScale, 0.75f, 1.5f);
}

TouchControls::Layout TouchControls::LayoutFor(int w, int h, Insets safe) const {
    const float base = BaseScale(w, h);
    // The player's places first; where they cannot fit even when shrunk, the corners.
    for (bool usePlaces : {true, false}) {
        const Vec2 stickAt = usePlaces ? stickPlace : Vec2{-1, -1};
        const Vec2 buttonAt = usePlaces ? buttonPlace : Vec2{-1, -1};
        float scale = base;
        for (int step = 0; step <= kShrinkSteps; ++step, scale *= kShrink) {
            Layout l = Build(w, h, safe, scale, stickAt, buttonAt);
            if (Fits(l, w, h)) return l;
        }
    }
    // Nothing fitted: the smallest corner layout is returned without asking Fits, so the caller
    // gets a layout in any case.
    return Build(w, h, safe, base * std::pow(kShrink, static_cast<float>(kShrinkSteps)), {-1, -1}, {-1, -1});
}

bool TouchControls::Fits(const Layout& l, int w, int h) const {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float gap = kGap * l.scale;
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        // Measured on the drawn discs, not the reaches. At scale 1 with default sizes the stick
        // and a button need 80.5 + 55 + 8 = 143.5 between centres.
        if ((l.buttons[i] - l.stick).Length() < l.stickRadius + l.buttonRadius + gap) return false;
        for (size_t j = i + 1; j < l.buttons.size(); ++j)
            if ((l.buttons[i] - l.buttons[j]).Length() < 2 * l.buttonRadius + gap) return false;
    }
    // Any other count of numbers means no region. A disc may touch the region's edge; no gap is
    // asked for here.
    if (keepClear.size() == 4) {
        const float x0 = keepClear[0] * W, y0 = keepClear[1] * H, x1 = keepClear[2] * W, y1 = keepClear[3] * H;
        if (DistanceToRect(l.stick, x0, y0, x1, y1) < l.stickRadius) return false;
        for (const Vec2& b : l.buttons)
            if (DistanceToRect(b, x0, y0, x1, y1) < l.buttonRadius) return false;
    }
    return true;
}

const TouchControls::Layout& TouchControls::Current() const {
    const Input& in = engine().input();
    const Insets safe = in.safeInsets();
    // Asked several times a frame: the key is compared in place and allocates nothing.
    const LayoutKey::Scalars now{static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight()), safe.left,
                                 safe.bottom, safe.right, safe.top, sizeScale, leftHanded ? 1.f : 0.f, stickPlace.x,
                                 stickPlace.y, buttonPlace.x, buttonPlace.y, joystickOffset.x, joystickOffset.y,
                                 joystickRadius, joystickHitRadius, buttonRadius, buttonHitRadius,
                                 static_cast<float>(buttonNames.size())};
    LayoutKey& key = layoutKey_;
    // The key must cover each field that BaseScale, Build and Fits read; a new one left out would
    // keep a stale layout in use. Of buttonNames the count is enough, since the names themselves
    // move nothing.
    if (!key.made || !(key.scalars == now) || !(key.offsets == buttonOffsets) || !(key.keepClear == keepClear)) {
        layout_ = LayoutFor(in.screenWidth(), in.screenHeight(), safe);
        key.scalars = now;
        key.offsets = buttonOffsets;
        key.keepClear = keepClear;
        key.made = true;
    }
    return layout_;
}

Vec2 TouchControls::ButtonCentre(size_t i) const {
    const Layout& l = Current();
    return i < l.buttons.size() ? l.buttons[i] : Vec2{};
}

bool TouchControls::ButtonHeld(size_t i) const {
    return i < buttonFingers_.size() && buttonFingers_[i] >= 0;
}

namespace {
// The enabled kits; the frame asks these instead of searching the scene.
std::vector<Ref<TouchControls>>& EnabledKits() {
    // One list for the whole process, whichever engine a kit belongs to; ProcessAll picks out the
    // kits of its own engine.
    static std::vector<Ref<TouchControls>> kits;
    return kits;
}
}  // namespace

void TouchControls::ProcessAll(Engine& e) {
    auto& kits = EnabledKits();
    kits.erase(std::remove_if(kits.begin(), kits.end(), [](const Ref<TouchControls>& k) { return !k; }), kits.end());
    if (kits.size() == 1) {
        // The usual frame: one kit. A kit its events enable waits for the next frame, as below.
        const Ref<TouchControls> only = kits.front();
        // The Ref is a copy, so events that change the list, and perhaps move its storage, do not
        // touch it.
        if (TouchControls* t = only.get(); t && &t->engine() == &e && t->isActiveAndEnabled()) t->Process();
        return;
    }
    // A kit's events may enable or disable kits: go through a copy, kept for the next frame.
    thread_local std::vector<Ref<TouchControls>> spare;
    // Taking the storage out of spare means a nested call finds an empty vector and not the list
    // being walked.
    std::vector<Ref<TouchControls>> now = std::move(spare);
    now.assign(kits.begin(), kits.end());
    for (const Ref<TouchControls>& k : now)
        if (TouchControls* t = k.get(); t && &t->engine() == &e && t->isActiveAndEnabled()) t->Process();
    now.clear();
    spare = std::move(now);
}

void TouchControls::OnEnable() { EnabledKits().push_back(Ref<TouchControls>(this)); }

void TouchControls::OnDisable() {
    auto& kits = EnabledKits();
    kits.erase(std::remove(kits.begin(), kits.end(), Ref<TouchControls>(this)), kits.end());
    // A finger that stays down is forgotten, so it must go down again to steer once the kit is
    // enabled again.
    stickFinger_ = -1;
    if (held_) {
        held_ = false;
        axis_ = {};
    }
    buttonFingers_.clear();
}

void TouchControls::Process() {
    if (editMode) {
        ProcessEdit();
        return;
    }
    Input& in = engine().input();
    // Keeps the fingers of existing buttons and gives new ones -1, which stands for no finger.
    buttonFingers_.resize(buttonNames.size(), -1);
    std::vector<std::string> pressed;

    // Fingers that went down: the stick, a button, and always a touch start.
    for (const Finger& f : in.fingersDown()) {
        bool taken = false;
        // The stick is asked first and takes one finger; while it is held, further fingers can
        // only press buttons.
        if (stickFinger_ < 0 && (f.pos - JoystickCentre()).Length() <= JoystickHitRadius()) {
            stickFinger_ = f.id;
            taken = true;
        }
        for (size_t i = 0; !taken && i < buttonNames.size(); ++i)
            if ((f.pos - ButtonCentre(i)).Length() <= ButtonHitRadius()) {
                // A second finger on a held button counts as a new press and takes over the hold.
                buttonFingers_[i] = f.id;
                pressed.push_back(buttonNames[i]);
                taken = true;
            }
    }
    // Ups come after downs, so a tap that began and ended within one frame still reaches pressed
    // but leaves nothing held.
    for (const Finger& f : in.fingersUp()) {
        if (f.id == stickFinger_) stickFinger_ = -1;
        for (auto& bf : buttonFingers_)
            if (bf == f.id) bf = -1;
    }
    for (const std::string& name : in.screenButtonsThisFrame()) pressed.push_back(name);

    // The stick: a replay or gamepad hold, else the finger, else the keyboard.
    bool nowHeld = false;
    Vec2 axis;
    // An axis of exactly (0, 0) counts as no hold and lets the finger or the keyboard through.
    // Longer axes are cut to length 1: (1, 1) becomes about (0.71, 0.71).
    if (auto h = in.heldJoystick(); h && !(h->x == 0 && h->y == 0)) {
        nowHeld = true;
        axis = *h;
        if (axis.Length() > 1) axis = axis.Normalized();
    } else if (stickFinger_ >= 0) {
        for (const Finger& f : in.fingers())
            if (f.id == stickFinger_) {
                // Divided by the knob's travel in screen pixels. With radius 70 at scale 2, a
                // finger 70 pixels to the right gives 0.5, and one 210 away gives 1.5, cut to 1.
                Vec2 d = (f.pos - JoystickCentre()) / (joystickRadius * Scale());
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
        // Set before the event, so a handler that reads knobAxis or stickHeld sees the new values.
        // The event repeats each frame while held, even when the axis is unchanged.
        held_ = true;
        axis_ = axis;
        in.RaiseJoystickMove({joystickName, axis});
    } else if (held_) {
        held_ = false;
        axis_ = {};
        in.RaiseJoystickMove({joystickName, {0, 0}});
    }
    // Input keeps the fed value between frames, so a released stick must feed 0 or the axis would
    // stay pushed. The smoothed axis takes it up in the next BeginFrame.
    if (feedHorizontal) in.FeedHorizontal(held_ ? axis_.x : 0.f);

    bool jumpHeld = false;
    for (size_t i = 0; i < buttonNames.size(); ++i)
        if (buttonNames[i] == jumpButtonName && buttonFingers_[i] >= 0) jumpHeld = true;
    for (const std::string& name : pressed) {
        // Fed before the event, so a handler already finds GetButtonDown("Jump") true; the next
        // BeginFrame clears it.
        if (feedJump && name == jumpButtonName) in.FeedJump();
        in.RaiseButtonDown(name);
    }
    if (feedJump) in.FeedJumpHeld(jumpHeld);
    for (const Finger& f : in.fingersDown()) in.RaiseTouchStart(f.pos);
}

void TouchControls::ProcessEdit() {
    Input& in = engine().input();
    // Entering edit mode with the stick held sends one release, so listeners are not left with the
    // last axis.
    if (held_) {
        held_ = false;
        axis_ = {};
        in.RaiseJoystickMove({joystickName, {0, 0}});
    }
    stickFinger_ = -1;
    buttonFingers_.assign(buttonNames.size(), -1);
    for (const Finger& f : in.fingersDown()) {
        if (dragFinger_ >= 0) break;
        if ((f.pos - JoystickCentre()).Length() <= JoystickHitRadius()) {
            dragFinger_ = f.id;
            dragStick_ = true;
        } else if (!buttonNames.empty() && (f.pos - ButtonCentre(0)).Length() <= ButtonHitRadius()) {
            dragFinger_ = f.id;
            dragStick_ = false;
        }
    }
    // The control's centre goes to the finger itself, so a control grabbed off centre jumps there.
    for (const Finger& f : in.fingers())
        if (f.id == dragFinger_) Drag(dragStick_, f.pos);
    for (const Finger& f : in.fingersUp())
        if (f.id == dragFinger_) dragFinger_ = -1;
}

void TouchControls::Drag(bool stick, Vec2 pos) {
    const Input& in = engine().input();
    const Insets safe = in.safeInsets();
    const int w = in.screenWidth(), h = in.screenHeight();
    // At least 1, so the division below is never by zero when the insets use up the screen.
    const float safeW = std::max(1.f, static_cast<float>(w) - safe.left - safe.right);
    const float safeH = std::max(1.f, static_cast<float>(h) - safe.bottom - safe.top);
    // With a left inset of 30 and a safe width of 900, a finger at 480 gives 0.5. Build turns the
    // fraction back into pixels and pulls the disc inside the safe area.
    const Vec2 place{Clamp((pos.x - safe.left) / safeW, 0.f, 1.f), Clamp((pos.y - safe.bottom) / safeH, 0.f, 1.f)};
    // Refused unless both controls fit there at the size they have now.
    const Layout trial = Build(w, h, safe, Current().scale, stick ? place : stickPlace, stick ? buttonPlace : place);
    // On refusal the last good place stays, and the control catches up once the finger reaches a
    // spot that fits.
    if (!Fits(trial, w, h)) return;
    (stick ? stickPlace : buttonPlace) = place;
}

// The registered name is a string of its own, so renaming the class does not change it.
void RegisterInputTypes() { TypeRegistry::Get().Add<TouchControls>("TouchControls"); }

}  // namespace engine
