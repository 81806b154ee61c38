#include "engine/data/CachedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "engine/data/Files.h"

namespace engine {

namespace {

// The wall clock as of its last tick: cheaper to read than the exact time, and never ahead of
// it, so a file only counts as fresh a tick longer than it would with the exact time.
int64_t NowNs() {
    timespec ts{};
#ifdef CLOCK_REALTIME_COARSE
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
#else
    clock_gettime(CLOCK_REALTIME, &ts);
#endif
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

CachedFile::CachedFile(CachedFile&& o) noexcept
    : path_(std::move(o.path_)),
      stamp_(o.stamp_),
      racy_(o.racy_),
      state_(o.state_),
      text_(std::move(o.text_)),
      scratch_(std::move(o.scratch_)),
      fd_(std::exchange(o.fd_, -1)),
      version_(o.version_),
      reads_(o.reads_) {}

CachedFile& CachedFile::operator=(CachedFile&& o) noexcept {
    if (this != &o) {
        Close();
        path_ = std::move(o.path_);
        stamp_ = o.stamp_;
        racy_ = o.racy_;
        state_ = o.state_;
        text_ = std::move(o.text_);
        scratch_ = std::move(o.scratch_);
        fd_ = std::exchange(o.fd_, -1);
        version_ = o.version_;
        reads_ = o.reads_;
    }
    return *this;
}

CachedFile::~CachedFile() { Close(); }

void CachedFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

CachedFile::State CachedFile::Refresh(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        Close();
        if (state_ != State::Missing) {
            state_ = State::Missing;
            text_.clear();
            ++version_;
        }
        path_ = path;
        stamp_ = Stamp{};
        racy_ = true;
        return state_;
    }
    const Stamp stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size),
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    if (state_ == State::Missing || racy_ || stamp != stamp_ || path != path_) {
        // The same file, still fresh: read it again through the copy kept open.
        const bool same = state_ == State::Read && racy_ && stamp == stamp_ && path == path_;
        if (!same || !ReadAgain(stamp)) Load(path, stamp);
    }
    return state_;
}

bool CachedFile::ReadAgain(const Stamp& stamp) {
    if (fd_ < 0 || stamp.size < 0) return false;
    const int64_t readAt = NowNs();
    // One byte more than the stamp's size shows a file that grew after the stat().
    const auto want = static_cast<size_t>(stamp.size) + 1;
    scratch_.resize(want);
    // A regular file's read comes back short only at its end, so one call usually does.
    size_t got = 0;
    do {
        const ssize_t n = ::pread(fd_, scratch_.data() + got, want - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            Close();
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    } while (got < static_cast<size_t>(stamp.size));
    if (got != static_cast<size_t>(stamp.size)) {
        Close();
        return false;
    }
    ++reads_;
    if (text_.size() != got || text_.compare(0, got, scratch_.data(), got) != 0) {
        text_.assign(scratch_.data(), got);
        ++version_;
    }
    stamp_ = stamp;
    racy_ = readAt - stamp.mtimeNs < kRacyWindowNs;
    if (!racy_) Close();
    return true;
}

void CachedFile::KeepOpen(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    // Only the very file that was read: not one put there since, nor one changed since.
    struct stat st {};
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      static_cast<uint64_t>(st.st_dev) == stamp_.dev &&
                      static_cast<uint64_t>(st.st_ino) == stamp_.ino &&
                      static_cast<int64_t>(st.st_size) == stamp_.size &&
                      static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec ==
                          stamp_.mtimeNs;
    if (same)
        fd_ = fd;
    else
        ::close(fd);
}

void CachedFile::Load(const std::string& path, const Stamp& stamp) {
    Close();
    const int64_t readAt = NowNs();
    ++reads_;
    // Never more than the longest file a reader takes: a huge stray file is not read at all.
    bool tooLong = false;
    std::optional<std::string> text = ReadWholeFile(path, kMaxBytes, tooLong);
    const State state = text ? State::Read : State::Unreadable;
    if (!text) text.emplace();
    if (state != state_ || *text != text_ || path != path_) {
        state_ = state;
        text_ = std::move(*text);
        ++version_;
    }
    path_ = path;
    stamp_ = stamp;
    racy_ = state != State::Read || readAt - stamp.mtimeNs < kRacyWindowNs;
    if (racy_ && state_ == State::Read) KeepOpen(path);
}

}  // namespace engine
