// Input: keys and the virtual button "Jump", the axis "Horizontal" (raw and smoothed), and the
// touch-control kit's events: joystick moves while held and one release, button downs, touch starts.
#include <cstdio>
#include <functional>

#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

using enginetest::Note;
using enginetest::Trace;
using engine::Key;

std::string Fmt(engine::Vec2 v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f,%.2f", v.x, v.y);
    return buf;
}

// Notes the touch-control events and, in Update, what the virtual inputs read.
class InputProbe : public engine::Behaviour {
public:
    void Awake() override {
        engine::Input& in = engine().input();
        in.SubscribeJoystickMove(this, [](const engine::JoystickMove& m) { Note("move " + m.joystickName + " " + Fmt(m.axis)); });
        in.SubscribeButtonDown(this, [](const std::string& name) { Note("button " + name); });
        in.SubscribeTouchStart(this, [](engine::Vec2 p) { Note("touch " + Fmt(p)); });
    }
    void Update() override {
        engine::Input& in = engine().input();
        if (in.GetButtonDown("Jump")) Note("update jump down");
        if (float h = in.GetAxisRaw("Horizontal"); h != 0) Note("update horizontal " + std::to_string(int(h)));
    }
};

// Notes each button it hears with its object's name, then runs `onHear` (set by the test).
class ChurnProbe : public engine::Behaviour {
public:
    std::function<void()> onHear;
    void Awake() override {
        engine().input().SubscribeButtonDown(this, [this](const std::string& name) {
            Note(gameObject()->name + " " + name);
            if (onHear) onHear();
        });
    }
};

void RegisterTypes() {
    static bool done = [] {
        engine::TypeRegistry::Get().Add<InputProbe>("TestInputProbe");
        engine::TypeRegistry::Get().Add<ChurnProbe>("TestChurnProbe");
        return true;
    }();
    (void)done;
}

class InputTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        RegisterTypes();
        EngineTest::SetUp();
    }
    engine::Input& In() { return E().input(); }
    void Press(Key k) { In().QueueKey(k, true); }
    void Release(Key k) { In().QueueKey(k, false); }
    // One frame of 0.1 s, with queued input applied at its start.
    void Step() { E().Frame(0.1f); }
    void LoadKit(const std::string& settings = "") {
        Load(R"([{"name": "Controls", "components": [{"type": "TouchControls")" + settings + R"(}]},
                 {"name": "Probe", "components": [{"type": "TestInputProbe"}]}])");
        Trace().clear();
    }
    static constexpr engine::Vec2 kStick{110, 100};   // joystick centre on a 960 x 540 screen
    static constexpr engine::Vec2 kJump{860, 66};     // the jump button's centre
};

TEST_F(InputTest, JumpIsSpaceUpOrWAndKeysReportTheirEdges) {
    Load("[]");
    for (Key k : {Key::Space, Key::Up, Key::W}) {
        SCOPED_TRACE(engine::KeyName(k));
        Press(k);
        Step();
        EXPECT_TRUE(In().GetButtonDown("Jump"));
        EXPECT_TRUE(In().GetButton("Jump"));
        Step();
        EXPECT_FALSE(In().GetButtonDown("Jump"));  // only in the frame it went down
        EXPECT_TRUE(In().GetButton("Jump"));
        Release(k);
        Step();
        EXPECT_FALSE(In().GetButton("Jump"));
        EXPECT_TRUE(In().GetKeyUp(k));
    }
    for (Key k : {Key::Down, Key::S, Key::A, Key::LeftShift}) {
        Press(k);
        Step();
        EXPECT_FALSE(In().GetButtonDown("Jump")) << engine::KeyName(k);
        Release(k);
        Step();
    }
    // Left shift down and up, each seen in its own frame only.
    Press(Key::LeftShift);
    Step();
    EXPECT_TRUE(In().GetKeyDown(Key::LeftShift));
    Step();
    EXPECT_FALSE(In().GetKeyDown(Key::LeftShift));
    EXPECT_TRUE(In().GetKey(Key::LeftShift));
    Release(Key::LeftShift);
    Step();
    EXPECT_TRUE(In().GetKeyUp(Key::LeftShift));
    Step();
    EXPECT_FALSE(In().GetKeyUp(Key::LeftShift));
    // A tap that goes down and up between two frames is not lost.
    Press(Key::Space);
    Release(Key::Space);
    Step();
    EXPECT_TRUE(In().GetButtonDown("Jump"));
    EXPECT_FALSE(In().GetButton("Jump"));
}

// "Pause": Escape, P or a press queued by a gamepad, in the frame it went down only; the window
// going away is told to the coming frame, once.
TEST_F(InputTest, PauseIsEscapePOrTheGamepadAndFocusLossIsToldOnce) {
    Load("[]");
    struct Case {
        const char* what;
        void (*press)(engine::Input&);
    } cases[] = {
        {"Escape", [](engine::Input& i) { i.QueueKey(Key::Escape, true); }},
        {"P", [](engine::Input& i) { i.QueueKey(Key::P, true); }},
        {"gamepad", [](engine::Input& i) { i.QueuePause(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.press(In());
        Step();
        EXPECT_TRUE(In().GetButtonDown("Pause"));
        EXPECT_FALSE(In().GetButtonDown("Jump"));
        Step();
        EXPECT_FALSE(In().GetButtonDown("Pause"));
        Release(Key::Escape);
        Release(Key::P);
        Step();
    }
    for (Key k : {Key::Space, Key::Enter, Key::S}) {
        Press(k);
        Step();
        EXPECT_FALSE(In().GetButtonDown("Pause")) << engine::KeyName(k);
        Release(k);
        Step();
    }
    EXPECT_EQ(engine::KeyFromName("P"), Key::P);
    EXPECT_STREQ(engine::KeyName(Key::P), "P");

    EXPECT_FALSE(In().focusLost());
    In().NotifyFocusLost();
    EXPECT_FALSE(In().focusLost());  // told to the coming frame, not in the middle of this one
    Step();
    EXPECT_TRUE(In().focusLost());
    Step();
    EXPECT_FALSE(In().focusLost());
}

TEST_F(InputTest, HorizontalAxisIsRawAndSmoothedAtThreeUnitsPerSecond) {
    Load("[]");
    struct Hold {
        std::vector<Key> keys;
        float raw;
    };
    const Hold holds[] = {{{Key::Left}, -1}, {{Key::A}, -1}, {{Key::Right}, 1}, {{Key::D}, 1},
                          {{Key::Left, Key::Right}, 0}, {{Key::A, Key::D}, 0}, {{}, 0}};
    for (const Hold& h : holds) {
        for (Key k : h.keys) Press(k);
        Step();
        EXPECT_EQ(In().GetAxisRaw("Horizontal"), h.raw);
        for (Key k : h.keys) Release(k);
        Step();
        Step();
        EXPECT_EQ(In().GetAxisRaw("Horizontal"), 0);
    }
    for (int i = 0; i < 5; ++i) Step();  // settle the smoothed value at 0
    ASSERT_EQ(In().GetAxis("Horizontal"), 0);

    std::vector<float> seen;
    Press(Key::Right);
    for (int i = 0; i < 4; ++i) Step(), seen.push_back(In().GetAxis("Horizontal"));
    Release(Key::Right);
    Step(), seen.push_back(In().GetAxis("Horizontal"));
    Press(Key::Right);
    Step(), seen.push_back(In().GetAxis("Horizontal"));
    Release(Key::Right);
    Press(Key::Left);  // reversal: snaps through 0
    Step(), seen.push_back(In().GetAxis("Horizontal"));
    Step(), seen.push_back(In().GetAxis("Horizontal"));
    const float want[] = {0.3f, 0.6f, 0.9f, 1.0f, 0.7f, 1.0f, -0.3f, -0.6f};
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-5) << "frame " << i;
    EXPECT_EQ(In().GetAxis("Vertical"), 0);
}

TEST_F(InputTest, JoystickMovesWhileHeldAndOnceOnRelease) {
    LoadKit();
    In().QueueFingerDown(1, kStick + engine::Vec2{35, 0});  // half the knob's travel to the right
    Step();
    In().QueueFingerMove(1, kStick + engine::Vec2{0, -200});  // dragged far down: clamped to the rim
    Step();
    In().QueueFingerUp(1, kStick);
    Step();
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"move joystick 0.50,0.00", "touch 145.00,100.00",
                                                 "move joystick 0.00,-1.00", "move joystick 0.00,0.00"}));

    // Without a finger on it, the horizontal keys drive the stick.
    Trace().clear();
    Press(Key::Right);
    Step();
    Step();
    Release(Key::Right);
    Step();
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"move joystick 1.00,0.00", "update horizontal 1",
                                                 "move joystick 1.00,0.00", "update horizontal 1",
                                                 "move joystick 0.00,0.00"}));
}

TEST_F(InputTest, ButtonsAndTouchesRaiseTheirEvents) {
    LoadKit(R"(, "buttonNames": ["JumpButton", "FireButton"], "buttonOffsets": [[100, 66], [300, 75]])");
    In().QueueFingerDown(1, kJump + engine::Vec2{20, 20});
    In().QueueFingerDown(2, {660, 75});  // the second button
    In().QueueFingerDown(3, {480, 400});  // open screen: only a touch
    Step();
    In().QueueFingerUp(1, kJump);
    In().QueueFingerUp(2, {660, 75});
    In().QueueFingerUp(3, {480, 400});
    In().QueueScreenButton("JumpButton");  // pressed by a replay or a gamepad
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"button JumpButton", "button FireButton", "touch 880.00,86.00",
                                                 "touch 660.00,75.00", "touch 480.00,400.00",
                                                 "button JumpButton"}));
    // The kit does not feed "Jump" unless its settings say so.
    EXPECT_FALSE(enginetest::Contains(Trace(), "update jump down"));
}

TEST_F(InputTest, KitFeedsJumpAndHorizontalWhenItsSettingsSaySo) {
    LoadKit(R"(, "feedHorizontal": true, "feedJump": true)");
    In().QueueFingerDown(1, kStick + engine::Vec2{-50, 0});
    In().QueueFingerDown(2, kJump);
    Step();
    EXPECT_EQ(In().GetAxisRaw("Horizontal"), -1);
    EXPECT_TRUE(In().GetButton("Jump"));  // the finger stays on the button
    In().QueueFingerUp(1, kStick);
    In().QueueFingerUp(2, kJump);
    Step();
    EXPECT_EQ(In().GetAxisRaw("Horizontal"), 0);
    EXPECT_FALSE(In().GetButton("Jump"));
    EXPECT_EQ(enginetest::TraceOf("update"), (std::vector<std::string>{"update jump down", "update horizontal -1"}));
}

TEST_F(InputTest, KitScalesWithTheScreenAndPositionsStartBottomLeft) {
    In().SetScreenSize(1920, 1080);
    LoadKit();
    In().QueueFingerDown(1, {220 + 70, 200});  // twice the reference: centre (220, 200), travel 140
    In().QueueFingerDown(2, {1920 - 200, 132});
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"move joystick 0.50,0.00", "button JumpButton", "touch 290.00,200.00",
                                                 "touch 1720.00,132.00"}));
}

TEST_F(InputTest, DisabledKitRaisesNothingUntilEnabledAgain) {
    LoadKit();
    auto* kit = Obj("Controls")->GetComponent<engine::TouchControls>();
    kit->SetEnabled(false);
    In().QueueScreenButton("JumpButton");
    Step();
    engine::GameObject* controls = Obj("Controls");
    kit->SetEnabled(true);
    controls->SetActive(false);
    In().QueueScreenButton("JumpButton");
    Step();
    EXPECT_TRUE(Trace().empty()) << Trace().front();
    controls->SetActive(true);
    In().QueueScreenButton("JumpButton");
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"button JumpButton"}));
}

TEST_F(InputTest, GoneOrUnsubscribedListenersHearNothing) {
    LoadKit();
    Load(R"([{"name": "Controls", "components": [{"type": "TouchControls"}]},
             {"name": "A", "components": [{"type": "TestInputProbe"}]},
             {"name": "B", "components": [{"type": "TestInputProbe"}]}])");
    Trace().clear();
    In().Unsubscribe(Obj("A")->GetComponent<InputProbe>());
    E().Destroy(Obj("B"));
    Step();
    In().QueueScreenButton("JumpButton");
    In().QueueFingerDown(1, {480, 400});
    Step();
    EXPECT_TRUE(Trace().empty()) << Trace().front();
}

// A raise goes through the listeners as they were when it began, whatever its handlers do to
// the list: one dropped on the way is still heard, one added is heard from the next raise on, a
// handler that drops itself finishes safely, and a raise from inside a handler sees the list as
// it is at that moment.
TEST_F(InputTest, HandlersThatChangeTheListenersDuringARaise) {
    Load(R"([{"name": "A", "components": [{"type": "TestChurnProbe"}]},
             {"name": "B", "components": [{"type": "TestChurnProbe"}]}])");
    auto* a = Obj("A")->GetComponent<ChurnProbe>();
    auto* b = Obj("B")->GetComponent<ChurnProbe>();
    ASSERT_TRUE(a && b);
    bool churned = false;
    a->onHear = [&] {
        if (churned) return;
        churned = true;
        In().Unsubscribe(a);
        In().Unsubscribe(b);
        In().SubscribeButtonDown(b, [](const std::string& name) { Note("B again " + name); });
        In().RaiseButtonDown("inner");
    };
    Trace().clear();
    In().RaiseButtonDown("one");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"A one", "B again inner", "B one"}));
    Trace().clear();
    In().RaiseButtonDown("two");
    EXPECT_EQ(Trace(), (std::vector<std::string>{"B again two"}));
}

}  // namespace
