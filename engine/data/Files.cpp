/*
 * Puts a data folder's files on disk and loads read-only content by name. A write passes the
 * folder's refusal check, is queued on the writer and reaches the disk as a temporary file renamed
 * over the old one, while reads ask the writer for a pending result before they look at the disk.
 * SetRoot has to succeed before any write is accepted, and it ties the folder to an advisory lock
 * that hosts in one process share through a counted table. Lock changes happen only after the
 * writer is flushed, or when this copy owned nothing.
 */
#include "engine/data/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#ifndef TRAPLINE_CONTENT_DIR
#error "TRAPLINE_CONTENT_DIR must be defined (the top-level CMakeLists.txt defines it)"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) {
    return std::generic_category().message(err);
}

// Closes a file descriptor once, remembering the close error.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // The number is forgotten even when close reports an error: the descriptor may be gone by then
    // and its number reused, so a second close could hit another file.
    int Close() {
        const int r = ::close(fd);
        fd = -1;
        return r;
    }
};

// Creates a new, unique temporary file beside `path` (O_EXCL, so an existing file is never
// reused). Mode 0666 filtered by the umask, like any ordinary new file.
int CreateTemp(const fs::path& path, fs::path& temp, int& err) {
    // Atomic because several threads may make temporary files at once; each attempt takes a new
    // number, so a retry after EEXIST tries another name.
    static std::atomic<unsigned> counter{0};
    const auto stamp =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is built onto the full path, so the temporary file lies in the same folder as
        // its target; rename cannot move a file across file systems. For save.json, process 12 and
        // counter 0 it starts save.json.tmp.12.0. and ends with the stamp, the shape
        // IsTemporaryName looks for.
        temp = path;
        temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++) + "." +
                std::to_string(stamp % 1000000007ULL);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        err = errno;
        if (err != EEXIST && err != EINTR) return -1;
    }
    return -1;
}

// One write call may take only part of the text, so the loop moves on by what was accepted. An
// interrupted call is repeated from the same place, and empty text succeeds without a call.
bool WriteAll(int fd, std::string_view text, int& err) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// fsync, treating "this file cannot be synced" (some special file systems) as success.
bool SyncFd(int fd, int& err) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS) return true;
        err = errno;
        return false;
    }
    return true;
}

// Best effort: makes the rename itself durable.
void SyncFolder(const fs::path& folder) {
    // A failure here is dropped: the rename has already happened, so the new content is in place
    // and reporting an error would say otherwise.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int ignored = 0;
    SyncFd(fd, ignored);
    ::close(fd);
}

}  // namespace

std::string WriteFileAtomic(const fs::path& path, std::string_view text) {
    const std::string where = path.string();
    if (path.empty()) return "cannot write a file with an empty name";
    if (!path.has_filename()) return "cannot write " + where + ": the name is a folder";

    fs::path temp;
    int err = 0;
    Fd fd;
    fd.fd = CreateTemp(path, temp, err);
    if (fd.fd < 0) return "cannot create a temporary file for " + where + ": " + ErrnoText(err);

    // Every failure after the temporary file exists goes through here, so none is left behind. The
    // message uses err, not errno, because close and unlink may overwrite errno.
    auto fail = [&](const std::string& what) {
        if (fd.fd >= 0) fd.Close();
        ::unlink(temp.c_str());
        return "cannot write " + where + ": " + what + ": " + ErrnoText(err);
    };
    // A rewrite keeps the mode of the file it replaces (a player's read-only save stays
    // read-only); a symlink is replaced, never followed, so only a regular file counts.
    struct stat old {};
    // The mode is set before the rename, so the file never appears under its real name with other
    // permissions. fchmod is not filtered by the umask, so the old bits come back exactly. With no
    // old file, the mode from CreateTemp stays.
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd.fd, old.st_mode & 07777) != 0) {
        err = errno;
        return fail("cannot keep the file's mode");
    }
    if (!WriteAll(fd.fd, text, err)) return fail("write failed");
    // The content has to be on disk before the rename; otherwise a crash could leave the new name
    // pointing at missing or partial data.
    if (!SyncFd(fd.fd, err)) return fail("flush to disk failed");
    // Closed by hand because some file systems report a failed write only at close, and the old
    // file can still be kept at this point.
    if (fd.Close() != 0) {
        err = errno;
        return fail("close failed");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        return fail("rename over the old file failed");
    }
    fs::path folder = path.parent_path();
    // A bare name such as save.json has an empty parent path, which cannot be opened, so the
    // current folder is synced instead.
    SyncFolder(folder.empty() ? fs::path(".") : folder);
    return {};
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    bool tooLong = false;
    // The largest size_t serves as no limit, so tooLong cannot come back true and is dropped.
    return ReadWholeFile(path, static_cast<std::size_t>(-1), tooLong);
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::size_t maxBytes, bool& tooLong) {
    tooLong = false;
    Fd fd;
    // Non-blocking, so that a named pipe or a device in the place of a file cannot stop the game;
    // only a regular file is read.
    do {
        fd.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd.fd < 0 && errno == EINTR);
    if (fd.fd < 0) return std::nullopt;
    struct stat st {};
    // The type is asked of the open descriptor, not the path, so the file checked is the very one
    // that is read.
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;

    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        tooLong = true;
        return std::nullopt;
    }
    std::string out;
    // The size is only a hint for the allocation; the loop reads until the end of the file,
    // whatever fstat said.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        // out never holds more than maxBytes, so the subtraction cannot wrap. With maxBytes 100
        // and 90 bytes held, a read of 20 exceeds the 10 left and the whole file is refused, not
        // cut short.
        if (static_cast<std::size_t>(n) > maxBytes - out.size()) {  // it grew while being read
            tooLong = true;
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool IsTemporaryName(std::string_view name) {
    // The last ".tmp." counts, so a target whose own name contains that text is still recognised.
    // A name that starts with it has no target in front and is refused.
    const std::size_t at = name.rfind(".tmp.");
    if (at == std::string_view::npos || at == 0) return false;
    std::string_view rest = name.substr(at + 5);
    // Exactly three groups of digits must follow: the first two end at a dot, the third runs to
    // the end. a.tmp.12.0.7 passes; a.tmp.12.0 fails for want of a second dot, and a.tmp.12.0.7x
    // fails on the letter.
    for (int group = 0; group < 3; ++group) {
        const std::size_t stop = group < 2 ? rest.find('.') : rest.size();
        if (stop == 0 || stop == std::string_view::npos) return false;
        for (char c : rest.substr(0, stop))
            if (c < '0' || c > '9') return false;
        rest = group < 2 ? rest.substr(stop + 1) : std::string_view();
    }
    return true;
}

// ---- DataFolder ----

fs::path DataFolder::DefaultRoot() {
    // XDG: a relative $XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "trapline";
    }
    // $HOME wins over the user's password entry; with neither, the folder is placed under the
    // current directory.
    fs::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return home / ".local" / "share" / "trapline";
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWriteOnCallerThread = true;
#else
constexpr bool kWriteOnCallerThread = false;
#endif

DataFolder::DataFolder() : writer_(std::make_unique<DataWriter>(kWriteOnCallerThread)) {}

// The flush comes before the unlock, so another copy can own the folder only once this one's
// writes have landed.
DataFolder::~DataFolder() {
    Flush();
    Unlock();
}

#ifndef __EMSCRIPTEN__
namespace {

// The folders this process holds the lock of, with how many of its hosts use each: hosts of one
// process (tests, tools) share a folder freely; only another process is kept out.
struct HeldLock {
    int fd = -1;
    int users = 0;
};
// Guards the table and the user counts in it. The table is needed because flock belongs to one
// opening of the file: a second open and flock in the same process would be refused as if another
// process held it.
std::mutex g_locksMutex;
std::map<std::string, HeldLock>& HeldLocks() {
    static std::map<std::string, HeldLock> held;
    return held;
}

}  // namespace
#endif  // the browser keeps its one tab to a folder with Web Locks instead

// Takes ownership for root_ and expects no lock to be held through lockKey_. Afterwards a
// non-empty lockKey_ means this object counts as one user in the table, which Unlock relies on;
// ownership is denied only when another process is known to hold the lock.
void DataFolder::Lock() {
    owned_ = true;
    std::error_code ec;
    // The resolved path is the key, so two spellings of one folder, or a symlink to it, meet in
    // the same table entry.
    const fs::path canonical = fs::weakly_canonical(root_, ec);
    lockKey_ = (ec ? root_ : canonical).lexically_normal().string();
#ifndef __EMSCRIPTEN__
    std::lock_guard<std::mutex> guard(g_locksMutex);
    auto& held = HeldLocks();
    if (auto it = held.find(lockKey_); it != held.end()) {
        ++it->second.users;
        return;
    }
    const fs::path file = root_ / kLockName;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock after this process ends. O_NOFOLLOW makes the open fail if a symlink stands in the lock
    // file's place.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        // No lock file can be made (a read-only folder, say): nothing to share it with either.
        lockKey_.clear();
        return;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Saved before close, which may change errno.
        const int err = errno;
        ::close(fd);
        lockKey_.clear();
        // Only EWOULDBLOCK shows that someone else holds the lock. Any other error, such as a file
        // system without flock, leaves the folder owned but unlocked.
        if (err == EWOULDBLOCK) owned_ = false;
        return;
    }
    held[lockKey_] = HeldLock{fd, 1};
#endif
}

void DataFolder::Unlock() {
#ifndef __EMSCRIPTEN__
    // An empty key means no lock is counted for this object, so a repeated call does nothing.
    if (lockKey_.empty()) return;
    std::lock_guard<std::mutex> guard(g_locksMutex);
    auto& held = HeldLocks();
    // The count drops only when the entry is found. With two users the first Unlock leaves one and
    // the lock stays; the second reaches zero and closes the descriptor. The lock file itself
    // remains in the folder.
    if (auto it = held.find(lockKey_); it != held.end() && --it->second.users <= 0) {
        ::close(it->second.fd);  // releases the lock
        held.erase(it);
    }
#endif
    lockKey_.clear();
}

bool DataFolder::TryTakeOver() {
    if (!usable_) return false;
    // Returning here keeps an owner from being counted twice in the lock table. When the folder is
    // not owned, lockKey_ is already empty, so Lock can run without an Unlock before it.
    if (owned_) return true;
    Lock();
    return owned_;
}

bool DataFolder::SetRoot(const fs::path& root) {
    // Waiting writes belong to the old folder and must land while its lock is still held.
    Flush();
    if (root.empty()) return false;
    std::error_code ec;
    fs::create_directories(root, ec);
    // This test decides, not the error of create_directories. It comes before the unlock, so a
    // failed call keeps the old root and its lock.
    if (!fs::is_directory(root, ec)) return false;
    Unlock();
    root_ = root;
    usable_ = true;
    // Stored without a trailing slash and normalised, the form Refusal compares with: "/data/t/"
    // would stay different from the parent path "/data/t". Entries are never taken out, which
    // keeps files of earlier folders writable.
    made_.push_back(fs::path(RootText()).lexically_normal());
    Lock();
    // Another copy's temporary files are its own business.
    if (owned_) RemoveStaleTemporaries();
    return true;
}

// A temporary file of a process that is still running (another copy of the game on the same
// folder) may be about to be renamed: only those whose process is gone are removed.
void DataFolder::RemoveStaleTemporaries() const {
    std::error_code ec;
    fs::directory_iterator it(root_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTemporaryName(name)) continue;
        const std::size_t at = name.rfind(".tmp.") + 5;
        // strtol stops at the dot after the process number, so the rest of the name does not
        // matter.
        const long pid = std::strtol(name.c_str() + at, nullptr, 10);
        // Signal 0 sends nothing and only tells whether the process exists; EPERM means it does
        // but belongs to another user. The test for a positive number matters because kill with 0
        // addresses the caller's whole process group.
        if (pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        std::error_code removeEc;
        fs::remove(it->path(), removeEc);
    }
}

std::string DataFolder::Refusal(const fs::path& file) const {
    if (!usable_) return "there is no usable data folder; nothing is saved";
    if (!owned_) return "the game is already running on the data folder " + root_.string() + "; nothing is saved";
    fs::path parent = file.lexically_normal().parent_path();
    if (parent.empty()) parent = ".";
    if (std::find(made_.begin(), made_.end(), parent) == made_.end())
        return file.string() + " is not a file of the data folder " + root_.string();
    // These names pass the folder check, since /data/t/ and /data/t/x/.. both normalise to
    // /data/t/, whose parent is /data/t.
    if (!file.has_filename() || file.filename() == "." || file.filename() == "..")
        return "cannot write " + file.string() + ": the name is a folder";
    return {};
}

std::string DataFolder::Write(const fs::path& file, std::string text, DataWriter::Done done) {
    if (std::string refused = Refusal(file); !refused.empty()) return refused;
    writer_->Write(file, std::move(text), std::move(done));
    return {};
}

// Flush waits for the job and Poll then delivers its outcome, so both are needed in this order.
// Poll also runs the callbacks of other finished jobs, so a caller must expect those to run inside
// this call.
std::string DataFolder::WriteNow(const fs::path& file, std::string text) {
    if (std::string refused = Refusal(file); !refused.empty()) return refused;
    // Shared with the callback, so the text lives as long as either side needs it.
    auto outcome = std::make_shared<std::string>();
    writer_->Write(file, std::move(text), [outcome](const std::string& error) { *outcome = error; });
    writer_->Flush();
    writer_->Poll();
    return *outcome;
}

std::string DataFolder::WriteSettled(const fs::path& file, std::string text, DataWriter::Done done) {
    if (std::string refused = Refusal(file); !refused.empty()) return refused;
    writer_->Write(file, std::move(text), std::move(done));
    settling_ = true;
    return {};
}

void DataFolder::Settle() {
    if (!settling_) return;
    // Cleared before Poll, so a callback that calls WriteSettled sets it again and its write is
    // settled next time.
    settling_ = false;
    // Waits for every queued job, not only the settled ones; without a settled write the function
    // returns above and waits for nothing.
    writer_->Flush();
    writer_->Poll();
}

std::optional<std::optional<std::string>> DataFolder::Pending(const fs::path& file) const {
    return writer_->Pending(file);
}

std::optional<std::optional<std::string>> DataFolder::PendingAt(const std::string& file) const {
    return writer_->PendingAt(file);
}

std::uint64_t DataFolder::PendingJobAt(const std::string& file, std::uint64_t known,
                                       std::optional<std::string>& text) const {
    return writer_->PendingJobAt(file, known, text);
}

std::string DataFolder::RemoveNow(const fs::path& file) {
    if (std::string refused = Refusal(file); !refused.empty()) return refused;
    auto outcome = std::make_shared<std::string>();
    // Queued like any other job, so it takes effect after the writes already waiting for this
    // file.
    writer_->Remove(file, [outcome](const std::string& error) { *outcome = error; });
    writer_->Flush();
    writer_->Poll();
    return *outcome;
}

std::string DataFolder::Remove(const fs::path& file, DataWriter::Done done) {
    if (std::string refused = Refusal(file); !refused.empty()) return refused;
    writer_->Remove(file, std::move(done));
    return {};
}

std::optional<std::string> DataFolder::Read(const fs::path& file, std::size_t maxBytes, bool& tooLong) const {
    tooLong = false;
    if (!usable_) return std::nullopt;  // no folder: nothing of ours is anywhere
    // Asked before the disk, which may still hold the old content. The size limit applies to
    // pending text too, and a pending removal returns nothing, just like a missing file.
    if (auto pending = writer_->Pending(file)) {
        if (*pending && (*pending)->size() > maxBytes) {
            tooLong = true;
            return std::nullopt;
        }
        return *pending;
    }
    std::error_code ec;
    if (fs::is_directory(file, ec)) return std::nullopt;
    return ReadWholeFile(file, maxBytes, tooLong);
}

bool DataFolder::Exists(const fs::path& file) const {
    if (!usable_) return false;
    // A waiting write counts as existing before the file is on disk, and a waiting removal as gone
    // while it still is.
    if (auto pending = writer_->Pending(file)) return pending->has_value();
    std::error_code ec;
    return fs::exists(file, ec) && !fs::is_directory(file, ec);
}

void DataFolder::Flush() { writer_->Flush(); }
void DataFolder::Poll() { writer_->Poll(); }

// Strips every trailing slash but keeps a lone one, so "/data/t//" becomes "/data/t" and "/"
// stays.
std::string DataFolder::RootText() const {
    std::string text = root_.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<std::string> DataFolder::List() const {
    std::vector<std::string> names;
    if (root_.empty() || !usable_) return names;
    // The listing comes from the disk alone, so queued writes and removals have to land first.
    writer_->Flush();
    std::error_code ec;
    fs::directory_iterator it(root_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which controls the loop: an entry whose type cannot be read is
        // skipped and does not end the listing.
        std::error_code typeEc;
        std::string name = it->path().filename().string();
        if (it->is_regular_file(typeEc) && !IsTemporaryName(name) && name != kLockName) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Resources ----

fs::path Resources::FindDefaultRoot(const fs::path& exeDir) {
    std::error_code ec;
    fs::path beside = exeDir / "content";
    // An empty exeDir would make this path relative to the current directory, so it is not tried.
    if (!exeDir.empty() && fs::is_directory(beside, ec)) return beside;
    return fs::path(TRAPLINE_CONTENT_DIR);
}

namespace {

// True for names that stay inside the resource folder: relative, no ".." segment, no NUL.
bool SafeName(std::string_view name) {
    if (name.empty()) return false;
    // The system calls stop at a NUL, so the file opened would differ from the name checked here.
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (fs::path(name).has_root_path()) return false;  // also "C:..." where paths have drives
    std::size_t start = 0;
    // Looks at whole segments between either kind of slash: "a/../b" is refused, while "a..b"
    // passes. A trailing slash gives one last empty segment, and then start passes the end and the
    // loop stops.
    while (start <= name.size()) {
        std::size_t stop = name.find_first_of("/\\", start);
        if (stop == std::string_view::npos) stop = name.size();
        if (name.substr(start, stop - start) == "..") return false;
        start = stop + 1;
    }
    return true;
}

}  // namespace

std::optional<fs::path> Resources::Resolve(std::string_view name) const {
    if (root_.empty() || !SafeName(name)) return std::nullopt;
    const std::string base(name);
    // The first match wins, so NAME.json hides NAME.txt. Extensions are appended, not replaced:
    // "a.b" tries a.b.json, a.b.txt and then a.b.
    for (const char* ext : {".json", ".txt", ""}) {
        fs::path candidate = root_ / (base + ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Nothing is returned both when the name resolves to no file and when the file cannot be read; no
// size limit applies.
std::optional<std::string> Resources::LoadText(std::string_view name) const {
    auto file = Resolve(name);
    if (!file) return std::nullopt;
    return ReadWholeFile(*file);
}

}  // namespace engine
