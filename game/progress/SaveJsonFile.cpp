#include "game/progress/SaveJsonFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/Log.h"

namespace game {

namespace fs = std::filesystem;

namespace store_detail {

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
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(raw, nullptr, nullptr, &status),
                                                    std::free);
    if (status == 0 && readable) return readable.get();
#endif
    return raw;
}

// A regular file (or anything but a folder) is at `path`.
bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

}  // namespace

const std::string& SaveJsonFile::JsonPath() {
    static std::string path;
    static uint64_t host = 0;
    engine::Engine& e = engine::E();
    if (host != e.InstanceId()) {
        host = e.InstanceId();
        path = e.data().RootText() + "/";
    }
    return path;
}

bool SaveJsonFile::WriteText(std::string_view fileName, const std::function<std::string()>& serialize) {
    const char* step = "forming the path";
    try {
        const std::string path = JsonPath() + std::string(fileName);
        engine::Log::Write(path);
        step = "testing the file";
        engine::Log::Write(engine::BoolText(FileExists(path)));
        engine::Log::Write("<<<<<<<<<<<<<<<<");
        step = "serializing the record";
        const std::string text = serialize();
        engine::Log::Write(">>>>>>>>>>>>");
        engine::Log::Write(text);
        step = "writing the file";
        if (std::string error = engine::WriteFileAtomic(path, text); !error.empty()) throw std::runtime_error(error);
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

std::optional<std::string> SaveJsonFile::ReadJsonFile(std::string_view fileName) {
    const std::string path = JsonPath() + std::string(fileName);
    if (!FileExists(path)) return std::nullopt;
    std::optional<std::string> text = engine::ReadWholeFile(path);
    if (!text) ReportBadFile(fileName);
    return text;
}

void SaveJsonFile::ReportBadFile(std::string_view fileName) {
    engine::Log::Write("存档文件损坏，已忽略：" + JsonPath() + std::string(fileName));
}

std::optional<std::string> SaveJsonFile::LoadAsset(std::string_view fileName) {
    return engine::E().resources().LoadText(fileName);
}

void SaveJsonFile::LogLoaded(const std::string& text) { engine::Log::Write("读取json：" + text); }

void SaveJsonFile::LogLoadFailure(std::string_view message) {
    engine::Log::Write("读取Json失败" + std::string(message));
}

}  // namespace game
