// Files: the persistent data folder (where progress and checkpoints live) and the read-only
// resource folder (content/).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes text to path atomically: a temporary file beside it, flushed, then renamed over the
// old file. On failure the old file is untouched; returns the error text, or empty on success.
std::string WriteFileAtomic(const std::filesystem::path& path, std::string_view text);
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

class DataFolder {
public:
    // $XDG_DATA_HOME/trapline, or ~/.local/share/trapline.
    static std::filesystem::path DefaultRoot();
    // Creates the folder if missing. Returns false when it cannot be created.
    bool SetRoot(const std::filesystem::path& root);
    const std::filesystem::path& Root() const { return root_; }
    // The root as text with forward slashes and no trailing separator.
    std::string RootText() const;
    // File names (not paths) of the regular files in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::filesystem::path root_;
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
