// Preferences: the key-value store of ints and strings that keeps progress across runs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class DataFolder;

class Preferences {
public:
    using Value = std::variant<int, std::string>;

    // Loads the store from file (missing file: empty store). A damaged file (also one longer
    // than kMaxFileBytes) is reported in the log, the store starts empty, and the damaged file
    // is kept aside (file + ".bad", then ".bad.2", ".bad.3" ...) so that no data is ever
    // overwritten silently. With a folder, saves go through it (on its writer thread, refused
    // when it is unusable); without, they are written at once.
    void Open(const std::filesystem::path& file, DataFolder* folder = nullptr);
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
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

    // Moves whenever a value may have changed (a set that changed it, a delete, an Open), and is
    // never the same for two stores: a reader that keeps what it read with the version it read
    // it at may use it again while version() still gives that number.
    std::uint64_t version() const { return version_; }

    bool Dirty() const { return dirty_; }
    // Saves if changed since the last save: temporary file, flush, rename over the old file.
    // Returns false (and logs) when the save failed; the store stays dirty to retry later.
    // Through a folder the write happens later: a failure then is logged and the store made
    // dirty again when the folder reports it. Each distinct failure is logged once, until a
    // save succeeds.
    bool Flush();

private:
    void Failed(const std::string& error);

    std::filesystem::path file_;
    DataFolder* folder_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    nlohmann::json unknown_ = nlohmann::json::object();  // top-level members of later versions, kept
    bool dirty_ = false;
    std::uint64_t opened_ = 0;  // which Open() a pending save belongs to
    std::string lastError_;
    std::uint64_t version_ = NextVersion();
    void Changed() { version_ = NextVersion(); }
    static std::uint64_t NextVersion();
};

}  // namespace engine
