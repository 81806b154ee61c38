// Input: keys, the virtual buttons "Jump" and "Pause", the axis "Horizontal", fingers, the events
// of the on-screen touch controls, and the notice that the window lost the focus. Backends and
// replays queue raw input; the host samples it once at the start of each frame.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Engine;
class Behaviour;

enum class Key { Space, Up, Down, Left, Right, A, D, W, S, LeftShift, Escape, Enter, F11, P, F9, Count };
std::optional<Key> KeyFromName(std::string_view name);
const char* KeyName(Key k);

struct JoystickMove {
    std::string joystickName;
    Vec2 axis;
};

// Edges of the screen that the system keeps for itself (rounded corners, notches, gesture bars),
// in screen pixels; controls and text stay inside what is left.
struct Insets {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Insets&) const = default;
};

struct Finger {
    long id = 0;
    Vec2 pos;  // screen pixels, origin bottom-left
};

class Input {
public:
    explicit Input(Engine& e);

    // --- raw input, queued by the backend or a replay ---
    void QueueKey(Key k, bool down);
    void QueueFingerDown(long id, Vec2 pos);
    void QueueFingerMove(long id, Vec2 pos);
    void QueueFingerUp(long id, Vec2 pos);
    // The on-screen joystick held at an axis from now on (replays, gamepads); nullopt releases it.
    void SetHeldJoystick(std::optional<Vec2> axis) { heldJoystick_ = axis; }
    std::optional<Vec2> heldJoystick() const { return heldJoystick_; }
    // An on-screen button pressed this coming frame (replays, gamepads).
    void QueueScreenButton(std::string name) { queuedButtons_.push_back(std::move(name)); }
    // A press of "Pause" that is no key (a gamepad's start button), for the coming frame.
    void QueuePause() { pausePending_ = true; }
    // The window lost the focus or the app went to the background; the coming frame reports it.
    void NotifyFocusLost() { focusLostPending_ = true; }
    void SetScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }
    void SetSafeInsets(Insets insets) { safe_ = insets; }
    Insets safeInsets() const { return safe_; }

    // Applies queued input; called by the host at the start of a frame.
    void BeginFrame();

    // --- what game code reads ---
    bool GetKey(Key k) const { return held_[Index(k)]; }
    bool GetKeyDown(Key k) const { return down_[Index(k)]; }
    bool GetKeyUp(Key k) const { return up_[Index(k)]; }
    // "Jump": Space, Up, W (and the touch controls when they feed it). "Pause": Escape, P and a
    // gamepad's start button.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    // "Horizontal": Left/A and Right/D, raw -1, 0, 1 and smoothed.
    float GetAxisRaw(std::string_view name) const;
    float GetAxis(std::string_view name) const;
    // True in the first frame after the window lost the focus or the app went to the background
    // (no frame runs while it is away, so this may be the frame in which it came back).
    bool focusLost() const { return focusLost_; }

    // Fingers down now, and those that went down or up this frame.
    const std::vector<Finger>& fingers() const { return fingers_; }
    const std::vector<Finger>& fingersDown() const { return fingersDown_; }
    const std::vector<Finger>& fingersUp() const { return fingersUp_; }
    const std::vector<std::string>& screenButtonsThisFrame() const { return screenButtons_; }

    // The touch controls feed the virtual inputs of this frame.
    void FeedJump() { virtualJumpDown_ = true; }
    void FeedJumpHeld(bool held) { virtualJumpHeld_ = held; }
    void FeedHorizontal(float raw) { virtualHorizontal_ = raw; }

    // --- touch-control events ---
    void SubscribeJoystickMove(Behaviour* owner, std::function<void(const JoystickMove&)> fn);
    void SubscribeButtonDown(Behaviour* owner, std::function<void(const std::string&)> fn);
    void SubscribeTouchStart(Behaviour* owner, std::function<void(Vec2)> fn);
    void Unsubscribe(Behaviour* owner);
    void RaiseJoystickMove(const JoystickMove& m);
    void RaiseButtonDown(const std::string& name);
    void RaiseTouchStart(Vec2 pos);

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    struct RawEvent {
        enum Kind { KeyEv, Down, Move, Up } kind;
        Key key{};
        bool down = false;
        long id = 0;
        Vec2 pos;
    };
    template <class Fn>
    struct Sub {
        Handle owner;
        std::shared_ptr<const Fn> fn;  // shared, so a raise's copy of the list is cheap
    };
    Engine& engine_;
    std::vector<RawEvent> queue_;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
    std::vector<Finger> fingers_, fingersDown_, fingersUp_;
    std::vector<std::string> queuedButtons_, screenButtons_;
    std::optional<Vec2> heldJoystick_;
    int screenW_ = 960, screenH_ = 540;
    Insets safe_;
    float smoothH_ = 0;
    float virtualHorizontal_ = 0;
    bool virtualJumpDown_ = false;
    bool virtualJumpHeld_ = false;
    bool pausePending_ = false, pauseDown_ = false;
    bool focusLostPending_ = false, focusLost_ = false;
    std::vector<Sub<std::function<void(const JoystickMove&)>>> moveSubs_;
    std::vector<Sub<std::function<void(const std::string&)>>> buttonSubs_;
    std::vector<Sub<std::function<void(Vec2)>>> touchSubs_;
};

}  // namespace engine
