// DataWriter: writes and removes the data folder's files on a thread of its own, so that a save
// never makes the frame wait for the disk.
//
// Ordering: jobs run one at a time in the order they were submitted, so a later write of a file
// always lands after an earlier one and a removal after the writes before it. Each write is
// WriteFileAtomic (temporary file, flush to disk, rename, folder sync): a crash at any moment
// leaves every file whole, old or new.
// Read-your-writes: until its job is done, Pending(file) answers what the job will leave (the
// new text, or "removed"), so a read right after a write sees the new content without waiting.
// Flush points: Flush() waits until every submitted job is done. The engine flushes before each
// scene load and when it shuts down; the destructor flushes too.
// Outcomes: each job's callback is handed back to the submitting thread by Poll() (the engine
// polls once per frame), so callbacks and their log lines always run on the game thread.
// The writer is the only thread of the engine; nothing else here is shared with it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class DataWriter {
public:
    // Called with the error text, empty when the job succeeded.
    using Done = std::function<void(const std::string& error)>;

    // synchronous: do each job at once on the caller's thread (platforms without threads).
    explicit DataWriter(bool synchronous = false) : synchronous_(synchronous) {}
    ~DataWriter();
    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    void Write(const std::filesystem::path& file, std::string text, Done done = {});
    void Remove(const std::filesystem::path& file, Done done = {});
    // Nothing when no job for the file is waiting; otherwise what the last one will leave:
    // its text, or an empty inner optional for a removal.
    std::optional<std::optional<std::string>> Pending(const std::filesystem::path& file) const;
    // The same, for a path already held as text (no path object is built: readers that ask
    // every frame use this).
    std::optional<std::optional<std::string>> PendingAt(const std::string& file) const;
    // The same told by a number, for readers that ask every frame: 0 when no job for the file is
    // waiting, else the number of the last one (no other job of any writer has it). Only when
    // that number is not `known` does `text` get what the job will leave (its text, or nothing
    // for a removal), so such a reader copies each write's text once instead of every frame.
    std::uint64_t PendingJobAt(const std::string& file, std::uint64_t known, std::optional<std::string>& text) const;
    // Moves, to a number no other writer gives, whenever a job is submitted or done: while it
    // stays, every Pending answer stays as it was (read it before asking them).
    std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }
    // Waits until every job submitted so far is done (their callbacks wait for Poll).
    void Flush();
    // Tests: while held, the thread starts no job, so jobs stay waiting (a Flush would wait until
    // the hold ends; stopping the writer still does every job).
    void HoldForTests(bool held);
    // Whether a job submitted so far is not done yet (Flush would wait).
    bool Busy() const {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || busy_;
    }
    // Runs the callbacks of finished jobs, in order, on the calling thread.
    void Poll();

private:
    struct Job {
        std::filesystem::path file;
        std::optional<std::string> text;  // nothing: remove the file
        Done done;
        std::uint64_t seq = 0;
    };
    void Submit(Job job);
    static std::string Perform(const Job& job);
    void Run();

    const bool synchronous_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // a job was queued, or stop
    std::condition_variable idle_;  // the queue ran empty
    std::deque<Job> queue_;
    // The newest job per file (by path text) that is not done yet.
    std::map<std::string, std::pair<std::uint64_t, std::optional<std::string>>> latest_;
    std::vector<std::pair<Done, std::string>> finished_;
    std::atomic<std::uint64_t> changes_{NextStamp()};
    static std::uint64_t NextStamp();
    std::atomic<std::size_t> waiting_{0};  // latest_.size(): nothing waiting is told without the lock
    bool busy_ = false;
    bool stop_ = false;
    bool held_ = false;
    std::unique_ptr<std::thread> thread_;
    long threadProcess_ = 0;  // the process the thread runs in (a forked child has none)
};

}  // namespace engine
