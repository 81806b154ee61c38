// SaveFile: a second small JSON file store with its own log messages; records go to files of
// the persistent data folder, joined to the folder with the platform's path rule.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/JsonRecord.h"
#include "game/progress/SaveJsonFile.h"

namespace game {

// Static operations only, no state. Every failure is caught and logged; none reaches the player.
class SaveFile {
public:
    // Writes `data` as compact JSON over the file (through a temporary file, so a failed write
    // keeps the old one). Logs the text, then "存储成功" or "存储失败" with the reason.
    template <class R>
    static void SaveByJson(std::string_view fileName, const R& data) {
        const std::string text = engine::ToJson(data);
        const std::filesystem::path path = PathOf(fileName);
        WriteText(path, text);
    }

    // The record in the file, or nothing (logged with "读取失败" and the reason) when the file is
    // missing, unreadable or not a record.
    template <class T>
    static std::optional<T> LoadFromJson(std::string_view fileName) {
        const std::filesystem::path path = PathOf(fileName);
        try {
            const std::string text = ReadText(path);
            T record = store_detail::ParseRecord<T>(text);
            LogRead();
            return record;
        } catch (const std::exception& e) {
            LogReadFailure(e.what());
        }
        return std::nullopt;
    }

    // Deletes the file; logs "删除成功", or "删除失败" with the reason. A file that is not there
    // counts as deleted.
    static void DeleteSaveFile(std::string_view fileName);

private:
    static std::filesystem::path PathOf(std::string_view fileName);
    static void WriteText(const std::filesystem::path& path, const std::string& text);
    // The whole text, logged as "读取json：" + text; throws when it cannot be read.
    static std::string ReadText(const std::filesystem::path& path);
    static void LogRead();
    static void LogReadFailure(std::string_view message);
};

}  // namespace game
