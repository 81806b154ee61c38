#include "engine/data/Preferences.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/data/Files.h"
#include "engine/data/Log.h"

// File format (UTF-8 JSON, keys sorted):
//   {
//     "ints": { "Level": 3, "Deaths": 12 },
//     "strings": { "Name": "..." }
//   }
// Both members are optional; other top-level members are ignored (room for later additions).
// Anything else - not JSON, not an object, "ints"/"strings" not objects, an int that is not a
// whole number in int range, a string value that is not a string, or one key in both - is a
// damaged file.

namespace engine {

namespace fs = std::filesystem;

namespace {

using Store = std::map<std::string, Preferences::Value, std::less<>>;

// Reads the store from text; on a damaged text returns nothing and says why.
std::optional<Store> ParseStore(const std::string& text, std::string& why) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not valid JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    Store store;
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

std::string StoreText(const Store& store) {
    nlohmann::json ints = nlohmann::json::object();
    nlohmann::json strings = nlohmann::json::object();
    for (const auto& [key, value] : store) {
        if (const int* i = std::get_if<int>(&value)) {
            ints[key] = *i;
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    nlohmann::json j = {{"ints", std::move(ints)}, {"strings", std::move(strings)}};
    // Invalid UTF-8 (which JSON cannot hold) is written as U+FFFD instead of failing the save.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

void Preferences::Open(const fs::path& file) {
    file_ = file;
    values_.clear();
    dirty_ = false;

    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return;  // first run: empty store, no message

    std::string why;
    std::optional<Store> store;
    if (ec) {
        why = "cannot be checked (" + ec.message() + ")";
    } else if (auto text = ReadWholeFile(file)) {
        store = ParseStore(*text, why);
    } else {
        why = "cannot be read";
    }
    if (store) {
        values_ = std::move(*store);
        return;
    }

    // Damaged: keep it aside so that the next save does not overwrite the last data silently.
    fs::path aside = file;
    aside += ".bad";
    std::error_code renameEc;
    fs::rename(file, aside, renameEc);
    if (!renameEc) {
        Log::Write("Preferences file " + file.string() + " is damaged (" + why +
                   "); starting with empty preferences, the damaged file is kept as " + aside.string());
    } else {
        Log::Write("Preferences file " + file.string() + " is damaged (" + why +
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
    dirty_ = true;
}

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool Preferences::Flush() {
    if (!dirty_) return true;
    if (file_.empty()) {
        Log::Write("Preferences not saved: no preferences file was opened");
        return false;
    }
    const std::string error = WriteFileAtomic(file_, StoreText(values_));
    if (!error.empty()) {
        Log::Write("Preferences not saved: " + error);  // the error names the file
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine
