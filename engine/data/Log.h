// Log: the game's plain text log. One UTF-8 line per call, no prefix or level.
//
// Every line goes to the log file and to every sink (the captures a problem report and the tests
// keep). The terminal (stderr) gets only warnings, the lines a player should read, unless it is
// asked to echo everything (--verbose) or nothing (tests, benchmarks, fuzzers).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // A line of the game's log.
    static void Write(std::string_view line);
    // A warning or an error a player should read (in English): also on the terminal.
    static void Warn(std::string_view line);

    // What the terminal shows. Warnings by default.
    enum class Echo { Nothing, Warnings, Everything };
    static void SetEcho(Echo echo);
    static Echo CurrentEcho();
    // Everything (on) or nothing (off).
    static void SetTerminal(bool on);

    // Appends every line to this file from now on (empty path: no file). Returns false if it cannot
    // be opened. Lines held by HoldUntilFile are written into it first.
    static bool SetFile(const std::filesystem::path& file);
    // This run's log in the data folder: the last run's log is kept beside it as NAME.1 (an older
    // one is dropped), and the file takes at most capBytes, then one line says the rest is left
    // out. Returns false if it cannot be opened (the game goes on without a log file).
    static bool StartRunFile(const std::filesystem::path& file, std::uintmax_t capBytes);
    static std::filesystem::path PreviousRunFile(const std::filesystem::path& file);
    // Keeps the lines written from now on until the next SetFile or StartRunFile puts them into
    // the file (or ReleaseHeld drops them), so a log file opened late still starts at the start.
    static void HoldUntilFile();
    static void ReleaseHeld();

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
inline const char* BoolText(bool b) {
    return b ? "True" : "False";
}

}  // namespace engine
