/*
 * Translates key and finger events into replay lines, passing each to tap and, while a file is
 * open, to the file and lines_. FingerDown decides once what a finger landed on and keeps that in
 * held_ until FingerUp, which uses it to recognise a click. Stick lines come from AfterFrame
 * instead, which compares the touch controls' state with that of the previous call. SetFrame has
 * to run before a frame's events, since their lines carry its number.
 */
#include "engine/backend/sdl/InputRecorder.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Engine.h"
#include "engine/input/TouchControls.h"
#include "engine/media/Media.h"

namespace engine {

namespace {
// The shortest text that reads back as the same float ("0.25", "-1", "0.70710677"), so a
// replayed axis is exactly the recorded one.
std::string Num(float v) {
    if (v == 0) return "0";  // also turns -0 into 0
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end of the text is taken from r.ptr.
    return std::string(buf, r.ptr);
}
}  // namespace

bool InputRecorder::Open(const std::string& file, int screenW, int screenH, std::string* error) {
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) {
        if (error) *error = "cannot write the recording " + file;
        return false;
    }
    out_ << "# trapline input, fixed 1/60 s frames; touch positions are pixels of a " << screenW << "x" << screenH
         << " screen\n";
    out_.flush();
    return true;
}

void InputRecorder::Write(long frame, const std::string& what) {
    // The tap comes before the file check, so a listener gets the lines even when nothing is being
    // recorded to a file.
    if (tap) tap(what, afterFrame_);
    if (!out_.is_open()) return;  // only a recording keeps every line
    std::string line = std::to_string(frame) + " " + what;
    lines_.push_back(line);
    out_ << line << '\n';
}

void InputRecorder::Key(engine::Key k, bool down) {
    Write(frame_, std::string("key ") + KeyName(k) + (down ? " down" : " up"));
}

void InputRecorder::ScreenButton(const std::string& name) { Write(frame_, "button " + name); }

// Which part of the screen a finger landed on, judged the way the touch controls and the UI
// will judge it in the coming frame: the stick first, then the kit's buttons, then UI buttons.
void InputRecorder::FingerDown(long id, Vec2 pos) {
    // A second press with the same id replaces the old entry, so each id is held at most once.
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; }), held_.end());
    Held h{id, Where::Touch, {}};
    for (TouchControls* kit : e_.FindObjectsOfType<TouchControls>()) {
        if (!kit->enabled()) continue;
        // One finger at a time can own the stick. Another landing inside its circle is tried
        // against the kit's buttons, then the UI, and failing those becomes a plain touch.
        bool stickFree = std::none_of(held_.begin(), held_.end(), [](const Held& o) { return o.where == Where::Stick; });
        if (stickFree && (pos - kit->JoystickCentre()).Length() <= kit->JoystickHitRadius()) {
            h.where = Where::Stick;
            break;
        }
        for (size_t i = 0; i < kit->buttonNames.size(); ++i)
            if ((pos - kit->ButtonCentre(i)).Length() <= kit->ButtonHitRadius()) {
                h.where = Where::KitButton;
                Write(frame_, "button " + kit->buttonNames[i]);
                break;
            }
        if (h.where != Where::Touch) break;
    }
    // Only a finger the kits did not claim reaches the UI. A stick finger writes nothing here, and
    // a UI finger writes its line when lifted.
    if (h.where == Where::Touch)
        if (Button* b = UISystem::ButtonAt(e_, pos)) {
            h.where = Where::Ui;
            h.button = Ref<Button>(b);
        }
    if (h.where == Where::Touch) Write(frame_, "touch " + Num(pos.x) + " " + Num(pos.y));
    held_.push_back(h);
}

void InputRecorder::FingerUp(long id, Vec2 pos) {
    auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; });
    if (it == held_.end()) return;
    // A click needs the same button under the finger at press and at lift; sliding off it before
    // lifting writes nothing.
    if (it->where == Where::Ui && it->button && UISystem::ButtonAt(e_, pos) == it->button.get())
        Write(frame_, "click " + it->button->gameObject()->Path());
    held_.erase(it);
}

void InputRecorder::AfterFrame(long frame) {
    TouchControls* kit = nullptr;
    for (TouchControls* k : e_.FindObjectsOfType<TouchControls>())
        if (k->enabled()) {
            kit = k;
            break;
        }
    // Tells Write to mark these lines for tap as belonging to a frame that has already run.
    afterFrame_ = true;
    bool held = kit && kit->stickHeld();
    Vec2 axis = held ? kit->knobAxis() : Vec2{};
    // A line is written on taking hold and on each change: an axis of (0.5, 0) kept for three
    // frames gives one "joystick 0.5 0", and letting go gives one "joystick 0 0".
    if (held && (!stickHeld_ || !(axis == stickAxis_)))
        Write(frame, "joystick " + Num(axis.x) + " " + Num(axis.y));
    else if (!held && stickHeld_)
        Write(frame, "joystick 0 0");
    stickHeld_ = held;
    stickAxis_ = axis;
    afterFrame_ = false;
}

void InputRecorder::Close() {
    if (out_.is_open()) out_.close();
}

}  // namespace engine
