// Files: the persistent data folder (where progress and checkpoints live) and the read-only
// resource folder (content/).
#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataWriter.h"

namespace engine {

// Writes text to path atomically: a temporary file beside it, flushed, then renamed over the
// old file. On failure the old file is untouched; returns the error text, or empty on success.
std::string WriteFileAtomic(const std::filesystem::path& path, std::string_view text);
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// The same, but a file longer than maxBytes is not read: tooLong is set and nothing returned.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes, bool& tooLong);
// True for the name of a temporary file WriteFileAtomic makes ("NAME.tmp.PID.N.STAMP").
bool IsTemporaryName(std::string_view fileName);

// Every write of the game's own files goes through here: only files directly inside a usable
// folder are written, on the writer thread (DataWriter.h), and reads see pending writes.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // $XDG_DATA_HOME/trapline, or ~/.local/share/trapline.
    static std::filesystem::path DefaultRoot();
    // Creates the folder if missing and removes temporary files that interrupted writes of an
    // earlier run left. Returns false when it cannot be created; the root stays as it was, and
    // when there was none the folder is unusable and every write is refused. Files of a folder
    // that was set earlier stay writable (a path taken before the change still works).
    bool SetRoot(const std::filesystem::path& root);
    const std::filesystem::path& Root() const { return root_; }
    bool Usable() const { return usable_; }
    // One copy of the game owns a data folder at a time (an advisory lock on kLockName in it,
    // shared by the hosts of one process). A copy that finds the folder owned by another still
    // reads it but writes nothing: every write is refused until it takes the folder over.
    static constexpr const char* kLockName = "trapline.lock";
    bool Owned() const { return usable_ && owned_; }
    // True when the folder is usable but another copy of the game owns it.
    bool OwnedElsewhere() const { return usable_ && !owned_; }
    // Tries again to own a folder another copy held; true when this copy owns it now (the other
    // has stopped, after flushing its saves). Cheap: one lock call.
    bool TryTakeOver();
    // The root as text with forward slashes and no trailing separator.
    std::string RootText() const;
    // File names (not paths) of the regular files in the folder, sorted, without temporary files.
    // Waits for pending writes first.
    std::vector<std::string> List() const;

    // Queues a write of `file` (which must lie directly in the folder). Returns the reason when
    // it is refused (folder unusable, file elsewhere); then nothing is written and `done` is
    // never called. Otherwise `done` gets the outcome at a later Poll().
    std::string Write(const std::filesystem::path& file, std::string text, DataWriter::Done done = {});
    // Writes `file` now and returns the outcome (empty on success): waits for the writes queued
    // before it, then its own, so the order of writes is kept. For callers that act on the result.
    std::string WriteNow(const std::filesystem::path& file, std::string text);
    // Queues a write whose caller acts on its outcome, without waiting for it: `done` gets the
    // outcome at the next Settle() (the engine settles as each frame begins, so the answer always
    // comes one frame later, however fast the disk), which waits only if the write is still going.
    // Refused as Write is (then `done` is never called).
    std::string WriteSettled(const std::filesystem::path& file, std::string text, DataWriter::Done done);
    // Lands the writes queued with WriteSettled and runs every finished job's callback.
    void Settle();
    // Removes `file` now in the same way; a file that is not there counts as removed.
    std::string RemoveNow(const std::filesystem::path& file);
    // Queues removal of `file`, with the same rules.
    std::string Remove(const std::filesystem::path& file, DataWriter::Done done = {});
    // The file's content as it will be once pending writes are done; nothing when there is no
    // such file or it cannot be read. A file longer than maxBytes is not read (tooLong is set).
    std::optional<std::string> Read(const std::filesystem::path& file, std::size_t maxBytes, bool& tooLong) const;
    bool Exists(const std::filesystem::path& file) const;
    // What a pending write will leave in `file`: nothing when none is waiting; its text, or an
    // empty inner optional for a removal.
    std::optional<std::optional<std::string>> Pending(const std::filesystem::path& file) const;
    // The same for a path held as text, without building a path object.
    std::optional<std::optional<std::string>> PendingAt(const std::string& file) const;
    // The same told by a job number (see DataWriter::PendingJobAt): 0 when nothing is waiting;
    // `text` is filled only when the number is not `known`.
    std::uint64_t PendingJobAt(const std::string& file, std::uint64_t known, std::optional<std::string>& text) const;
    // Moves whenever a write is submitted or done (see DataWriter::changes).
    std::uint64_t PendingChanges() const { return writer_->changes(); }
    // Waits for every pending write; runs finished callbacks (game thread only).
    void Flush();
    // Whether a write or removal is still going (Flush would wait for it).
    bool Writing() const { return writer_ && writer_->Busy(); }
    void Poll();
    // Tests: keeps the folder's writes waiting while held (see DataWriter::HoldForTests).
    void HoldWritesForTests(bool held) { writer_->HoldForTests(held); }

private:
    std::string Refusal(const std::filesystem::path& file) const;
    void RemoveStaleTemporaries() const;

    std::filesystem::path root_;
    bool usable_ = false;
    void Lock();
    void Unlock();

    bool owned_ = true;
    std::string lockKey_;  // the locked folder, as the process-wide lock table knows it
    std::vector<std::filesystem::path> made_;  // every folder this one was set to and could use
    std::unique_ptr<DataWriter> writer_;
    bool settling_ = false;  // a WriteSettled is waiting for Settle
};

class Resources {
public:
    // content/ next to the executable (exeDir/content), else the build's source content folder.
    static std::filesystem::path FindDefaultRoot(const std::filesystem::path& exeDir);
    void SetRoot(const std::filesystem::path& root) { root_ = root; }
    const std::filesystem::path& Root() const { return root_; }
    // Resolves a resource name without extension ("UI/PlayingOne", "Student") to a file:
    // tries NAME.json, NAME.txt, then NAME itself. Names that leave the folder ("..", absolute)
    // resolve to nothing.
    std::optional<std::filesystem::path> Resolve(std::string_view name) const;
    std::optional<std::string> LoadText(std::string_view name) const;

private:
    std::filesystem::path root_;
};

}  // namespace engine
