/*
 * Does the path, file and logging work beneath the record templates of a JSON store. Writing and
 * deleting catch their own failures and log them, while reading throws and relies on the loading
 * template to catch.
 */
#include "game/progress/SaveFile.h"

#include <stdexcept>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/data/Files.h"
#include "engine/data/Log.h"

namespace game {

namespace fs = std::filesystem;

fs::path SaveFile::PathOf(std::string_view fileName) { return engine::E().data().Root() / fs::path(fileName); }

void SaveFile::WriteText(const fs::path& path, const std::string& text) {
    try {
        engine::Log::Write("存储json：" + text);
        // The writer reports failure as a non-empty string; throwing it sends every failure
        // through the one log line below.
        if (std::string error = engine::E().data().WriteNow(path, text); !error.empty()) throw std::runtime_error(error);
        engine::Log::Write("存储成功");
    } catch (const std::exception& e) {
        engine::Log::Write("存储失败" + std::string(e.what()));
    }
}

std::string SaveFile::ReadText(const fs::path& path) {
    engine::DataFolder& data = engine::E().data();
    if (!data.Exists(path)) throw std::runtime_error("file not found: " + path.string());
    bool tooLong = false;
    std::optional<std::string> text = data.Read(path, SaveJsonFile::kMaxFileBytes, tooLong);
    // An empty result covers both cases, and tooLong only picks the message.
    if (!text) throw std::runtime_error((tooLong ? "too long to be a record: " : "cannot read ") + path.string());
    engine::Log::Write("读取json：" + *text);
    return *text;
}

// Called only after the text has parsed as a record, so reading the file alone does not count as
// success.
void SaveFile::LogRead() { engine::Log::Write("读取成功"); }

void SaveFile::LogReadFailure(std::string_view message) { engine::Log::Write("读取失败" + std::string(message)); }

void SaveFile::DeleteSaveFile(std::string_view fileName) {
    const fs::path path = PathOf(fileName);
    try {
        std::error_code ec;
        // With the error code overload a failed query, or a missing path, gives false and goes on
        // to the removal.
        if (fs::is_directory(path, ec)) throw std::runtime_error(path.string() + " is a folder, not a file");
        if (std::string error = engine::E().data().RemoveNow(path); !error.empty()) throw std::runtime_error(error);
        engine::Log::Write("删除成功");
    } catch (const std::exception& e) {
        engine::Log::Write("删除失败" + std::string(e.what()));
    }
}

}  // namespace game
