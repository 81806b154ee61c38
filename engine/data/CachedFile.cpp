#include "engine/data/CachedFile.h"

#include <sys/stat.h>

#include <ctime>

#include "engine/data/Files.h"

namespace engine {

namespace {

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

CachedFile::State CachedFile::Refresh(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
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
    if (state_ == State::Missing || racy_ || stamp != stamp_ || path != path_) Load(path, stamp);
    return state_;
}

void CachedFile::Load(const std::string& path, const Stamp& stamp) {
    const int64_t readAt = NowNs();
    ++reads_;
    std::optional<std::string> text = ReadWholeFile(path);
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
}

}  // namespace engine
