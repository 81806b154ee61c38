/*
 * Writes checkpoint text into the data folder, reads it back, and puts damaged files out of the
 * way, logging each outcome. The templates in the header turn records into text and back, and call
 * in here for paths, disk access and logging. Writes go either through WriteText, which waits for
 * the result, or WriteTextSoon, which gets it later through a callback. Both routes and
 * ReportBadFile share one map of the last failure per path, so a repeated failure stays quiet
 * until a success or a different failure changes the entry.
 */
#include "game/progress/SaveJsonFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/data/Files.h"
#include "engine/data/Log.h"

namespace game {

namespace fs = std::filesystem;

namespace store_detail {

// Parses the text a second time, purely to find the reason ParseRecord puts in its exception. The
// last return is reached when the text is a valid JSON object and the record was refused all the
// same.
std::string ParseFailure(std::string_view text) {
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        if (!parsed.is_object()) return "the text is JSON but not an object";
    } catch (const std::exception& e) {
        return e.what();
    }
    return "the text is not a record";
}

}  // namespace store_detail

namespace {

// The readable name of an exception's type ("std::runtime_error").
std::string TypeName(const std::exception& e) {
    const char* raw = typeid(e).name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                    std::free);
    if (status == 0 && readable) return readable.get();
#endif
    return raw;
}

// A regular file (or anything but a folder) is at `path`, or a pending write makes one there.
bool FileExists(const fs::path& path) { return engine::E().data().Exists(path); }

// What was last logged about each file of the data folder (reset with the host), so that a
// failure that repeats is logged once, and again only when it changes.
std::map<std::string, std::string>& Reported() {
    static std::map<std::string, std::string> reported;
    return reported;
}
// True the first time `what` is said about `path` since it last changed.
bool FirstTime(const std::string& path, std::string what) {
    // `what` is copied into the map here, not moved, because the next line still compares against
    // it. A path keeps only its latest message, so failures that alternate between A and B are
    // logged every time.
    auto [it, added] = Reported().try_emplace(path, what);
    if (!added && it->second == what) return false;
    it->second = std::move(what);
    return true;
}
// Length and hash stand in for the content, so the map need not hold whole files: "too long"
// becomes "8:" followed by its hash.
std::string Fingerprint(std::string_view content) {
    return std::to_string(content.size()) + ":" + std::to_string(std::hash<std::string_view>()(content));
}

}  // namespace

// The returned reference is to one static string whose text is replaced when a new host runs.
// Failures noted under the old host are dropped at the same moment.
const std::string& SaveJsonFile::JsonPath() {
    static std::string path;
    static uint64_t host = 0;
    engine::Engine& e = engine::E();
    if (host != e.InstanceId()) {
        host = e.InstanceId();
        path = e.data().RootText() + "/";
        Reported().clear();
    }
    return path;
}

bool SaveJsonFile::WriteText(std::string_view fileName, const std::function<std::string()>& serialize) {
    // Moved forward before each stage, so the handlers below can name the stage that threw.
    const char* step = "forming the path";
    try {
        const std::string path = JsonPath() + std::string(fileName);
        engine::Log::Write(path);
        step = "testing the file";
        engine::Log::Write(engine::BoolText(FileExists(path)));
        engine::Log::Write("<<<<<<<<<<<<<<<<");
        step = "serializing the record";
        // Called inside the try, so an exception while making the text becomes a log line and a
        // false result, with the file not yet touched.
        const std::string text = serialize();
        engine::Log::Write(">>>>>>>>>>>>");
        engine::Log::Write(text);
        step = "writing the file";
        // Through the data folder's writer, after the saves queued before it; the outcome decides
        // what the caller does next, so this one is waited for.
        if (std::string error = engine::E().data().WriteNow(path, text); !error.empty()) {
            // A repeat of the same error leaves before the throw and so skips the two failure
            // lines; the step lines above are still logged on each attempt.
            if (!FirstTime(path, "write " + error)) return false;
            throw std::runtime_error(error);
        }
        Reported().erase(path);
        engine::Log::Write("存储数据成功");
        return true;
    } catch (const std::exception& e) {
        // C++ keeps no stack trace in an exception: the first line says what was thrown and
        // where, the second what went wrong.
        engine::Log::Write("存储数据失败" + TypeName(e) + " in SaveJsonFile::WriteJsonContent while " + step);
        engine::Log::Write("存储数据失败" + std::string(e.what()));
    } catch (...) {
        engine::Log::Write(std::string("存储数据失败unknown exception in SaveJsonFile::WriteJsonContent while ") +
                           step);
        engine::Log::Write("存储数据失败unknown error");
    }
    return false;
}

std::string SaveJsonFile::LogWriteSteps(std::string_view fileName, const std::string& text) {
    const std::string path = JsonPath() + std::string(fileName);
    engine::Log::Write(path);
    engine::Log::Write(engine::BoolText(FileExists(path)));
    engine::Log::Write("<<<<<<<<<<<<<<<<");
    engine::Log::Write(">>>>>>>>>>>>");
    engine::Log::Write(text);
    return path;
}

// Uses the same "write " key and wording as WriteText, so a failure already logged by one route is
// not logged again by the other.
void SaveJsonFile::LogWriteFailure(const std::string& path, const std::string& error) {
    if (!FirstTime(path, "write " + error)) return;
    engine::Log::Write("存储数据失败std::runtime_error in SaveJsonFile::WriteJsonContent while writing the file");
    engine::Log::Write("存储数据失败" + error);
}

void SaveJsonFile::WriteTextSoon(std::string_view fileName, std::string text, std::function<void(bool)> done) {
    const std::string path = LogWriteSteps(fileName, text);
    // Holds its own copy of the path and owns `done`, since it can run after this call has
    // returned. An empty error means success.
    auto finish = [path, done = std::move(done)](const std::string& error) {
        if (error.empty()) {
            Reported().erase(path);
            engine::Log::Write("存储数据成功");
        } else {
            LogWriteFailure(path, error);
        }
        if (done) done(error.empty());
    };
    // `finish` is passed without being moved from, so it can still be called below when the folder
    // refuses the write.
    std::string refused = engine::E().data().WriteSettled(path, std::move(text), finish);
    if (!refused.empty()) finish(refused);
}

uint64_t SaveJsonFile::PendingChanges() { return engine::E().data().PendingChanges(); }

// ReadJsonObjectCached takes a new job that comes without text as the removal of the file.
uint64_t SaveJsonFile::PendingJob(const std::string& path, uint64_t known, std::optional<std::string>& text) {
    return engine::E().data().PendingJobAt(path, known, text);
}

std::optional<std::string> SaveJsonFile::ReadJsonFile(std::string_view fileName) {
    const std::string path = JsonPath() + std::string(fileName);
    if (!FileExists(path)) return std::nullopt;
    bool tooLong = false;
    std::optional<std::string> text = engine::E().data().Read(path, kMaxFileBytes, tooLong);
    // There is no content to fingerprint here, so a fixed word takes its place and repeats still
    // compare equal.
    if (!text) ReportBadFile(fileName, tooLong ? "too long" : "unreadable", tooLong ? "too long" : "cannot be read");
    return text;
}

namespace {
std::string& DamageNotice() {
    static std::string notice;
    return notice;
}
}  // namespace

std::string SaveJsonFile::TakeDamageNotice() { return std::exchange(DamageNotice(), std::string()); }

void SaveJsonFile::ReportBadFile(std::string_view fileName, std::string_view content, std::string_view why) {
    const std::string path = JsonPath() + std::string(fileName);
    engine::DataFolder& data = engine::E().data();
    // Kept aside, never over an earlier damaged file, by the copy of the game that owns the
    // folder (another copy leaves the folder as it is).
    std::string aside;
    if (data.Owned()) {
        data.Flush();
        for (int n = 1; n <= 1000 && aside.empty(); ++n) {
            std::string candidate = path + (n == 1 ? ".bad" : ".bad." + std::to_string(n));
            struct stat st {};
            // lstat does not follow links, so even a dangling link counts as a taken name. Only
            // ENOENT means free; any other error moves on to the next number. For LevelThree.json
            // the names tried are LevelThree.json.bad, then LevelThree.json.bad.2, up to 1000.
            if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) aside = std::move(candidate);
        }
        std::error_code ec;
        if (!aside.empty()) fs::rename(path, aside, ec);
        // A failed rename falls through to the "ignored" message; the file stays in place and
        // later reads meet it again, which is why that message is filtered by FirstTime.
        if (ec) aside.clear();
    }
    if (!aside.empty()) {
        Reported().erase(path);
        engine::Log::Write("存档文件损坏（" + std::string(why) + "），已另存为 " + aside + "，本章从头开始：" + path);
        DamageNotice() = "Damaged checkpoint set aside: chapter starts over";
        return;
    }
    if (FirstTime(path, "bad " + Fingerprint(content)))
        engine::Log::Write("存档文件损坏（" + std::string(why) + "），已忽略：" + path);
}

void SaveJsonFile::ReadGood(std::string_view fileName) { Reported().erase(JsonPath() + std::string(fileName)); }

// Absent or non-numeric axes pass here; RecordFromText checks member types separately afterwards.
bool SaveJsonFile::CoordinatesInWorld(const nlohmann::json& raw) {
    if (!raw.is_object()) return true;
    for (const char* axis : {"x", "y", "z"}) {
        auto it = raw.find(axis);
        if (it != raw.end() && it->is_number() && !engine::InWorldRange(it->get<double>())) return false;
    }
    return true;
}

std::optional<std::string> SaveJsonFile::LoadAsset(std::string_view fileName) {
    return engine::E().resources().LoadText(fileName);
}

void SaveJsonFile::LogLoaded(const std::string& text) { engine::Log::Write("读取json：" + text); }

void SaveJsonFile::LogLoadFailure(std::string_view message) {
    engine::Log::Write("读取Json失败" + std::string(message));
}

}  // namespace game
