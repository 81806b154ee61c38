/*
 * Turns SDL events into the engine's input: keys, fingers, a held joystick axis, a pause request
 * and a screen button. Handle takes one event at a time, changes the held state and queues the
 * result on in_, while quit and fullscreen requests go back to the caller in the Outcome. Mouse
 * and touch positions are first converted to pixels with y pointing up, using the sizes from
 * SetSizes, so those must be current before pointer events are handled. When a recorder is set, it
 * is told of keys, finger presses and releases, and the screen button as they are queued.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/InputRecorder.h"

namespace engine {

// pads_ owns the opened controllers, so each is closed here; this has to happen before SDL's
// controller subsystem shuts down.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// Sizes are kept at 1 or more because FromWindow divides by the window size, and a minimized
// window can report 0.
void SdlInput::SetSizes(int windowW, int windowH, int pixelW, int pixelH) {
    winW_ = std::max(1, windowW);
    winH_ = std::max(1, windowH);
    pxW_ = std::max(1, pixelW);
    pxH_ = std::max(1, pixelH);
}

// Keys without a case give nullopt, and Handle then ignores them. Both Enter keys map to the same
// Key.
std::optional<Key> SdlInput::KeyFor(SDL_Scancode sc) {
    // Scancodes: keys by their place on the keyboard, whatever its layout.
    switch (sc) {
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_D: return Key::D;
        case SDL_SCANCODE_W: return Key::W;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_P: return Key::P;
        case SDL_SCANCODE_F9: return Key::F9;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Key::Enter;
        default: return std::nullopt;
    }
}

// Window units can differ from pixels on high-density screens, so each axis is scaled before y is
// flipped. With a window of 800x600 over 1600x1200 pixels, a click at (100, 50) becomes (200, 1200
// - 100) = (200, 1100).
Vec2 SdlInput::FromWindow(float x, float y) const {
    float sx = static_cast<float>(pxW_) / static_cast<float>(winW_);
    float sy = static_cast<float>(pxH_) / static_cast<float>(winH_);
    return {x * sx, static_cast<float>(pxH_) - y * sy};
}

// SDL gives touches as fractions of the window, with 0 at the top, so the window size is not
// needed: (0.25, 0.25) on 1600x1200 pixels becomes (400, 900).
Vec2 SdlInput::FromTouch(float nx, float ny) const {
    return {nx * static_cast<float>(pxW_), (1 - ny) * static_cast<float>(pxH_)};
}

void SdlInput::FingerDown(long id, Vec2 p) {
    in_.QueueFingerDown(id, p);
    if (recorder_) recorder_->FingerDown(id, p);
}

void SdlInput::FingerUp(long id, Vec2 p) {
    in_.QueueFingerUp(id, p);
    if (recorder_) recorder_->FingerUp(id, p);
}

// Fingers and buttons held when the window goes to the background would never see their release.
void SdlInput::ReleaseAll() {
    // The flag is cleared so that a real button release arriving later is ignored instead of
    // ending the same press twice.
    if (mouseDown_) {
        mouseDown_ = false;
        FingerUp(kMouseFinger, {-1, -1});
    }
    // The release point (-1, -1) lies outside the picture, whose coordinates start at 0. Once the
    // map is cleared, late moves or releases of these fingers find no entry and are dropped.
    for (auto& [key, id] : fingers_) FingerUp(id, {-1, -1});
    fingers_.clear();
}

// Works out one axis from the shared pad state and passes it on only when it changed. The D-pad
// wins over the stick, and with neither in use the axis is empty.
void SdlInput::PadChanged() {
    std::optional<Vec2> axis;
    // Opposite directions cancel out. Up and right together give (1, 1), which is normalized to
    // about (0.71, 0.71), so diagonals are no stronger than straight directions.
    int dx = (dpad_[3] ? 1 : 0) - (dpad_[2] ? 1 : 0), dy = (dpad_[0] ? 1 : 0) - (dpad_[1] ? 1 : 0);
    if (dx != 0 || dy != 0) {
        axis = Vec2{static_cast<float>(dx), static_cast<float>(dy)}.Normalized();
    } else if (float len = stick_.Length(); len > kDeadZone) {
        // Past the dead zone the axis grows from 0 again, so there is no jump at its edge.
        float mag = std::min(1.f, (len - kDeadZone) / (1 - kDeadZone));
        axis = stick_ / len * mag;
    }
    // Two empty axes count as equal; the values are compared only when both exist.
    bool same = axis.has_value() == padAxis_.has_value() && (!axis || *axis == *padAxis_);
    if (same) return;
    padAxis_ = axis;
    in_.SetHeldJoystick(axis);
}

SdlInput::Outcome SdlInput::Handle(const SDL_Event& ev) {
    Outcome out;
    switch (ev.type) {
        case SDL_QUIT: out.quit = true; break;
        // A phone sends the app to the background without a window event first.
        case SDL_APP_WILLENTERBACKGROUND:
            minimized_ = true;
            ReleaseAll();
            break;
        case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out.quit = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimized_ = true;
                    ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key sends repeated down events; only the first press and the release count.
            if (ev.key.repeat) break;
            bool down = ev.type == SDL_KEYDOWN;
            // F11 is kept from the game and the recorder. Its release leaves the request false, so
            // one press toggles once.
            if (ev.key.keysym.scancode == SDL_SCANCODE_F11) {
                out.toggleFullscreen = down;
                break;
            }
            if (auto k = KeyFor(ev.key.keysym.scancode)) {
                in_.QueueKey(*k, down);
                if (recorder_) recorder_->Key(*k, down);
            }
            break;
        }
        // The mouse is one more finger. Mouse events that SDL makes up from real touches are
        // dropped: the touches themselves arrive as finger events.
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            FingerDown(kMouseFinger, FromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Movement counts only while the left button is held, as a finger does not hover.
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            in_.QueueFingerMove(kMouseFinger, FromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            FingerUp(kMouseFinger, FromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
            break;
        // Touches that SDL makes up from the mouse are dropped likewise.
        case SDL_FINGERDOWN: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            auto key = std::make_pair(ev.tfinger.touchId, ev.tfinger.fingerId);
            // A second down for a finger already held would replace its id and leave the first one
            // without a release.
            if (fingers_.count(key)) break;
            // SDL may reuse its finger ids, so each touch gets a new number of its own, kept until
            // its release.
            long id = nextFinger_++;
            fingers_[key] = id;
            FingerDown(id, FromTouch(ev.tfinger.x, ev.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            auto it = fingers_.find({ev.tfinger.touchId, ev.tfinger.fingerId});
            if (it != fingers_.end()) in_.QueueFingerMove(it->second, FromTouch(ev.tfinger.x, ev.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            auto it = fingers_.find({ev.tfinger.touchId, ev.tfinger.fingerId});
            if (it == fingers_.end()) break;
            long id = it->second;
            fingers_.erase(it);
            FingerUp(id, FromTouch(ev.tfinger.x, ev.tfinger.y));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
                // The added event carries a device index, but later events name the pad by
                // instance id, so that id is the map's key. If the pad is already open, closing it
                // here only undoes the extra open.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (pads_.count(id))
                    SDL_GameControllerClose(pad);
                else
                    pads_[id] = pad;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                // stick_ and dpad_ are shared by the connected pads. Without this reset, a
                // direction held while unplugging would stay held, since its release never comes.
                stick_ = {};
                for (bool& d : dpad_) d = false;
                PadChanged();
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The raw range is -32768 to 32767, so full left gives slightly less than -1 and has
            // to be clamped.
            float v = static_cast<float>(ev.caxis.value) / 32767.f;
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = Clamp(v, -1, 1);
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_.y = Clamp(-v, -1, 1);  // SDL's y points down
            PadChanged();
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
            switch (ev.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP: dpad_[0] = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dpad_[1] = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dpad_[2] = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dpad_[3] = down; break;
                // Start asks for a pause on press only, but is recorded as an Escape press and
                // release.
                case SDL_CONTROLLER_BUTTON_START:
                    if (down) {
                        in_.QueuePause();
                        if (recorder_) recorder_->Key(Key::Escape, true);
                    } else if (recorder_) {
                        recorder_->Key(Key::Escape, false);
                    }
                    break;
                // This button acts as both a screen button, on press, and the Space key, which
                // follows press and release.
                case SDL_CONTROLLER_BUTTON_A:
                    if (down) {
                        in_.QueueScreenButton(kPadButton);
                        if (recorder_) recorder_->ScreenButton(kPadButton);
                    }
                    in_.QueueKey(Key::Space, down);
                    if (recorder_) recorder_->Key(Key::Space, down);
                    break;
                default: break;
            }
            // Buttons outside the D-pad leave the axis as it was, so PadChanged returns without
            // passing anything on.
            PadChanged();
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace engine
