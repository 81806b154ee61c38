#include "engine/data/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Lines kept for a log file that is opened later: enough for everything said while starting up.
constexpr std::size_t kMaxHeldLines = 2000;

// One process-wide state. Allocated once and never freed so that lines written from other static
// destructors at exit still find it alive.
struct LogState {
    std::recursive_mutex mutex;  // recursive: a sink may itself call Log::Write
    Log::Echo echo = Log::Echo::Warnings;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::uintmax_t cap = 0;  // 0: no cap
    std::uintmax_t written = 0;
    bool holding = false;
    std::vector<std::string> held;
    int nextId = 1;
    std::map<int, Log::Sink> sinks;
};

LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

void CloseFile(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
    s.cap = 0;
    s.written = 0;
}

std::string Megabytes(std::uintmax_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// Writes one line (with its newline) into the log file. Returns a warning to give when the file
// had to be given up: the game never stops over its log.
std::string ToFile(LogState& s, const std::string& text) {
    if (!s.file) return {};
    if (s.cap > 0 && s.written + text.size() > s.cap) {
        const std::string note =
            "The log reached " + Megabytes(s.cap) + ": later lines of this run are left out of it\n";
        std::fwrite(note.data(), 1, note.size(), s.file);
        CloseFile(s);
        return {};
    }
    // Flushed per line so that a crash keeps everything written before it.
    errno = 0;
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), s.file) == text.size() && std::fflush(s.file) == 0;
    if (ok) {
        s.written += text.size();
        return {};
    }
    const std::string why = errno ? std::strerror(errno) : "write failed";
    const std::string name = s.path.string();
    CloseFile(s);
    return "The log file " + name + " cannot be written (" + why + "): the game goes on without it";
}

void WriteLine(std::string_view line, bool warning) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text += '\n';
    if (s.echo == Log::Echo::Everything || (warning && s.echo == Log::Echo::Warnings)) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if (s.holding && s.held.size() < kMaxHeldLines) s.held.push_back(text);
    const std::string problem = ToFile(s, text);
    // Sinks must not add or remove sinks from inside the call.
    for (auto& [id, sink] : s.sinks) {
        if (sink) sink(line);
    }
    if (!problem.empty()) WriteLine(problem, true);  // no file any more: said once
}

// Opens the file and puts the held lines into it.
bool Open(LogState& s, const std::filesystem::path& file, const char* mode, std::uintmax_t cap) {
    s.file = std::fopen(file.c_str(), mode);
    std::vector<std::string> held = std::move(s.held);
    s.held.clear();
    s.holding = false;
    if (!s.file) return false;
    s.path = file;
    s.cap = cap;
    std::string problem;
    for (const std::string& text : held)
        if (problem.empty() && s.file) problem = ToFile(s, text);
    if (!problem.empty()) WriteLine(problem, true);
    return true;
}

}  // namespace

void Log::Write(std::string_view line) {
    WriteLine(line, false);
}

void Log::Warn(std::string_view line) {
    WriteLine(line, true);
}

void Log::SetEcho(Echo echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

Log::Echo Log::CurrentEcho() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.echo;
}

void Log::SetTerminal(bool on) {
    SetEcho(on ? Echo::Everything : Echo::Nothing);
}

bool Log::SetFile(const std::filesystem::path& file) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    CloseFile(s);
    if (file.empty()) {
        ReleaseHeld();
        return true;
    }
    // On failure there is no log file any more (the previous one is closed either way).
    return Open(s, file, "ab", 0);
}

std::filesystem::path Log::PreviousRunFile(const std::filesystem::path& file) {
    std::filesystem::path previous = file;
    previous += ".1";
    return previous;
}

bool Log::StartRunFile(const std::filesystem::path& file, std::uintmax_t capBytes) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    CloseFile(s);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        std::filesystem::rename(file, PreviousRunFile(file), ec);
        if (ec) std::filesystem::remove(file, ec);  // one run's log at least
    }
    return Open(s, file, "wb", capBytes);
}

void Log::HoldUntilFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.holding = true;
    s.held.clear();
}

void Log::ReleaseHeld() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.holding = false;
    s.held.clear();
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

LogCapture::LogCapture() : id_(Log::AddSink([this](std::string_view line) { lines_.emplace_back(line); })) {}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}

}  // namespace engine
