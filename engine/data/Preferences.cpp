/*
 * Keeps the preferences in memory as one sorted map and moves them between that map and a JSON
 * file. Open resets all state and fills the map through ParseStore; the getters and setters work
 * on the map alone, and the setters mark it dirty when something really changed. Flush turns the
 * map back into text with StoreText and hands it to the DataFolder or writes it directly.
 * Top-level members that are not understood travel beside the map in unknown_, so a load and save
 * keeps them.
 */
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
// Both members are optional; other top-level members are kept as they are and written back
// (a later version's data survives this one).
// Anything else - not JSON, not an object, "ints"/"strings" not objects, an int that is not a
// whole number in int range, a string value that is not a string, or one key in both - is a
// damaged file.

namespace engine {

namespace fs = std::filesystem;

namespace {

using Store = std::map<std::string, Preferences::Value, std::less<>>;

// Reads the store from text; on a damaged text returns nothing and says why.
std::optional<Store> ParseStore(const std::string& text, std::string& why, nlohmann::json& unknown) {
    // The last argument turns parse exceptions off, so broken text comes back as a discarded value
    // that the next test catches.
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
    unknown = nlohmann::json::object();
    // Filled before the two known members are checked, so a text found damaged further down can
    // leave entries here. Open empties unknown_ again in that case.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "ints" && it.key() != "strings") unknown[it.key()] = *it;
    if (auto ints = j.find("ints"); ints != j.end()) {
        if (!ints->is_object()) {
            why = "\"ints\" is not an object";
            return std::nullopt;
        }
        for (auto& [key, value] : ints->items()) {
            bool ok = false;
            int v = 0;
            // The parser stores a negative whole number as signed and any other as unsigned, so
            // each kind has its own range test. A value such as 3.0 or 1e3 is a float, enters
            // neither branch and leaves ok false.
            if (value.is_number_integer() && !value.is_number_unsigned()) {
                const auto n = value.get<std::int64_t>();
                ok = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
                v = static_cast<int>(n);
            } else if (value.is_number_unsigned()) {
                const auto n = value.get<std::uint64_t>();
                // 2147483647 passes and 2147483648 fails. The cast below also runs for a failing
                // value, but its result is dropped because ok is tested before the value is
                // stored.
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
            // The ints are already in the store, so a refused emplace means this key was also
            // listed there. Loading must reject it, since the map can hold only one kind for a
            // key.
            if (!store.emplace(key, value.get<std::string>()).second) {
                why = "key \"" + key + "\" is both an int and a string";
                return std::nullopt;
            }
        }
    }
    return store;
}

// Rebuilds the whole document from the map. The kept members go in first and the two known members
// are then set over them, both present even when empty. The kept members are copied, so they
// remain for the next save.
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
    nlohmann::json j = unknown.is_object() ? unknown : nlohmann::json::object();
    j["ints"] = std::move(ints);
    j["strings"] = std::move(strings);
    // Invalid UTF-8 (which JSON cannot hold) is written as U+FFFD instead of failing the save.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

// Everything is reset before the first return, so each early exit leaves an empty store with
// nothing to save. Unsaved changes of a store opened earlier are dropped; call Flush first if they
// matter. Raising opened_ makes late reports about that store's saves count for nothing.
void Preferences::Open(const fs::path& file, DataFolder* folder) {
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
    // Tested before ec, because a missing file may also set the error code and must not be treated
    // as damage.
    if (status.type() == fs::file_type::not_found) return;  // first run: empty store, no message

    std::string why;
    std::optional<Store> store;
    if (ec) {
        why = "cannot be checked (" + ec.message() + ")";
    } else {
        bool tooLong = false;
        if (auto text = ReadWholeFile(file, kMaxFileBytes, tooLong)) {
            store = ParseStore(*text, why, unknown_);
        } else {
            why = tooLong ? "longer than " + std::to_string(kMaxFileBytes) + " bytes" : "cannot be read";
        }
    }
    if (store) {
        values_ = std::move(*store);
        return;
    }

    // Damaged: keep it aside so that the next save does not overwrite the last data silently,
    // and never over an earlier damaged file.
    unknown_ = nlohmann::json::object();
    fs::path aside = file;
    aside += ".bad";
    std::error_code renameEc;
    // Tries ".bad", then ".bad.2", ".bad.3" and so on, and stops at the first free name: with
    // ".bad" and ".bad.2" present the file becomes ".bad.3". A name that cannot be checked counts
    // as taken.
    for (int n = 2; n <= 1000; ++n) {
        std::error_code existsEc;
        if (!fs::exists(aside, existsEc) && !existsEc) break;
        aside = file;
        aside += ".bad." + std::to_string(n);
    }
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

// Writing the value already held leaves dirty_ alone, so repeated sets cause no file write. A key
// that held a string changes kind and becomes an int.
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

// Clears only the ints and strings; unknown_ stays and is written back by the next save.
void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool Preferences::Flush() {
    if (!dirty_) return true;
    if (file_.empty()) {
        Failed("no preferences file was opened");
        return false;
    }
    if (folder_) {
        // The count is captured by value, so the report can tell whether Open has run since this
        // save was handed over.
        const std::uint64_t opened = opened_;
        const std::string refused = folder_->Write(file_, StoreText(values_, unknown_), [this, opened](const std::string& error) {
            if (opened != opened_) return;  // a save of a store opened before
            if (error.empty()) {
                lastError_.clear();
                return;
            }
            // The failed text is not kept for a retry. Marking the store dirty makes the next
            // Flush build the text again from the values of that moment.
            dirty_ = true;
            Failed(error);
        });
        if (!refused.empty()) {
            Failed(refused);
            return false;
        }
        // Cleared once the folder has accepted the text, not once it is on disk. lastError_ is
        // left until the report of success arrives.
        dirty_ = false;
        return true;
    }
    const std::string error = WriteFileAtomic(file_, StoreText(values_, unknown_));
    if (!error.empty()) {
        Failed(error);
        return false;
    }
    lastError_.clear();
    dirty_ = false;
    return true;
}

void Preferences::Failed(const std::string& error) {
    // A save retried again and again with the same error logs one line. A different error, or the
    // same one after a success cleared lastError_, is logged again.
    if (error == lastError_) return;
    lastError_ = error;
    Log::Write("Preferences not saved: " + error);  // the error names the file
}

}  // namespace engine
