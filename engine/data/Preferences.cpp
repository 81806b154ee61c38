#include "engine/data/Preferences.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/data/Files.h"
#include "engine/data/JsonLimits.h"
#include "engine/data/Log.h"

// File format (UTF-8 JSON, keys sorted):
//   {
//     "ints": { "Level": 3, "Deaths": 12 },
//     "strings": { "Name": "..." }
//   }
// Both members are optional; other top-level members are kept as they are and written back
// compactly (a later version's data survives this one), as long as they stay well inside what
// the reader takes: a member nested deeper than kMaxKeptDepth, or past kMaxKeptBytes of kept
// members, is dropped with a log line, never the store. A file nested deeper than kMaxStoreDepth
// is damaged.
// Anything else - not JSON, not an object, "ints"/"strings" not objects, an int that is not a
// whole number in int range, a string value that is not a string, or one key in both - is a
// damaged file.

namespace engine {

namespace fs = std::filesystem;

namespace {

using Store = std::map<std::string, Preferences::Value, std::less<>>;

constexpr int kMaxStoreDepth = 4096;
constexpr int kMaxKeptDepth = 64;
constexpr std::size_t kMaxKeptBytes = 256 * 1024;

std::string Compact(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Reads the store from text; on a damaged text returns nothing and says why. `dropped` names
// the unknown members left out.
std::optional<Store> ParseStore(const std::string& text, std::string& why, nlohmann::json& unknown,
                                std::string& dropped) {
    std::optional<nlohmann::json> parsed = ParseJsonWithin(text, &why, kMaxStoreDepth);
    if (!parsed) return std::nullopt;
    nlohmann::json& j = *parsed;
    if (!j.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    Store store;
    unknown = nlohmann::json::object();
    std::size_t kept = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "ints" || it.key() == "strings") continue;
        const std::size_t bytes = JsonDepth(*it) < kMaxKeptDepth ? Compact(*it).size() + it.key().size() + 4 : 0;
        if (bytes == 0 || kept + bytes > kMaxKeptBytes) {
            dropped += (dropped.empty() ? "\"" : ", \"") + it.key() + "\"";
            continue;
        }
        kept += bytes;
        unknown[it.key()] = std::move(*it);
    }
    if (auto ints = j.find("ints"); ints != j.end()) {
        if (!ints->is_object()) {
            why = "\"ints\" is not an object";
            return std::nullopt;
        }
        for (auto& [key, value] : ints->items()) {
            bool ok = false;
            int v = 0;
            if (value.is_number_integer() && !value.is_number_unsigned()) {
                const auto n = value.get<std::int64_t>();
                ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
                v = static_cast<int>(n);
            } else if (value.is_number_unsigned()) {
                const auto n = value.get<std::uint64_t>();
                ok = n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
                v = static_cast<int>(n);
            }
            if (!ok) {
                why = "int \"" + key + "\" is not a whole number in int range";
                return std::nullopt;
            }
            store.emplace(key, v);
        }
    }
    if (auto strings = j.find("strings"); strings != j.end()) {
        if (!strings->is_object()) {
            why = "\"strings\" is not an object";
            return std::nullopt;
        }
        for (auto& [key, value] : strings->items()) {
            if (!value.is_string()) {
                why = "string \"" + key + "\" is not a string";
                return std::nullopt;
            }
            if (!store.emplace(key, value.get<std::string>()).second) {
                why = "key \"" + key + "\" is both an int and a string";
                return std::nullopt;
            }
        }
    }
    return store;
}

std::string StoreText(const Store& store, const nlohmann::json& unknown) {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    for (const auto& [key, value] : store) {
        if (const int* i = std::get_if<int>(&value)) {
            ints[key] = *i;
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    // Members in key order, the store's own two indented, kept ones on one line each. Invalid
    // UTF-8 (which JSON cannot hold) is written as U+FFFD instead of failing the save.
    std::map<std::string, std::string> members;
    auto indented = [](const nlohmann::json& j) {
        std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), out;
        for (char c : text) {
            out += c;
            if (c == '\n') out += "  ";
        }
        return out;
    };
    members["ints"] = indented(ints);
    members["strings"] = indented(strings);
    if (unknown.is_object())
        for (auto it = unknown.begin(); it != unknown.end(); ++it)
            if (it.key() != "ints" && it.key() != "strings") members[it.key()] = Compact(*it);
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : members) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += Compact(nlohmann::json(key)) + ": " + value;
    }
    out += "\n}\n";
    if (out.size() <= Preferences::kMaxFileBytes) return out;
    // Too long to read back when laid out: all on one line, then (still too long) not at all.
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [key, value] : members) all[key] = nlohmann::json::parse(value, nullptr, false);
    out = Compact(all) + "\n";
    return out.size() <= Preferences::kMaxFileBytes ? out : std::string();
}

}  // namespace

std::uint64_t Preferences::NextVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Preferences::Open(const fs::path& file, DataFolder* folder) {
    Changed();
    file_ = file;
    folder_ = folder;
    values_.clear();
    unknown_ = nlohmann::json::object();
    dirty_ = false;
    ++opened_;
    lastError_.clear();
    if (folder_ && !folder_->Usable()) return;  // nothing to read; saves are refused

    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return;  // first run: empty store, no message

    std::string why;
    std::optional<Store> store;
    if (ec) {
        why = "cannot be checked (" + ec.message() + ")";
    } else {
        bool tooLong = false;
        if (auto text = ReadWholeFile(file, kMaxFileBytes, tooLong)) {
            std::string dropped;
            store = ParseStore(*text, why, unknown_, dropped);
            if (store && !dropped.empty())
                Log::Warn("Preferences file " + file.string() + ": left out the unknown member(s) " + dropped +
                           ", nested too deeply or too large to keep");
        } else if (tooLong) {
            why = "longer than " + std::to_string(kMaxFileBytes) + " bytes";
        } else {
            why = status.type() == fs::file_type::regular ? "cannot be read" : "not a regular file";
        }
    }
    if (store) {
        values_ = std::move(*store);
        return;
    }

    // Damaged: keep it aside so that the next save does not overwrite the last data silently,
    // and never over an earlier damaged file. A copy that does not own the folder leaves it to
    // the one that does.
    unknown_ = nlohmann::json::object();
    if (folder_ && folder_->OwnedElsewhere()) {
        Log::Warn("Preferences file " + file.string() + " is damaged (" + why + "); starting with empty preferences");
        return;
    }
    fs::path aside = file;
    aside += ".bad";
    std::error_code renameEc;
    for (int n = 2; n <= 1000; ++n) {
        std::error_code existsEc;
        if (!fs::exists(aside, existsEc) && !existsEc) break;
        aside = file;
        aside += ".bad." + std::to_string(n);
    }
    fs::rename(file, aside, renameEc);
    if (!renameEc) {
        Log::Warn("Preferences file " + file.string() + " is damaged (" + why +
                   "); starting with empty preferences, the damaged file is kept as " + aside.string());
    } else {
        Log::Warn("Preferences file " + file.string() + " is damaged (" + why +
                   "); starting with empty preferences, and it could not be kept as " + aside.string() +
                   ": " + renameEc.message());
    }
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null when the key holds a string, which leads to the default instead of an
    // exception.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (const int* old = std::get_if<int>(&it->second); old && *old == value) {
        return;
    } else {
        it->second = value;
    }
    Changed();
    dirty_ = true;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::string(value));
    } else if (const std::string* old = std::get_if<std::string>(&it->second); old && *old == value) {
        return;
    } else {
        it->second = std::string(value);
    }
    Changed();
    dirty_ = true;
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
    dirty_ = true;
}

void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    Changed();
    dirty_ = true;
}

bool Preferences::Flush() {
    if (!dirty_) return true;
    if (file_.empty()) {
        Failed("no preferences file was opened");
        return false;
    }
    std::string text = StoreText(values_, unknown_);
    if (text.empty()) {
        Failed("the preferences would be longer than " + std::to_string(kMaxFileBytes) + " bytes");
        return false;
    }
    if (folder_) {
        const std::uint64_t opened = opened_;
        const std::string refused = folder_->Write(file_, std::move(text), [this, opened](const std::string& error) {
            if (opened != opened_) return;  // a save of a store opened before
            if (error.empty()) {
                lastError_.clear();
                return;
            }
            dirty_ = true;
            Failed(error);
        });
        if (!refused.empty()) {
            Failed(refused);
            return false;
        }
        dirty_ = false;
        return true;
    }
    const std::string error = WriteFileAtomic(file_, text);
    if (!error.empty()) {
        Failed(error);
        return false;
    }
    lastError_.clear();
    dirty_ = false;
    return true;
}

void Preferences::Failed(const std::string& error) {
    if (error == lastError_) return;
    lastError_ = error;
    Log::Warn("Preferences not saved: " + error);  // the error names the file
}

}  // namespace engine
