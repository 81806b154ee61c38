#include "engine/data/DataWriter.h"

#include <unistd.h>

#include <system_error>

#include "engine/data/Files.h"

namespace engine {

namespace fs = std::filesystem;

std::uint64_t DataWriter::NextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

DataWriter::~DataWriter() {
    {
        // Set under the lock so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        std::unique_lock lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_ && threadProcess_ == static_cast<long>(::getpid()))
        thread_->join();  // Run() empties the queue before it returns
}

void DataWriter::Write(const fs::path& file, std::string text, Done done) {
    Submit({file, std::move(text), std::move(done), 0});
}

void DataWriter::Remove(const fs::path& file, Done done) { Submit({file, std::nullopt, std::move(done), 0}); }

void DataWriter::Submit(Job job) {
    if (synchronous_) {
        std::string error = Perform(job);
        std::unique_lock lock(mutex_);
        if (job.done) finished_.emplace_back(std::move(job.done), std::move(error));
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // Numbered across every writer, so a number a reader kept never names another's job.
        job.seq = NextStamp();
        latest_[job.file.string()] = {job.seq, job.text};
        waiting_.store(latest_.size(), std::memory_order_release);
        changes_.store(NextStamp(), std::memory_order_release);
        queue_.push_back(std::move(job));
        // A forked child inherits the writer but not its thread: it starts one of its own (the
        // parent's std::thread object is left alone, it belongs to the parent).
        const long self = static_cast<long>(::getpid());
        if (!thread_ || threadProcess_ != self) {
            if (thread_) (void)thread_.release();
            busy_ = false;
            threadProcess_ = self;
            thread_ = std::make_unique<std::thread>(&DataWriter::Run, this);
        }
    }
    wake_.notify_one();
}

std::optional<std::optional<std::string>> DataWriter::Pending(const fs::path& file) const {
    return PendingAt(file.string());
}

std::optional<std::optional<std::string>> DataWriter::PendingAt(const std::string& file) const {
    std::unique_lock lock(mutex_);
    auto it = latest_.find(file);
    if (it == latest_.end()) return std::nullopt;
    return it->second.second;
}

std::uint64_t DataWriter::PendingJobAt(const std::string& file, std::uint64_t known,
                                       std::optional<std::string>& text) const {
    // Only this thread submits: once nothing is waiting, nothing can start waiting meanwhile.
    if (waiting_.load(std::memory_order_acquire) == 0) return 0;
    std::unique_lock lock(mutex_);
    auto it = latest_.find(file);
    if (it == latest_.end()) return 0;
    if (it->second.first != known) text = it->second.second;
    return it->second.first;
}

void DataWriter::Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job leaves the queue before its disk work starts.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void DataWriter::HoldForTests(bool held) {
    {
        std::unique_lock lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

void DataWriter::Poll() {
    std::vector<std::pair<Done, std::string>> finished;
    {
        std::unique_lock lock(mutex_);
        // Swapped out so the callbacks run without the mutex; one that calls Write or Remove would
        // otherwise deadlock.
        finished.swap(finished_);
    }
    for (auto& [done, error] : finished) done(error);
}

std::string DataWriter::Perform(const Job& job) {
    if (job.text) return WriteFileAtomic(job.file, *job.text);
    std::error_code ec;
    // fs::remove would also delete an empty folder, so folders are refused first.
    if (fs::is_directory(job.file, ec)) return job.file.string() + " is a folder, not a file";
    fs::remove(job.file, ec);  // a file that is not there counts as removed
    if (ec) return "cannot delete " + job.file.string() + ": " + ec.message();
    return {};
}

void DataWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (!held_ && !queue_.empty()); });
        if (queue_.empty()) return;  // stopping, and everything is written
        Job job = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        std::string error = Perform(job);  // the disk work, outside the lock
        lock.lock();
        busy_ = false;
        auto it = latest_.find(job.file.string());
        if (it != latest_.end() && it->second.first == job.seq) latest_.erase(it);
        waiting_.store(latest_.size(), std::memory_order_release);
        changes_.store(NextStamp(), std::memory_order_release);
        if (job.done) finished_.emplace_back(std::move(job.done), std::move(error));
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace engine
