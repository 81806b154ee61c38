// Replay: scripted input, one line per input, applied at the start of a frame.
//   FRAME key NAME down|up      FRAME joystick X Y      FRAME button NAME
//   FRAME touch X Y             FRAME click PATH        FRAME press TYPE.FIELD
//   FRAME background            (the window lost the focus, or the app went to the background)
//   then SCENE                  the lines after it count their frames from the first frame in
//                               which the scene SCENE is loaded anew; lines before it that have not
//                               run by then are dropped (replays of several scenes put end to end)
// '#' starts a comment. The same format records a player's input.
#pragma once
#include <cstddef>
#include <functional>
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
    int part = 0;  // how many "then" lines stand before this one
};

class Replay {
public:
    // Parses the text; on error returns nullopt with "line N: what is wrong" in error.
    // A replay is at most kMaxBytes long, each line at most kMaxLineBytes.
    static constexpr std::size_t kMaxBytes = 16u << 20;
    static constexpr std::size_t kMaxLineBytes = 4096;
    static std::optional<Replay> Parse(const std::string& text, std::string* error);
    static std::optional<Replay> Load(const std::string& file, std::string* error);
    const std::vector<ReplayLine>& lines() const { return lines_; }
    // Places the lines by time: a line at frame F of a replay written at `writtenHz` frames a
    // second is applied at the frame that starts nearest F / writtenHz seconds (counted from its
    // part's start) in a run of `runDt` seconds a frame. A key released at the frame it was
    // pressed in is released one frame later, so no press is lost to a coarser run.
    void PlaceByTime(float writtenHz, float runDt);
    // The last line's frame (within its part, for a replay of several parts).
    long LastFrame() const { return lines_.empty() ? -1 : lines_.back().frame; }

    // Applies the lines of `frame` to the engine's input (call before Engine::Frame).
    // Clicks and presses that find nothing are logged.
    void Apply(Engine& e, long frame);

    static std::string Format(const ReplayLine& l);

    // "line N: no scene named \"X\"" for the first "then" line whose scene `exists` does not
    // know, or empty when every one is known.
    std::string UnknownScene(const std::function<bool(const std::string&)>& exists) const;

private:
    std::vector<ReplayLine> lines_;     // sorted by part, then frame, stable
    std::vector<std::string> scenes_;   // the scene of each "then" line: part k + 1 starts with scenes_[k]
    std::vector<int> sceneLines_;       // the line each of them stands on
    size_t next_ = 0;
    int part_ = 0;                      // the part being played
    long partStart_ = 0;                // the frame its frame 0 stands for
    std::string lastScene_;             // the scene loaded at the last call
    bool started_ = false;
};

// Clicks the UI button at a path, or the one a component field refers to ("StartController.beginGame").
// Returns false (with the reason in why) when there is none to click.
bool ClickPath(Engine& e, const std::string& path, std::string* why);
bool PressField(Engine& e, const std::string& typeDotField, std::string* why);

}  // namespace engine
