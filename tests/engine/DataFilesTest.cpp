// Files: atomic writes, whole-file reads, the data folder and the resource folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "engine/data/Files.h"

namespace {

namespace fs = std::filesystem;
using datatest::FileSizeLimit;
using datatest::ReadText;
using datatest::TempFolder;
using datatest::WriteText;
using engine::DataFolder;
using engine::ReadWholeFile;
using engine::Resources;
using engine::WriteFileAtomic;

// The names in a folder, all kinds, sorted: shows leftover temporary files.
std::vector<std::string> Everything(const fs::path& folder) {
    // directory_iterator gives entries in no fixed order, so the names are sorted before a test
    // compares them with a literal list. Subfolders are listed by name but not entered.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets or unsets an environment variable for the life of the object.
class EnvVar {
public:
    // Saves the present value, then changes the variable for the whole process. A null value
    // unsets it, while "" sets it to empty; the DataFolder tests need both cases.
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string first, because the pointer from getenv may no
        // longer be valid once setenv or unsetenv has run.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back exactly what was there: a variable that was unset is unset again, not left as an
    // empty string. Nested objects for the same name undo each other correctly because scopes end
    // in reverse order.
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, perhaps after a later object had set it.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Holds nothing when the variable was not set at all, which differs from holding an empty
    // string.
    std::optional<std::string> old_;
};

// ---- WriteFileAtomic / ReadWholeFile ----

TEST(DataWriteFileAtomic, CreatesAndReplaces) {
    TempFolder dir;
    const fs::path file = dir / "save.json";
    EXPECT_EQ(WriteFileAtomic(file, "first"), "");
    EXPECT_EQ(ReadText(file), "first");
    // The lengths go 5, 29, 1 and 0 bytes. Going from 29 to 1 shows that no tail of the longer
    // text survives a shorter write.
    EXPECT_EQ(WriteFileAtomic(file, "second, longer than the first"), "");
    EXPECT_EQ(ReadText(file), "second, longer than the first");
    EXPECT_EQ(WriteFileAtomic(file, "2"), "");
    EXPECT_EQ(ReadText(file), "2");
    EXPECT_EQ(WriteFileAtomic(file, ""), "");
    EXPECT_EQ(ReadText(file), "");
    // After four writes only the target may remain; a temporary file left by one of them would
    // show up here as a second name.
    EXPECT_EQ(Everything(dir.Path()), std::vector<std::string>{"save.json"});
}

TEST(DataWriteFileAtomic, KeepsEveryByte) {
    TempFolder dir;
    const fs::path file = dir / "bytes.bin";
    std::string bytes;
    // All 256 byte values, with NUL, CR and LF among them, would expose C-string handling or
    // newline translation on the way out or in.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "中文\r\n";
    // That is 3,145,745 bytes. The odd 17 at the end leaves a short last piece for a loop that
    // works in round blocks.
    std::string big(3 * 1024 * 1024 + 17, 'x');  // more than one write() may take at once
    ASSERT_EQ(WriteFileAtomic(file, bytes), "");
    EXPECT_EQ(ReadWholeFile(file), bytes);
    ASSERT_EQ(WriteFileAtomic(file, big), "");
    EXPECT_EQ(ReadWholeFile(file), big);
}

TEST(DataWriteFileAtomic, MissingFolderFailsWithAReason) {
    TempFolder dir;
    // None of the three parent folders exists. The write has to fail rather than create them,
    // which the check on "no" confirms below.
    const fs::path file = dir / "no" / "such" / "folder" / "save.json";
    const std::string error = WriteFileAtomic(file, "text");
    EXPECT_NE(error, "");
    // The message must carry both the file name and the system's own reason, so that a log line
    // made from it can be understood alone.
    EXPECT_NE(error.find("save.json"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "no"));
    EXPECT_TRUE(Everything(dir.Path()).empty());
}

TEST(DataWriteFileAtomic, TargetThatIsAFolderFailsAndIsUntouched) {
    TempFolder dir;
    const fs::path target = dir / "save.json";
    fs::create_directory(target);
    // A file inside the target makes it visible if the write were to empty or replace the folder
    // instead of failing.
    WriteText(target / "inside.txt", "keep me");
    const std::string error = WriteFileAtomic(target, "text");
    EXPECT_NE(error, "");
    EXPECT_NE(error.find("save.json"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(ReadText(target / "inside.txt"), "keep me");
    EXPECT_EQ(Everything(dir.Path()), std::vector<std::string>{"save.json"});  // no temp left over
}

// A write that fails part way (here: the file size limit, which stops root as well) leaves the
// old file exactly as it was and no temporary file behind.
TEST(DataWriteFileAtomic, FailedWriteLeavesTheOldFile) {
    TempFolder dir;
    const fs::path file = dir / "save.json";
    ASSERT_EQ(WriteFileAtomic(file, "old content"), "");
    // Declared outside the block so that it can be checked after the limit has ended with its
    // scope.
    std::string error;
    {
        // 64 bytes lets the write begin but not finish its 4096. The old content is only 11 bytes,
        // so it was saved before the limit and could not be confused with a cut-off new text.
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Ok());
        error = WriteFileAtomic(file, std::string(4096, 'n'));
    }
    EXPECT_NE(error, "");
    EXPECT_NE(error.find("save.json"), std::string::npos) << error;
    EXPECT_EQ(ReadText(file), "old content");
    EXPECT_EQ(Everything(dir.Path()), std::vector<std::string>{"save.json"});
    EXPECT_EQ(WriteFileAtomic(file, std::string(4096, 'n')), "");  // works again once there is room
    EXPECT_EQ(ReadText(file), std::string(4096, 'n'));
}

TEST(DataWriteFileAtomic, EmptyPathFails) {
    EXPECT_NE(WriteFileAtomic("", "x"), "");
}

// Readers that ask every frame keep a waiting write's number: a new number for every write or
// removal (never one another writer gave), its text only when asked with another number, and
// nothing once the job is done.
TEST(DataWriterJobs, EveryWaitingJobHasANumberOfItsOwn) {
    datatest::TempFolder dir;
    const std::string file = (dir.Path() / "a.json").string();
    engine::DataWriter writer, other;
    std::optional<std::string> text;
    // Zero means that no job waits for this path, so it can never be a job's number.
    EXPECT_EQ(writer.PendingJobAt(file, 0, text), 0u);
    EXPECT_NE(writer.changes(), other.changes());
    // Holding both writers keeps their jobs waiting while the test looks at them. Without this a
    // job could finish between Write and PendingJobAt, and the number would come back as 0.
    writer.HoldForTests(true);
    other.HoldForTests(true);
    const std::uint64_t idle = writer.changes();
    writer.Write(file, "one");
    EXPECT_NE(writer.changes(), idle) << "a submitted job is a change";
    const std::uint64_t first = writer.PendingJobAt(file, 0, text);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(text, std::optional<std::string>("one"));
    // A marker value: if the call below wrote to the text in spite of the known number, the marker
    // would be gone.
    text = "untouched";
    EXPECT_EQ(writer.PendingJobAt(file, first, text), first);
    EXPECT_EQ(text, std::optional<std::string>("untouched")) << "the text again for a known job";
    EXPECT_EQ(writer.PendingJobAt((dir.Path() / "b.json").string(), 0, text), 0u);

    const std::string otherFile = (dir.Path() / "c.json").string();
    // The second writer gets its own job so that its number can be compared with those of the
    // first; a counter kept per writer would give equal numbers here.
    other.Write(otherFile, "one");
    const std::uint64_t others = other.PendingJobAt(otherFile, 0, text);
    writer.Write(file, "one");  // the same text again is another write
    const std::uint64_t second = writer.PendingJobAt(file, first, text);
    // The removal takes the place of the waiting write as the state of this path, so asking with
    // the write's number yields a new number and an empty optional.
    writer.Remove(file);
    const std::uint64_t removal = writer.PendingJobAt(file, second, text);
    EXPECT_EQ(text, std::nullopt) << "a removal leaves nothing";
    // A set drops duplicates, so a size of 4 proves that the two writes, the removal and the other
    // writer's job all have different numbers.
    const std::set<std::uint64_t> numbers{first, others, second, removal};
    EXPECT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers.count(0), 0u);

    const std::uint64_t waiting = writer.changes();
    // The holds are lifted before Flush, so that the waiting jobs are free to run.
    writer.HoldForTests(false);
    other.HoldForTests(false);
    writer.Flush();
    EXPECT_NE(writer.changes(), waiting) << "a job done is a change";
    other.Flush();
    // Even with the last known number the answer is 0 once nothing waits, which tells a reader to
    // go back to the disk.
    EXPECT_EQ(writer.PendingJobAt(file, removal, text), 0u);
    // The jobs for this path were write, write, remove; run in that order they leave no file.
    EXPECT_FALSE(fs::exists(file));
}

TEST(DataReadWholeFile, MissingOrFolderIsNothing) {
    TempFolder dir;
    EXPECT_FALSE(ReadWholeFile(dir / "missing.txt").has_value());
    EXPECT_FALSE(ReadWholeFile(dir.Path()).has_value());
    WriteText(dir / "empty.txt", "");
    // An empty file gives an empty string, not nullopt, so callers can tell it from a missing one.
    EXPECT_EQ(ReadWholeFile(dir / "empty.txt"), std::string());
}

// ---- DataFolder ----

TEST(DataFolder, DefaultRootFollowsXdgDataHome) {
    EnvVar xdg("XDG_DATA_HOME", "/srv/data");
    // HOME is set as well, to a different place, so the result shows which of the two variables
    // wins.
    EnvVar home("HOME", "/home/player");
    EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/srv/data/trapline"));
}

TEST(DataFolder, DefaultRootFallsBackToHome) {
    EnvVar home("HOME", "/home/player");
    {
        EnvVar xdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/home/player/.local/share/trapline"));
    }
    {
        // Set but empty counts the same as unset; otherwise the root would become the relative
        // path "trapline".
        EnvVar xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/home/player/.local/share/trapline"));
    }
    {
        EnvVar xdg("XDG_DATA_HOME", "relative/path");  // invalid by the XDG rules: ignored
        EXPECT_EQ(DataFolder::DefaultRoot(), fs::path("/home/player/.local/share/trapline"));
    }
}

TEST(DataFolder, SetRootCreatesTheFolders) {
    TempFolder dir;
    DataFolder data;
    // Neither "a" nor "b" exists yet, so SetRoot has to make the whole chain.
    const fs::path root = dir / "a" / "b" / "trapline";
    ASSERT_TRUE(data.SetRoot(root));
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(data.Root(), root);
    EXPECT_TRUE(data.SetRoot(root));  // already there
    // Whatever SetRoot itself puts into the folder must stay out of the list.
    EXPECT_TRUE(data.List().empty());
}

TEST(DataFolder, SetRootFailsWhereAFileIsInTheWay) {
    TempFolder dir;
    WriteText(dir / "file", "x");
    DataFolder data;
    // A good root comes first, so that the checks below can show a failed SetRoot keeping the
    // earlier one.
    ASSERT_TRUE(data.SetRoot(dir / "good"));
    EXPECT_FALSE(data.SetRoot(dir / "file"));
    // Here the file is in the way as a parent, where above it was the root itself.
    EXPECT_FALSE(data.SetRoot(dir / "file" / "below"));
    EXPECT_EQ(data.Root(), dir / "good");  // unchanged after a failure
    EXPECT_FALSE(data.SetRoot(""));
}

TEST(DataFolder, RootTextHasNoTrailingSeparator) {
    TempFolder dir;
    DataFolder data;
    // Appending an empty path adds a separator at the end, giving ".../root/", which RootText must
    // strip.
    ASSERT_TRUE(data.SetRoot(dir.Path() / "root" / ""));
    EXPECT_EQ(data.RootText(), (dir.Path() / "root").generic_string());
    EXPECT_NE(data.RootText().back(), '/');
    // The file system root is the exception: removing its only slash would leave an empty text.
    ASSERT_TRUE(data.SetRoot("/"));
    EXPECT_EQ(data.RootText(), "/");
}

TEST(DataFolder, ListsRegularFilesSorted) {
    TempFolder dir;
    DataFolder data;
    ASSERT_TRUE(data.SetRoot(dir / "root"));
    // The expected order is by bytes, not by language: 'A' (0x41) comes before 'a' (0x61), and the
    // UTF-8 name, starting with 0xE4, comes last.
    for (const char* name : {"b.json", "A.json", "a.json", "checkpoint 2.json", "中.json"}) {
        WriteText(dir / "root" / name, "{}");
    }
    fs::create_directory(dir / "root" / "folder");
    EXPECT_EQ(data.List(),
              (std::vector<std::string>{"A.json", "a.json", "b.json", "checkpoint 2.json", "中.json"}));
}

TEST(DataFolder, ListOfMissingFolderIsEmpty) {
    TempFolder dir;
    DataFolder data;
    // No root has been set at this point; List must cope with that too.
    EXPECT_TRUE(data.List().empty());
    ASSERT_TRUE(data.SetRoot(dir / "root"));
    fs::remove_all(dir / "root");  // with the lock file that marks it as this copy's
    EXPECT_TRUE(data.List().empty());
}

// ---- Resources ----

TEST(DataResources, FindDefaultRootPrefersContentBesideTheExecutable) {
    TempFolder dir;
    EXPECT_EQ(Resources::FindDefaultRoot(dir.Path()), fs::path(TRAPLINE_CONTENT_DIR));
    // A regular file named "content" must not be taken for the content folder, so the compiled-in
    // path still wins.
    WriteText(dir / "content", "a file, not a folder");
    EXPECT_EQ(Resources::FindDefaultRoot(dir.Path()), fs::path(TRAPLINE_CONTENT_DIR));
    fs::remove(dir / "content");
    fs::create_directory(dir / "content");
    EXPECT_EQ(Resources::FindDefaultRoot(dir.Path()), dir / "content");
}

// Builds a small content folder afresh for each test, with names that compete with one another and
// one file just outside the root.
class DataResourcesResolve : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "content" / "UI");
        WriteText(dir_ / "content" / "UI" / "PlayingOne.json", "json");
        WriteText(dir_ / "content" / "UI" / "PlayingOne.txt", "txt");
        WriteText(dir_ / "content" / "Student.txt", "student");
        // Stands beside Student.txt with different text, so a test can tell which of the two was
        // picked.
        WriteText(dir_ / "content" / "Student", "bare student");
        WriteText(dir_ / "content" / "font.ttf", "font");
        WriteText(dir_ / "content" / "a..b.json", "dots");
        fs::create_directory(dir_ / "content" / "Levels");
        // Lies next to the content folder, where "../secret" with .json added would reach it.
        WriteText(dir_ / "secret.json", "outside");
        res_.SetRoot(dir_ / "content");
    }
    TempFolder dir_;
    Resources res_;
};

TEST_F(DataResourcesResolve, TriesJsonThenTxtThenTheName) {
    // Both the .json and the .txt exist here, so this fixes their order.
    EXPECT_EQ(res_.Resolve("UI/PlayingOne"), dir_ / "content" / "UI" / "PlayingOne.json");
    EXPECT_EQ(res_.Resolve("Student"), dir_ / "content" / "Student.txt");
    // Neither font.ttf.json nor font.ttf.txt exists, so the search ends at the bare name.
    EXPECT_EQ(res_.Resolve("font.ttf"), dir_ / "content" / "font.ttf");
    EXPECT_EQ(res_.Resolve("UI/PlayingOne.txt"), dir_ / "content" / "UI" / "PlayingOne.txt");
    EXPECT_EQ(res_.Resolve("a..b"), dir_ / "content" / "a..b.json");  // ".." inside a name is fine
    // Paths are compared element by element, so the "." in the expected value shows that the name
    // is joined as given and not normalised.
    EXPECT_EQ(res_.Resolve("./Student"), dir_ / "content" / "./Student.txt");
}

TEST_F(DataResourcesResolve, MissingOrFolderIsNothing) {
    EXPECT_FALSE(res_.Resolve("Nothing").has_value());
    // The bare-name step would find this folder; only regular files may count.
    EXPECT_FALSE(res_.Resolve("UI").has_value());
    EXPECT_FALSE(res_.Resolve("Levels").has_value());
    EXPECT_FALSE(res_.Resolve("").has_value());
}

TEST_F(DataResourcesResolve, NamesLeavingTheFolderAreRejected) {
    // Makes sure the file outside is really there, so that a refusal below is not just a missing
    // file.
    ASSERT_TRUE(fs::exists(dir_ / "secret.json"));
    // A leading slash matters because joining a folder with an absolute path in std::filesystem
    // drops the folder altogether. Backslashes are ordinary characters in Linux names, but those
    // forms must find nothing either.
    for (const char* name : {"../secret", "..", "../x", "UI/../../secret", "UI/..", "..\\secret",
                             "UI\\..\\..\\secret", "/etc/passwd", "/etc/hostname", "\\secret"}) {
        EXPECT_FALSE(res_.Resolve(name).has_value()) << "for " << name;
        EXPECT_FALSE(res_.LoadText(name).has_value()) << "for " << name;
    }
    // An absolute path to an existing file: a plain join with the root would yield this very file.
    const fs::path absolute = dir_ / "secret.json";
    EXPECT_FALSE(res_.Resolve(absolute.string()).has_value());
}

TEST_F(DataResourcesResolve, NamesWithNulAreRejected) {
    using namespace std::string_view_literals;
    // The sv suffix keeps all 12 characters; a plain literal would end at the NUL. A system call
    // would also stop there and open "Student", which exists.
    EXPECT_FALSE(res_.Resolve("Student\0.png"sv).has_value());
    // One character long, so this is not the empty-name case.
    EXPECT_FALSE(res_.Resolve("\0"sv).has_value());
}

TEST_F(DataResourcesResolve, LoadText) {
    // Each file's text differs, so the result also shows which candidate was loaded: "student"
    // comes from Student.txt, not from the bare file.
    EXPECT_EQ(res_.LoadText("UI/PlayingOne"), "json");
    EXPECT_EQ(res_.LoadText("Student"), "student");
    EXPECT_FALSE(res_.LoadText("Nothing").has_value());
}

TEST(DataResources, NoRootResolvesNothing) {
    Resources res;
    EXPECT_FALSE(res.Resolve("Student").has_value());
}

}  // namespace
