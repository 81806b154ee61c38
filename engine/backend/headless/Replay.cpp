/*
 * Turns a text script of inputs into an ordered list and feeds the entries due at each frame to
 * the engine. Text enters through Parse, directly or by way of Load, can be retimed by
 * PlaceByTime, and is then consumed by Apply. Apply walks the list with a single cursor that never
 * moves back, so it depends on the order by part and frame that Parse and PlaceByTime both leave
 * behind. PlaceByTime belongs before the first Apply, because it re-sorts the list under that
 * cursor. Clicks and presses look up their button at the frame they run, not at parse time.
 */
#include "engine/backend/headless/Replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/backend/headless/Session.h"
#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"

namespace engine {

namespace {
// The whole word has to be a number: "1.5x" stops at the x and is refused. from_chars also reads
// "inf" and "nan", which the last test keeps out of the input values.
bool ParseFloat(const std::string& s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
// A value too large for a long comes back as an error code, so it is refused and not wrapped.
bool ParseLong(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::optional<Replay> Replay::Parse(const std::string& text, std::string* error) {
    Replay r;
    if (text.size() > kMaxBytes) {
        if (error) *error = "longer than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Captures n by reference, so the message names the line being read at the moment of the
    // failure.
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(n) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++n;
        // Measured before the comment is cut off, so a long comment counts towards the limit too.
        if (line.size() > kMaxLineBytes) return fail("longer than " + std::to_string(kMaxLineBytes) + " characters");
        // The cut is made at the first '#' wherever it stands, and the rest is split at white
        // space, so names and paths can hold neither.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        if (w[0] == "then") {
            if (w.size() != 2) return fail("expected: then SCENE");
            r.scenes_.push_back(w[1]);
            r.sceneLines_.push_back(n);
            continue;
        }
        ReplayLine l;
        l.sourceLine = n;
        // Lines ahead of the first "then" get part 0, those after it part 1, and so on. Frames
        // count from the start of the part, so frame 0 may occur once more in each.
        l.part = static_cast<int>(r.scenes_.size());
        if (!ParseLong(w[0], l.frame) || l.frame < 0) return fail("\"" + w[0] + "\" is not a frame number");
        if (w.size() < 2) return fail("missing the input after the frame number");
        const std::string& verb = w[1];
        if (verb == "key") {
            if (w.size() != 4) return fail("expected: FRAME key NAME down|up");
            if (!KeyFromName(w[2])) return fail("unknown key \"" + w[2] + "\"");
            if (w[3] != "down" && w[3] != "up") return fail("a key goes \"down\" or \"up\", not \"" + w[3] + "\"");
            l.kind = ReplayLine::Key;
            l.name = w[2];
            l.down = w[3] == "down";
        } else if (verb == "joystick" || verb == "touch") {
            if (w.size() != 4) return fail("expected: FRAME " + verb + " X Y");
            if (!ParseFloat(w[2], l.value.x) || !ParseFloat(w[3], l.value.y)) return fail("X and Y must be numbers");
            l.kind = verb == "joystick" ? ReplayLine::Joystick : ReplayLine::Touch;
        } else if (verb == "button" || verb == "click" || verb == "press") {
            if (w.size() != 3) return fail("expected: FRAME " + verb + " NAME");
            l.name = w[2];
            l.kind = verb == "button" ? ReplayLine::Button : verb == "click" ? ReplayLine::Click : ReplayLine::Press;
            // PressField splits the name at the dot, so a name without one is refused here with
            // its line number.
            if (l.kind == ReplayLine::Press && l.name.find('.') == std::string::npos)
                return fail("press takes TYPE.FIELD");
        } else if (verb == "background") {
            if (w.size() != 2) return fail("expected: FRAME background");
            l.kind = ReplayLine::Background;
        } else {
            return fail("unknown input \"" + verb + "\"");
        }
        r.lines_.push_back(std::move(l));
    }
    // The sort must be stable: a key that goes down and up at the same frame has to keep the order
    // it was written in.
    std::stable_sort(r.lines_.begin(), r.lines_.end(),
                     [](auto& a, auto& b) { return a.part != b.part ? a.part < b.part : a.frame < b.frame; });
    return r;
}

// Kept apart from Parse because the known scenes come from the caller; Parse accepts any word
// after "then".
std::string Replay::UnknownScene(const std::function<bool(const std::string&)>& exists) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (!exists(scenes_[i]))
            return "line " + std::to_string(sceneLines_[i]) + ": no scene named \"" + scenes_[i] + "\"";
    return {};
}

std::optional<Replay> Replay::Load(const std::string& file, std::string* error) {
    bool tooLong = false;
    auto text = ReadWholeFile(file, kMaxBytes, tooLong);
    if (!text) {
        if (error)
            *error = tooLong ? file + ": longer than " + std::to_string(kMaxBytes) + " bytes"
                             : "cannot read the replay file " + file;
        return std::nullopt;
    }
    auto r = Parse(*text, error);
    if (!r && error) *error = file + ": " + *error;
    return r;
}

// Scales frames in place, so a second call would scale them again. Written at 60 Hz and run at
// 0.05 s a frame, the factor is 1 / (60 * 0.05) = 1/3. A press at frame 30 lands on 10 and its
// release at 31 also rounds to 10, so the release moves to 11.
void Replay::PlaceByTime(float writtenHz, float runDt) {
    // Written as a negation so that NaN is turned away along with zero and negative rates; the
    // lines then keep their frames.
    if (!(writtenHz > 0) || !(runDt > 0)) return;
    const double perFrame = 1.0 / (static_cast<double>(writtenHz) * static_cast<double>(runDt));
    std::map<std::pair<int, std::string>, long> pressedAt;  // (part, key): the frame of its last press
    for (ReplayLine& l : lines_) {
        l.frame = std::lround(static_cast<double>(l.frame) * perFrame);
        if (l.kind != ReplayLine::Key) continue;
        const auto key = std::make_pair(l.part, l.name);
        if (l.down) {
            pressedAt[key] = l.frame;
        } else if (auto it = pressedAt.find(key); it != pressedAt.end() && l.frame <= it->second) {
            l.frame = it->second + 1;
        }
    }
    // A release pushed one frame later can pass lines that followed it, so the order Apply relies
    // on is made again.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](auto& a, auto& b) { return a.part != b.part ? a.part < b.part : a.frame < b.frame; });
}

namespace {
// The shortest text that reads back as the same float, so a line written again replays the same.
std::string Exact(float v) {
    // Negative zero compares equal to zero and is written "0" as well, not "-0".
    if (v == 0) return "0";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

// Writes the form Parse reads, with the frame as stored: relative to its part, and already scaled
// if PlaceByTime has run. The part itself is not written, so the "then" lines are not part of this
// text.
std::string Replay::Format(const ReplayLine& l) {
    std::ostringstream o;
    o << l.frame << ' ';
    switch (l.kind) {
        case ReplayLine::Key: o << "key " << l.name << (l.down ? " down" : " up"); break;
        case ReplayLine::Joystick: o << "joystick " << Exact(l.value.x) << ' ' << Exact(l.value.y); break;
        case ReplayLine::Touch: o << "touch " << Exact(l.value.x) << ' ' << Exact(l.value.y); break;
        case ReplayLine::Button: o << "button " << l.name; break;
        case ReplayLine::Click: o << "click " << l.name; break;
        case ReplayLine::Press: o << "press " << l.name; break;
        case ReplayLine::Background: o << "background"; break;
    }
    return o.str();
}

bool ClickPath(Engine& e, const std::string& path, std::string* why) {
    GameObject* o = e.FindByPath(path);
    if (!o) {
        if (why) *why = "no object at " + path;
        return false;
    }
    auto* b = o->GetComponent<Button>();
    if (!b) {
        if (why) *why = path + " is not a button";
        return false;
    }
    if (!b->isActiveAndEnabled() || !b->interactable) {
        if (why) *why = path + " is not active";
        return false;
    }
    b->Click();
    return true;
}

// Goes from the type's description to its field, from there to a live component of that type, and
// on to the object the field refers to, which must carry the button. Each step that fails gives
// its own reason in why.
bool PressField(Engine& e, const std::string& typeDotField, std::string* why) {
    auto dot = typeDotField.find('.');
    std::string type = typeDotField.substr(0, dot), field = typeDotField.substr(dot + 1);
    const TypeDesc* d = TypeRegistry::Get().Find(type);
    if (!d) {
        if (why) *why = "unknown component type " + type;
        return false;
    }
    const FieldDesc* f = d->Field(field);
    // A field that exists but has no objectOf cannot lead to an object, and gets the same message
    // as a missing one.
    if (!f || !f->objectOf) {
        if (why) *why = type + " has no field " + field;
        return false;
    }
    Behaviour* comp = e.FindComponentByType(type);
    if (!comp) {
        if (why) *why = "no active " + type;
        return false;
    }
    GameObject* o = f->objectOf(*comp);
    if (!o) {
        if (why) *why = typeDotField + " refers to nothing";
        return false;
    }
    auto* b = o->GetComponent<Button>();
    if (!b || !b->isActiveAndEnabled()) {
        if (why) *why = typeDotField + " is not an active button";
        return false;
    }
    b->Click();
    return true;
}

void Replay::Apply(Engine& e, long frame) {
    // Shared by all replays in the process and counted up per touch, so two touches do not get the
    // same id.
    static long fingerIds = 1000000;
    // The next part starts when its scene has just been loaded.
    const std::string& scene = e.SceneName();
    // The first call counts as a new scene, so a replay that opens with "then X" starts part 1 at
    // once when X is already loaded.
    const bool newScene = !started_ || scene != lastScene_;
    started_ = true;
    lastScene_ = scene;
    // Only the scene the next "then" names moves the replay on; a change to another scene leaves
    // the current part playing.
    if (newScene && part_ < static_cast<int>(scenes_.size()) && scene == scenes_[part_]) {
        ++part_;
        partStart_ = frame;
    }
    // In a part that started at frame 300, a line at frame 5 is due at 305.
    auto due = [&](const ReplayLine& l) { return l.frame + partStart_; };
    // Drops leftovers of earlier parts and lines whose frame has gone by. The loop below matches
    // the exact frame, so one stale line at the cursor would hold up all the lines behind it.
    while (next_ < lines_.size() && (lines_[next_].part < part_ || (lines_[next_].part == part_ && due(lines_[next_]) < frame)))
        ++next_;
    while (next_ < lines_.size() && lines_[next_].part == part_ && due(lines_[next_]) == frame) {
        const ReplayLine& l = lines_[next_++];
        if (Session* session = Session::Of(e)) {
            const std::string text = Format(l);
            // Cuts the text after the first space, so "12 button NAME" is handed over as "button
            // NAME", without the part's own frame count.
            session->Line(text.substr(text.find(' ') + 1));
        }
        Input& in = e.input();
        std::string why;
        switch (l.kind) {
            // Parse has refused names that KeyFromName does not know, so the result can be
            // dereferenced.
            case ReplayLine::Key: in.QueueKey(*KeyFromName(l.name), l.down); break;
            case ReplayLine::Joystick:
                // "joystick 0 0" lets go of the stick: it passes no value at all where other
                // positions pass a vector.
                if (l.value.x == 0 && l.value.y == 0)
                    in.SetHeldJoystick(std::nullopt);
                else
                    in.SetHeldJoystick(l.value);
                break;
            case ReplayLine::Button: in.QueueScreenButton(l.name); break;
            case ReplayLine::Background: in.NotifyFocusLost(); break;
            case ReplayLine::Touch: {
                // A touch is a whole tap: down and up at the same point, queued in the same frame
                // under one id.
                long id = ++fingerIds;
                in.QueueFingerDown(id, l.value);
                in.QueueFingerUp(id, l.value);
                break;
            }
            case ReplayLine::Click:
                // A click that fails is logged with its line in the script, and the replay goes
                // on.
                if (!ClickPath(e, l.name, &why)) Log::Warn("replay line " + std::to_string(l.sourceLine) + ": " + why);
                break;
            case ReplayLine::Press:
                if (!PressField(e, l.name, &why)) Log::Warn("replay line " + std::to_string(l.sourceLine) + ": " + why);
                break;
        }
    }
}

}  // namespace engine
