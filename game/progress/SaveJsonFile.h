// SaveJsonFile: the game's JSON file store; writes and reads the chapter checkpoint files in the
// persistent data folder and reads records from text assets of the resource folder.
#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/data/CachedFile.h"
#include "engine/data/JsonLimits.h"
#include "engine/data/JsonRecord.h"

namespace game {

namespace store_detail {
// Why `text` does not read as a record: the JSON reader's message, or that it is no object.
std::string ParseFailure(std::string_view text);

// Reads `text` as a record R by member name; throws std::runtime_error with the reason when the
// text is not a JSON object.
template <class R>
R ParseRecord(std::string_view text) {
    std::optional<R> r = engine::FromJson<R>(text);
    if (!r) throw std::runtime_error(ParseFailure(text));
    return *r;
}
}  // namespace store_detail

// Static operations only. Records are any type with a static Members() list (JsonRecord.h).
// Log lines go to the game log; nothing is ever shown to the player.
class SaveJsonFile {
public:
    // The persistent data folder's path followed by "/". Taken from the running host the first
    // time it is needed and kept for that host's life; file names are appended as plain text.
    static const std::string& JsonPath();

    // Writes `data` as compact JSON text over the file `fileName` of the data folder, logging
    // each step. The text goes to a temporary file that is renamed over the old one, so a failed
    // or interrupted write leaves the previous record in place. Returns false (after two log
    // lines beginning "存储数据失败") when anything failed.
    template <class R>
    static bool WriteJsonContent(const R& data, std::string_view fileName) {
        return WriteText(fileName, [&data] { return engine::ToJson(data); });
    }
    // The same write, left to the data folder's writer so the game thread does not wait for the
    // disk: the steps up to the text are logged at once, and on the next frame (as it begins)
    // the outcome is logged and handed to `done` (true: written). A write the folder refuses at
    // once (no usable folder) is logged and answered at once. Reads see the new record at once.
    template <class R>
    static void WriteJsonContent(const R& data, std::string_view fileName, std::function<void(bool)> done) {
        WriteTextSoon(fileName, engine::ToJson(data), std::move(done));
    }

    // The record in the file, or nothing when there is no such file. A file that is there but
    // is damaged also gives nothing: one that cannot be read, is longer than kMaxFileBytes or
    // nested deeper than kMaxRecordDepth, is not a record, has a member of the wrong type, an
    // "x", "y" or "z" that is not finite or outside the world, or the record of another chapter
    // (a "type" that is not the file's name). A damaged file is set aside as NAME.bad (then
    // .bad.2 ...) with one log line, so that the chapter starts from its beginning and nothing
    // is lost, and TakeDamageNotice() has the line to show the player.
    template <class T>
    static std::optional<T> ReadJsonObject(std::string_view fileName) {
        std::optional<std::string> text = ReadJsonFile(fileName);
        if (!text) return std::nullopt;
        return RecordFromText<T>(fileName, *text);
    }
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    static constexpr int kMaxRecordDepth = 16;

    // The line for the player when a damaged checkpoint was set aside since the last call, once;
    // empty otherwise.
    static std::string TakeDamageNotice();

    // As ReadJsonObject, with the same answers and log lines, for readers that ask often (the
    // layout managers before every look-up): the file's text and the record read from it are kept
    // and used again while the file's size, time stamp and identity are unchanged (see
    // engine::CachedFile), so every write, by the game or by anyone else, is seen at the next call.
    // A write still on its way counts as done: its text is read instead of the file's.
    // The answer stays valid until the next call for the same file.
    template <class T>
    static const std::optional<T>& ReadJsonObjectCached(std::string_view fileName) {
        struct Entry {
            engine::CachedFile file;
            uint64_t parsedVersion = UINT64_MAX;
            std::optional<T> record;
            uint64_t pendingJob = 0;   // the write on its way last asked about (0: none)
            uint64_t askedAt = 0;      // the folder's PendingChanges() when it was asked (0: never)
            bool pendingRemoval = false;  // that job removes the file
            std::optional<std::string> pendingText;  // the text of the last write on its way read
            std::optional<T> pendingRecord;
        };
        static std::unordered_map<std::string, Entry> cache;
        static const std::optional<T> kNone;
        static std::string path;  // the file's path, made again only when the folder or name change
        static std::string lastRoot, lastName;
        static Entry* last = nullptr;  // the entry of path: map entries stay where they are
        const std::string& root = JsonPath();
        if (!last || fileName != lastName || root != lastRoot) {
            path.assign(root);
            path += fileName;
            last = &cache[path];
            lastRoot = root;
            lastName = fileName;
        }
        Entry& e = *last;
        // A write on its way: its text is read (and the record made again if it differs from the
        // last such text) once per write, not at every call.
        // While no write was submitted or done since the last call, its answer stands.
        std::optional<std::string> fresh;
        const uint64_t changes = PendingChanges();
        const uint64_t job = changes == e.askedAt ? e.pendingJob : PendingJob(path, e.pendingJob, fresh);
        e.askedAt = changes;
        if (job) {
            if (job != e.pendingJob) {
                e.pendingJob = job;
                e.pendingRemoval = !fresh;
                if (fresh && e.pendingText != *fresh) {
                    e.pendingText = std::move(fresh);
                    if (e.pendingText->size() > kMaxFileBytes) {
                        ReportBadFile(fileName, "too long", "longer than the limit");
                        e.pendingRecord.reset();
                    } else {
                        e.pendingRecord = RecordFromText<T>(fileName, *e.pendingText);
                    }
                }
            }
            if (e.pendingRemoval) return kNone;  // being removed
            return e.pendingRecord;
        }
        e.pendingJob = 0;
        e.pendingText.reset();
        switch (e.file.Refresh(path)) {
            case engine::CachedFile::State::Missing: return kNone;
            case engine::CachedFile::State::Unreadable:
                ReportBadFile(fileName, "unreadable", "cannot be read, or too long");
                return kNone;
            case engine::CachedFile::State::Read: break;
        }
        if (e.parsedVersion != e.file.version()) {
            if (e.file.text().size() > kMaxFileBytes) {
                ReportBadFile(fileName, "too long", "too long");
                e.record.reset();
            } else {
                e.record = RecordFromText<T>(fileName, e.file.text());
            }
            e.parsedVersion = e.file.version();
        }
        return e.record;
    }

    // The file's whole text, or nothing when there is no such file (or, with one log line,
    // when it is there but cannot be read).
    static std::optional<std::string> ReadJsonFile(std::string_view fileName);

    // A record from the text asset `fileName` (resource name without extension), or nothing
    // when there is no such asset (silently) or its text is no record (logged).
    template <class T>
    static std::optional<T> LoadFromJson(std::string_view fileName) {
        std::optional<std::string> text = LoadAsset(fileName);
        if (!text) return std::nullopt;
        try {
            LogLoaded(*text);
            return store_detail::ParseRecord<T>(*text);
        } catch (const std::exception& e) {
            LogLoadFailure(e.what());
        }
        return std::nullopt;
    }

private:
    // The record in a checkpoint file's text, logging as ReadJsonObject describes.
    template <class T>
    static std::optional<T> RecordFromText(std::string_view fileName, const std::string& text) {
        std::string why;
        const std::optional<nlohmann::json> raw = engine::ParseJsonWithin(text, &why, kMaxRecordDepth);
        std::optional<T> record = raw ? engine::FromJsonValue<T>(*raw) : std::nullopt;
        if (raw && !record) why = "not a JSON object";
        if (record && !CoordinatesInWorld(*raw)) {
            why = "a position outside the world";
            record.reset();
        }
        if (record) {
            if (std::vector<std::string> misfits = engine::MisfitMembers<T>(*raw); !misfits.empty()) {
                why = "members of the wrong type:";
                for (const std::string& m : misfits) why += " " + m;
                record.reset();
            }
        }
        if constexpr (requires(T t) { t.type->size(); }) {
            const std::string_view stem = fileName.substr(0, fileName.rfind('.'));
            if (record && record->type && *record->type != stem) {
                why = "the record of " + *record->type;
                record.reset();
            }
        }
        if (!record) {
            ReportBadFile(fileName, text, why);
            return std::nullopt;
        }
        ReadGood(fileName);
        return record;
    }
    static bool WriteText(std::string_view fileName, const std::function<std::string()>& serialize);
    // Sets a damaged file aside; logs once per file and content (again when the content changes).
    static void ReportBadFile(std::string_view fileName, std::string_view content, std::string_view why);
    static void WriteTextSoon(std::string_view fileName, std::string text, std::function<void(bool)> done);
    // Logs the steps of a write up to its text; returns the file's path.
    static std::string LogWriteSteps(std::string_view fileName, const std::string& text);
    // The two lines of a failed write (once while the same failure repeats).
    static void LogWriteFailure(const std::string& path, const std::string& error);
    // The data folder's job waiting for `path` (0: none); its text only when not `known`.
    static uint64_t PendingJob(const std::string& path, uint64_t known, std::optional<std::string>& text);
    // The data folder's PendingChanges().
    static uint64_t PendingChanges();
    static void ReadGood(std::string_view fileName);
    static bool CoordinatesInWorld(const nlohmann::json& raw);
    static std::optional<std::string> LoadAsset(std::string_view fileName);
    static void LogLoaded(const std::string& text);
    static void LogLoadFailure(std::string_view message);
};

}  // namespace game
