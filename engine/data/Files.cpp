#include "engine/data/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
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
    int Close() {
        const int r = ::close(fd);
        fd = -1;
        return r;
    }
};

// Creates a new, unique temporary file beside `path` (O_EXCL, so an existing file is never
// reused). Mode 0666 filtered by the umask, like any ordinary new file.
int CreateTemp(const fs::path& path, fs::path& temp, int& err) {
    static std::atomic<unsigned> counter{0};
    const auto stamp =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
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

    auto fail = [&](const std::string& what) {
        if (fd.fd >= 0) fd.Close();
        ::unlink(temp.c_str());
        return "cannot write " + where + ": " + what + ": " + ErrnoText(err);
    };
    if (!WriteAll(fd.fd, text, err)) return fail("write failed");
    if (!SyncFd(fd.fd, err)) return fail("flush to disk failed");
    if (fd.Close() != 0) {
        err = errno;
        return fail("close failed");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        return fail("rename over the old file failed");
    }
    fs::path folder = path.parent_path();
    SyncFolder(folder.empty() ? fs::path(".") : folder);
    return {};
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    Fd fd;
    do {
        fd.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd.fd < 0 && errno == EINTR);
    if (fd.fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;

    std::string out;
    if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// ---- DataFolder ----

fs::path DataFolder::DefaultRoot() {
    // XDG: a relative $XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "trapline";
    }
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

bool DataFolder::SetRoot(const fs::path& root) {
    if (root.empty()) return false;
    std::error_code ec;
    fs::create_directories(root, ec);
    if (!fs::is_directory(root, ec)) return false;
    root_ = root;
    return true;
}

std::string DataFolder::RootText() const {
    std::string text = root_.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<std::string> DataFolder::List() const {
    std::vector<std::string> names;
    if (root_.empty()) return names;
    std::error_code ec;
    fs::directory_iterator it(root_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Resources ----

fs::path Resources::FindDefaultRoot(const fs::path& exeDir) {
    std::error_code ec;
    fs::path beside = exeDir / "content";
    if (!exeDir.empty() && fs::is_directory(beside, ec)) return beside;
    return fs::path(TRAPLINE_CONTENT_DIR);
}

namespace {

// True for names that stay inside the resource folder: relative, no ".." segment, no NUL.
bool SafeName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (fs::path(name).has_root_path()) return false;  // also "C:..." where paths have drives
    std::size_t start = 0;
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
    for (const char* ext : {".json", ".txt", ""}) {
        fs::path candidate = root_ / (base + ext);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    auto file = Resolve(name);
    if (!file) return std::nullopt;
    return ReadWholeFile(*file);
}

}  // namespace engine
