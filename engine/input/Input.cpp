/*
 * Turns queued raw events into the state of one frame and passes on the events of the touch
 * controls. The Queue calls only append; BeginFrame replays them in order into held keys, press
 * and release edges and finger lists, then moves the smoothed axis. The getters read that state
 * until the next BeginFrame, mixed with virtual values that the touch controls feed later in the
 * frame. Subscribers are stored by owner handle, and the Raise calls run their handlers at once,
 * skipping owners that no longer exist.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Indexed by Key, so the order must match the enum; a key added before Count needs its name at the
// same position here, or KeyFromName reads past the end.
const char* kKeyNames[] = {"Space", "Up", "Down", "Left", "Right", "A", "D", "W", "S", "LeftShift", "Escape", "Enter", "F11", "P", "F9"};
constexpr float kAxisSpeed = 3.f;  // units per second toward the raw value
}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}
const char* KeyName(Key k) { return kKeyNames[static_cast<size_t>(k)]; }

Input::Input(Engine& e) : engine_(e) {}

void Input::QueueKey(Key k, bool down) { queue_.push_back({RawEvent::KeyEv, k, down, 0, {}}); }
void Input::QueueFingerDown(long id, Vec2 pos) { queue_.push_back({RawEvent::Down, {}, true, id, pos}); }
void Input::QueueFingerMove(long id, Vec2 pos) { queue_.push_back({RawEvent::Move, {}, true, id, pos}); }
void Input::QueueFingerUp(long id, Vec2 pos) { queue_.push_back({RawEvent::Up, {}, false, id, pos}); }

void Input::BeginFrame() {
    // Edges last one frame, so they are wiped before the queue is replayed; held_ and fingers_
    // carry over.
    down_.fill(false);
    up_.fill(false);
    fingersDown_.clear();
    fingersUp_.clear();
    virtualJumpDown_ = false;
    pauseDown_ = std::exchange(pausePending_, false);
    focusLost_ = std::exchange(focusLostPending_, false);
    for (auto& ev : queue_) {
        switch (ev.kind) {
            case RawEvent::KeyEv: {
                size_t i = Index(ev.key);
                // Compared with held_ before it changes, so a repeated down gives no second edge.
                // A press and release queued for the same frame set both down_ and up_ and leave
                // held_ false.
                if (ev.down && !held_[i]) down_[i] = true;
                if (!ev.down && held_[i]) up_[i] = true;
                held_[i] = ev.down;
                break;
            }
            case RawEvent::Down:
                // An id that goes down again replaces its old entry, so fingers_ holds an id once
                // at most.
                fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.id == ev.id; }),
                               fingers_.end());
                fingers_.push_back({ev.id, ev.pos});
                fingersDown_.push_back({ev.id, ev.pos});
                break;
            case RawEvent::Move:
                for (auto& f : fingers_)
                    if (f.id == ev.id) f.pos = ev.pos;
                break;
            case RawEvent::Up:
                fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.id == ev.id; }),
                               fingers_.end());
                fingersUp_.push_back({ev.id, ev.pos});
                break;
        }
    }
    queue_.clear();
    screenButtons_ = std::move(queuedButtons_);
    queuedButtons_.clear();
    // Smoothed horizontal axis: toward the raw value at a fixed rate, snapping on reversal.
    float raw = GetAxisRaw("Horizontal");
    float dt = engine_.time().unscaledDeltaTime;
    // From -0.8 with raw 1 the value drops to 0 first, then climbs by 3 * dt, about 0.05 in a
    // frame of 1/60 s.
    if (raw != 0 && smoothH_ != 0 && (raw > 0) != (smoothH_ > 0)) smoothH_ = 0;
    smoothH_ = MoveTowards(smoothH_, raw, kAxisSpeed * dt);
}

bool Input::GetButton(std::string_view name) const {
    if (name == "Jump") return GetKey(Key::Space) || GetKey(Key::Up) || GetKey(Key::W) || virtualJumpHeld_;
    if (name == "Pause") return GetKey(Key::Escape) || GetKey(Key::P);
    return false;
}

bool Input::GetButtonDown(std::string_view name) const {
    if (name == "Jump") return GetKeyDown(Key::Space) || GetKeyDown(Key::Up) || GetKeyDown(Key::W) || virtualJumpDown_;
    if (name == "Pause") return GetKeyDown(Key::Escape) || GetKeyDown(Key::P) || pauseDown_;
    return false;
}

float Input::GetAxisRaw(std::string_view name) const {
    if (name != "Horizontal") return 0;
    float v = 0;
    if (GetKey(Key::Left) || GetKey(Key::A)) v -= 1;
    if (GetKey(Key::Right) || GetKey(Key::D)) v += 1;
    // Keys win. The fed value counts when no key, or two opposing keys, leave 0, and just its sign
    // is used: 0.2 gives 1.
    if (v == 0 && virtualHorizontal_ != 0) v = virtualHorizontal_ > 0 ? 1.f : -1.f;
    return v;
}

float Input::GetAxis(std::string_view name) const { return name == "Horizontal" ? smoothH_ : 0.f; }

void Input::SubscribeJoystickMove(Behaviour* owner, std::function<void(const JoystickMove&)> fn) {
    moveSubs_.push_back({owner->handle(), std::make_shared<const decltype(fn)>(std::move(fn))});
}
void Input::SubscribeButtonDown(Behaviour* owner, std::function<void(const std::string&)> fn) {
    buttonSubs_.push_back({owner->handle(), std::make_shared<const decltype(fn)>(std::move(fn))});
}
void Input::SubscribeTouchStart(Behaviour* owner, std::function<void(Vec2)> fn) {
    touchSubs_.push_back({owner->handle(), std::make_shared<const decltype(fn)>(std::move(fn))});
}

void Input::Unsubscribe(Behaviour* owner) {
    Handle h = owner->handle();
    auto drop = [&](auto& v) { v.erase(std::remove_if(v.begin(), v.end(), [&](auto& s) { return s.owner == h; }), v.end()); };
    drop(moveSubs_);
    drop(buttonSubs_);
    drop(touchSubs_);
}

namespace {
// Handlers may subscribe or unsubscribe: each raise goes through the list as it was when the
// raise began. That copy is kept between raises (one per depth, for a handler that raises the
// same kind again), so a raise allocates nothing once warm, and copying an entry only shares
// its handler.
template <class Subs, class Call>
void Raise(Engine& e, Subs& subs, const char* what, Call call) {
    thread_local std::deque<Subs> copies;  // a deque: a deeper raise adding one moves none
    thread_local size_t depth = 0;
    if (copies.size() <= depth) copies.resize(depth + 1);
    // The destructor runs on an exception too, so depth is put back and the copy lets go of the
    // shared handlers.
    struct Level {
        size_t& depth;
        Subs& copy;
        ~Level() {
            copy.clear();
            // Braces evaluate left to right: depth is raised before the index is taken, so the
            // outermost raise uses copies[0].
            --depth;
        }
    } level{++depth, copies[depth - 1]};
    Subs& copy = level.copy;
    copy.assign(subs.begin(), subs.end());
    for (auto& s : copy) {
        // An earlier handler in this raise may have destroyed a later owner, so each is looked up
        // just before its call.
        auto* b = static_cast<Behaviour*>(HandleTable::Get().Find(s.owner));
        if (!b) continue;
        e.RunHook(b, what, [&] { call(*s.fn); });
    }
    // Drops the entries of dead owners. A deeper raise may do this while an outer one runs, since
    // the outer one walks its own copy.
    subs.erase(std::remove_if(subs.begin(), subs.end(), [](auto& s) { return !HandleTable::Get().Find(s.owner); }),
               subs.end());
}
}  // namespace

void Input::RaiseJoystickMove(const JoystickMove& m) {
    Raise(engine_, moveSubs_, "OnJoystickMove", [&](auto& fn) { fn(m); });
}
void Input::RaiseButtonDown(const std::string& name) {
    Raise(engine_, buttonSubs_, "OnButtonDown", [&](auto& fn) { fn(name); });
}
void Input::RaiseTouchStart(Vec2 pos) {
    Raise(engine_, touchSubs_, "OnTouchStart", [&](auto& fn) { fn(pos); });
}

}  // namespace engine
