// Preferences: the key-value store of ints and strings that keeps progress across runs.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
public:
    using Value = std::variant<int, std::string>;

    // Loads the store from file (missing file: empty store). A damaged file is reported in the
    // log, the store starts empty, and the damaged file is kept aside (file + ".bad") so the
    // last good data is never overwritten silently.
    void Open(const std::filesystem::path& file);
    const std::filesystem::path& File() const { return file_; }

    bool HasKey(std::string_view key) const;
    // A key holding the other kind reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    const std::map<std::string, Value, std::less<>>& All() const { return values_; }

    bool Dirty() const { return dirty_; }
    // Saves if changed since the last save: temporary file, flush, rename over the old file.
    // Returns false (and logs) when the save failed; the store stays dirty to retry later.
    bool Flush();

private:
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace engine
