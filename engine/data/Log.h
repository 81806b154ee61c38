// Log: the game's plain text log. One UTF-8 line per call, no prefix or level.
#pragma once
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line to every sink (terminal, log file, captures).
    static void Write(std::string_view line);

    // The terminal echo (stderr) is on by default; tests and the headless runner may turn it off.
    static void SetTerminal(bool on);
    // Appends every line to this file from now on (empty path: no file). Returns false if it cannot be opened.
    static bool SetFile(const std::filesystem::path& file);

    // Extra sinks, e.g. a test capture. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// RAII capture of log lines, for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

// The text form of a boolean in log lines: "True" / "False".
inline const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace engine
