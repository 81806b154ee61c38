#include "engine/data/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace engine {

namespace {

// One process-wide state. Allocated once and never freed so that lines written from other static
// destructors at exit still find it alive.
struct LogState {
    std::recursive_mutex mutex;  // recursive: a sink may itself call Log::Write
    bool terminal = true;
    std::FILE* file = nullptr;
    int nextId = 1;
    std::map<int, Log::Sink> sinks;
};

LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

}  // namespace

void Log::Write(std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.terminal || s.file) {
        std::string text;
        text.reserve(line.size() + 1);
        text.append(line);
        text += '\n';
        if (s.terminal) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
        }
        if (s.file) {
            // Flushed per line so that a crash keeps everything written before it.
            std::fwrite(text.data(), 1, text.size(), s.file);
            std::fflush(s.file);
        }
    }
    // Sinks must not add or remove sinks from inside the call.
    for (auto& [id, sink] : s.sinks) {
        if (sink) sink(line);
    }
}

void Log::SetTerminal(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = on;
}

bool Log::SetFile(const std::filesystem::path& file) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (file.empty()) return true;
    // On failure there is no log file any more (the previous one is closed either way).
    s.file = std::fopen(file.c_str(), "ab");
    return s.file != nullptr;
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
