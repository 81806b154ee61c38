// Replay: scripted input, one line per input, applied at the start of a frame.
//   FRAME key NAME down|up      FRAME joystick X Y      FRAME button NAME
//   FRAME touch X Y             FRAME click PATH        FRAME press TYPE.FIELD
//   FRAME background            (the window lost the focus, or the app went to the background)
// '#' starts a comment. The same format records a player's input.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Engine;

struct ReplayLine {
    long frame = 0;
    enum Kind { Key, Joystick, Button, Touch, Click, Press, Background } kind = Key;
    std::string name;  // key name, button name, path, or TYPE.FIELD
    bool down = false;
    Vec2 value;
    int sourceLine = 0;
};

class Replay {
public:
    // Parses the text; on error returns nullopt with "line N: what is wrong" in error.
    static std::optional<Replay> Parse(const std::string& text, std::string* error);
    static std::optional<Replay> Load(const std::string& file, std::string* error);
    const std::vector<ReplayLine>& lines() const { return lines_; }
    long LastFrame() const { return lines_.empty() ? -1 : lines_.back().frame; }

    // Applies the lines of `frame` to the engine's input (call before Engine::Frame).
    // Clicks and presses that find nothing are logged.
    void Apply(Engine& e, long frame);

    static std::string Format(const ReplayLine& l);

private:
    std::vector<ReplayLine> lines_;  // sorted by frame, stable
    size_t next_ = 0;
};

// Clicks the UI button at a path, or the one a component field refers to ("StartController.beginGame").
// Returns false (with the reason in why) when there is none to click.
bool ClickPath(Engine& e, const std::string& path, std::string* why);
bool PressField(Engine& e, const std::string& typeDotField, std::string* why);

}  // namespace engine
