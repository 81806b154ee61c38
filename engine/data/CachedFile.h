// CachedFile: the text of one file kept between reads. Each Refresh looks at the file's size,
// modification time and identity (device and inode) and reads the text again only when one of
// them changed, so a caller that asks often pays one stat() while the file stays as it is, and
// still sees every write: a replacement by rename (a new inode), a rewrite that changes the size
// or the time stamp. A file whose time stamp lies within kRacyWindow of the moment it was read
// may still be rewritten within the same tick of the file system's clock, so it is read again on
// every Refresh until it is older than that; the version only moves when the text really changed.
// While a file is that fresh it is kept open, so the read again is one pread() of the same file
// (the stat() still shows a replacement by rename, which is then read from its path).
//
// What a caller derives from the text (a parsed record, a list) it keeps together with version():
// while version() is unchanged the derived value is still good.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class CachedFile {
public:
    // A file longer than this (or anything but a regular file) is Unreadable.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    CachedFile() = default;
    CachedFile(const CachedFile&) = delete;
    CachedFile& operator=(const CachedFile&) = delete;
    CachedFile(CachedFile&& o) noexcept;
    CachedFile& operator=(CachedFile&& o) noexcept;
    ~CachedFile();

    enum class State {
        Missing,     // no file, or a folder, at the path
        Unreadable,  // there but it could not be read
        Read,        // text() holds the file's whole text
    };

    // How long (nanoseconds) after a file's modification time its time stamp is not trusted.
    static constexpr int64_t kRacyWindowNs = 2'000'000'000;

    // Brings the copy up to date with the file at `path` and returns its state. A different path
    // than last time counts as a change. Main thread only, like every file access of the game.
    State Refresh(const std::string& path);

    State state() const { return state_; }
    // The text read; empty unless state() is Read.
    const std::string& text() const { return text_; }
    // Starts at 0 and grows by one each time the state or the text changed.
    uint64_t version() const { return version_; }
    // How many times the file was actually read (for tests and benchmarks).
    uint64_t reads() const { return reads_; }

private:
    struct Stamp {
        uint64_t dev = 0, ino = 0;
        int64_t size = -1;
        int64_t mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    void Load(const std::string& path, const Stamp& stamp);
    // Reads the kept-open file again; false when that cannot answer (then Load does).
    bool ReadAgain(const Stamp& stamp);
    void KeepOpen(const std::string& path);
    void Close();

    std::string path_;
    Stamp stamp_;
    bool racy_ = true;
    State state_ = State::Missing;
    std::string text_;
    std::string scratch_;  // the read again, kept so a warm read allocates nothing
    int fd_ = -1;          // open while racy_ and Read, on the file of stamp_
    uint64_t version_ = 0;
    uint64_t reads_ = 0;
};

}  // namespace engine
