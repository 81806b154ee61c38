// SDL events reach the game as it expects: fingers (and the mouse's left button) on the touch
// kit give joystick moves and button presses with screen pixels counted from the bottom-left;
// mouse events made up from touches, and touches made up from the mouse, count for nothing;
// keys, a gamepad and the window's focus do what they should; and a recorded session replays
// to the very same state.
#include <SDL.h>

#include <sstream>

#include "engine/backend/headless/Replay.h"
#include "engine/backend/sdl/DemoMover.h"
#include "engine/backend/sdl/InputRecorder.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/physics/Physics.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using engine::Vec2;

// Hears the touch kit's events.
class KitProbe : public engine::Behaviour {
public:
    std::vector<engine::JoystickMove> moves;
    std::vector<std::string> buttons;
    void OnEnable() override {
        engine().input().SubscribeJoystickMove(this, [this](const engine::JoystickMove& m) { moves.push_back(m); });
        engine().input().SubscribeButtonDown(this, [this](const std::string& n) { buttons.push_back(n); });
    }
    void Clear() {
        moves.clear();
        buttons.clear();
    }
};

// Events as SDL delivers them; positions in screen pixels with the origin at the bottom-left.
SDL_Event Finger(Uint32 type, SDL_FingerID id, Vec2 px, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = px.x / 960.f;
    e.tfinger.y = 1 - px.y / 540.f;  // SDL counts from the top
    return e;
}
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}
SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = v;
    return e;
}
SDL_Event PadButton(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

class SdlInputTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        engine::RegisterSdlTypes();
        EngineTest::SetUp();
    }
    // The touch kit with its defaults on a 960 x 540 screen, and a probe hearing its events.
    void LoadKit(const std::string& extra = "") {
        Load(R"([{"name": "Controls", "components": [{"type": "TouchControls"}]})" + extra + "]");
        probe_ = E().CreateObject("Probe")->AddComponent<KitProbe>();
        E().input().SetScreenSize(960, 540);
        sdl_ = std::make_unique<engine::SdlInput>(E().input());
        sdl_->SetSizes(960, 540, 960, 540);
    }
    void Send(const SDL_Event& e) { sdl_->Handle(e); }
    void Frame() { E().Frame(1.f / 60.f); }
    engine::TouchControls* Kit() { return Obj("Controls")->GetComponent<engine::TouchControls>(); }

    std::unique_ptr<engine::SdlInput> sdl_;
    KitProbe* probe_ = nullptr;
};

// The kit's defaults: stick centre (110, 100), knob travel 70; jump button at (960 - 100, 66).
constexpr Vec2 kStick{110, 100};
constexpr Vec2 kJump{860, 66};

TEST_F(SdlInputTest, DragOnTheStickMovesItAndASecondFingerPressesJump) {
    LoadKit();
    Send(Finger(SDL_FINGERDOWN, 7, kStick + Vec2{14, 0}));
    Frame();
    ASSERT_FALSE(probe_->moves.empty());
    EXPECT_EQ(probe_->moves.back().joystickName, "joystick");
    EXPECT_NEAR(probe_->moves.back().axis.x, 0.2f, 1e-3);

    Send(Finger(SDL_FINGERMOTION, 7, kStick + Vec2{35, -35}));
    probe_->Clear();
    Frame();
    ASSERT_EQ(probe_->moves.size(), 1u);
    EXPECT_NEAR(probe_->moves[0].axis.x, 0.5f, 1e-3);
    EXPECT_NEAR(probe_->moves[0].axis.y, -0.5f, 1e-3) << "screen y counts upward";

    // Past the knob's travel the axis stays at length 1.
    Send(Finger(SDL_FINGERMOTION, 7, kStick + Vec2{0, 200}));
    probe_->Clear();
    Frame();
    ASSERT_EQ(probe_->moves.size(), 1u);
    EXPECT_NEAR(probe_->moves[0].axis.x, 0.f, 1e-3);
    EXPECT_NEAR(probe_->moves[0].axis.y, 1.f, 1e-3);

    // A second finger on the jump button while the stick is held.
    Send(Finger(SDL_FINGERDOWN, 8, kJump + Vec2{10, 10}));
    probe_->Clear();
    Frame();
    EXPECT_EQ(probe_->buttons, std::vector<std::string>{"JumpButton"});
    ASSERT_EQ(probe_->moves.size(), 1u) << "the stick stays held";
    EXPECT_NEAR(probe_->moves[0].axis.y, 1.f, 1e-3);
    EXPECT_TRUE(Kit()->ButtonHeld(0));

    // Lifting the stick finger: one (0, 0), then silence; the button finger lifts on its own.
    Send(Finger(SDL_FINGERUP, 7, kStick));
    probe_->Clear();
    Frame();
    ASSERT_EQ(probe_->moves.size(), 1u);
    EXPECT_EQ(probe_->moves[0].axis, Vec2(0, 0));
    EXPECT_TRUE(Kit()->ButtonHeld(0));
    Send(Finger(SDL_FINGERUP, 8, kJump));
    probe_->Clear();
    Frame();
    EXPECT_TRUE(probe_->moves.empty());
    EXPECT_FALSE(Kit()->ButtonHeld(0));
}

TEST_F(SdlInputTest, TheMouseIsAFingerButNothingCountsTwice) {
    LoadKit();
    // Mouse events SDL makes from a touch, and touches it makes from the mouse, are dropped.
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 860, 540 - 66, SDL_TOUCH_MOUSEID));
    Send(Mouse(SDL_MOUSEBUTTONUP, 860, 540 - 66, SDL_TOUCH_MOUSEID));
    Send(Finger(SDL_FINGERDOWN, 3, kJump, SDL_MOUSE_TOUCHID));
    Frame();
    EXPECT_TRUE(probe_->buttons.empty());
    EXPECT_TRUE(E().input().fingers().empty());

    // On a high-DPI screen the window counts half the pixels: the mouse lands on the same button.
    sdl_->SetSizes(480, 270, 960, 540);
    Send(Mouse(SDL_MOUSEMOTION, 100, 100));  // no button held: no finger
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 407, 232));
    Frame();
    EXPECT_EQ(probe_->buttons, std::vector<std::string>{"JumpButton"});
    ASSERT_EQ(E().input().fingers().size(), 1u);
    EXPECT_NEAR(E().input().fingers()[0].pos.x, 814, 0.01);
    EXPECT_NEAR(E().input().fingers()[0].pos.y, 76, 0.01);

    // Dragging with the button held moves the finger; the window losing focus lets it go.
    Send(Mouse(SDL_MOUSEMOTION, 300, 100));
    Frame();
    EXPECT_NEAR(E().input().fingers()[0].pos.x, 600, 0.01);
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(sdl_->active());
    Frame();
    EXPECT_TRUE(E().input().fingers().empty());
    Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(sdl_->active());
    Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(sdl_->active());
    Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(sdl_->active());
}

TEST_F(SdlInputTest, KeysByTheirPlaceAndTheWindowsOwn) {
    LoadKit();
    struct Case {
        SDL_Scancode sc;
        engine::Key key;
    } cases[] = {{SDL_SCANCODE_SPACE, engine::Key::Space},   {SDL_SCANCODE_LEFT, engine::Key::Left},
                 {SDL_SCANCODE_A, engine::Key::A},           {SDL_SCANCODE_LSHIFT, engine::Key::LeftShift},
                 {SDL_SCANCODE_ESCAPE, engine::Key::Escape}, {SDL_SCANCODE_KP_ENTER, engine::Key::Enter},
                 {SDL_SCANCODE_P, engine::Key::P}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::KeyName(c.key));
        Send(KeyEvent(SDL_KEYDOWN, c.sc));
        Frame();
        EXPECT_TRUE(E().input().GetKeyDown(c.key));
        Send(KeyEvent(SDL_KEYDOWN, c.sc, true));  // the keyboard's own repeat is no new press
        Frame();
        EXPECT_FALSE(E().input().GetKeyDown(c.key));
        EXPECT_TRUE(E().input().GetKey(c.key));
        Send(KeyEvent(SDL_KEYUP, c.sc));
        Frame();
        EXPECT_TRUE(E().input().GetKeyUp(c.key));
    }
    EXPECT_FALSE(engine::SdlInput::KeyFor(SDL_SCANCODE_Q).has_value());
    EXPECT_TRUE(sdl_->Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11)).toggleFullscreen);
    EXPECT_FALSE(E().input().GetKey(engine::Key::F11));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(sdl_->Handle(quit).quit);
}

TEST_F(SdlInputTest, GamepadStickAndDpadHoldTheJoystickAndAPressesJump) {
    LoadKit();
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 6000));  // inside the dead zone
    EXPECT_FALSE(E().input().heldJoystick().has_value());
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    ASSERT_TRUE(E().input().heldJoystick().has_value());
    EXPECT_NEAR(E().input().heldJoystick()->x, 1.f, 1e-3);
    Frame();
    ASSERT_FALSE(probe_->moves.empty());
    EXPECT_NEAR(probe_->moves.back().axis.x, 1.f, 1e-3);

    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767));  // SDL's y points down
    EXPECT_NEAR(E().input().heldJoystick()->y, 1.f, 1e-3);
    Send(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    EXPECT_FALSE(E().input().heldJoystick().has_value()) << "letting go releases the stick";

    Send(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    EXPECT_EQ(*E().input().heldJoystick(), Vec2(-1, 0));
    Send(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    EXPECT_FALSE(E().input().heldJoystick().has_value());

    probe_->Clear();
    Send(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    Frame();
    EXPECT_EQ(probe_->buttons, std::vector<std::string>{"JumpButton"});
    EXPECT_TRUE(E().input().GetKeyDown(engine::Key::Space));
    Send(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    Frame();
    EXPECT_TRUE(E().input().GetKeyUp(engine::Key::Space));
}

TEST_F(SdlInputTest, TheGamepadsStartButtonPausesAndTheAppGoingAwayStopsTime) {
    LoadKit();
    Send(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
    Frame();
    EXPECT_TRUE(E().input().GetButtonDown("Pause"));
    EXPECT_TRUE(probe_->buttons.empty());
    Send(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START));
    Frame();
    EXPECT_FALSE(E().input().GetButtonDown("Pause"));

    // A phone sends the app away and back without window events.
    SDL_Event away{}, back{};
    away.type = SDL_APP_WILLENTERBACKGROUND;
    back.type = SDL_APP_DIDENTERFOREGROUND;
    Send(Finger(SDL_FINGERDOWN, 1, kStick + Vec2{40, 0}));
    Frame();
    ASSERT_TRUE(Kit()->stickHeld());
    Send(away);
    EXPECT_FALSE(sdl_->active());
    Frame();
    EXPECT_FALSE(Kit()->stickHeld()) << "a finger down when the app went away is let go";
    Send(back);
    EXPECT_TRUE(sdl_->active());
}

// A body the stick pushes and the jump button lifts, and a UI button that counts clicks.
const char* kPlayground = R"(,
  {"name": "Floor", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "size": [40, 1]}]},
  {"name": "Box", "position": [0, 0.5, 0], "components": [
    {"type": "Rigidbody2D", "freezeRotation": true}, {"type": "BoxCollider2D", "size": [1, 1]},
    {"type": "DemoMover"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "components": [
      {"type": "UIRect", "anchor": [0.5, 1], "offset": [0, -40], "size": [160, 60]},
      {"type": "Button", "onClick": [{"target": "Box", "component": "DemoMover", "method": "CountClick"}]}]}]})";

TEST_F(SdlInputTest, ARecordedSessionReplaysToTheSameState) {
    LoadKit(kPlayground);
    datatest::TempFolder dir;
    std::string file = (dir.Path() / "run.replay").string();
    engine::InputRecorder recorder(E());
    std::string err;
    ASSERT_TRUE(recorder.Open(file, 960, 540, &err)) << err;
    sdl_->SetRecorder(&recorder);

    // A player's session: a drag on the stick, a tap on jump, a click on the UI button, a tap on
    // the open screen, then the keyboard.
    auto script = [&](long f) {
        if (f == 5) Send(Finger(SDL_FINGERDOWN, 1, kStick + Vec2{10, 3}));
        if (f > 5 && f < 40) Send(Finger(SDL_FINGERMOTION, 1, kStick + Vec2{10.f + 2.3f * (f - 5), 3}));
        if (f == 40) Send(Finger(SDL_FINGERUP, 1, kStick));
        if (f == 20) Send(Finger(SDL_FINGERDOWN, 2, kJump));
        if (f == 24) Send(Finger(SDL_FINGERUP, 2, kJump));
        if (f == 50) Send(Mouse(SDL_MOUSEBUTTONDOWN, 480, 40));
        if (f == 53) Send(Mouse(SDL_MOUSEBUTTONUP, 482, 42));
        if (f == 60) Send(Finger(SDL_FINGERDOWN, 3, {480, 300}));
        if (f == 61) Send(Finger(SDL_FINGERUP, 3, {480, 300}));
        if (f == 70) Send(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
        if (f == 78) Send(KeyEvent(SDL_KEYUP, SDL_SCANCODE_LEFT));
    };
    const long kFrames = 120;
    for (long f = 0; f < kFrames; ++f) {
        recorder.SetFrame(f);
        script(f);
        Frame();
        recorder.AfterFrame(f);
    }
    recorder.Close();
    auto* mover = Obj("Box")->GetComponent<engine::DemoMover>();
    engine::Vec3 livePos = Obj("Box")->transform().position();
    int liveClicks = mover->clicks();
    ASSERT_EQ(liveClicks, 1);
    ASSERT_GT(livePos.x, 1.f) << "the session should have moved the box";

    const auto& lines = recorder.lines();
    for (const char* expected : {"20 button JumpButton", "53 click Canvas/Button", "60 touch 480 300", "70 key Left down",
                                 "78 key Left up", "78 joystick 0 0"})
        EXPECT_TRUE(enginetest::Contains(lines, expected)) << expected;
    EXPECT_FALSE(enginetest::Contains(lines, "50 touch 480 500")) << "a press on a UI button is its click";

    // The file replays headless to exactly the same place.
    std::string why;
    auto replay = engine::Replay::Load(file, &why);
    ASSERT_TRUE(replay) << why;
    NewEngine();
    LoadKit(kPlayground);
    for (long f = 0; f < kFrames; ++f) {
        replay->Apply(E(), f);
        Frame();
    }
    EXPECT_EQ(Obj("Box")->transform().position(), livePos);
    EXPECT_EQ(Obj("Box")->GetComponent<engine::DemoMover>()->clicks(), liveClicks);
}

}  // namespace
