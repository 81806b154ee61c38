// Preferences: the int/string store, its file, and what happens when the file is damaged or
// cannot be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "engine/data/Log.h"
#include "engine/data/Preferences.h"

namespace {

namespace fs = std::filesystem;
using datatest::FileSizeLimit;
using datatest::QuietLog;
using datatest::ReadText;
using datatest::TempFolder;
using datatest::WriteText;
using engine::LogCapture;
using engine::Preferences;

// Runs a Preferences store against real files. Most tests open it on a path in a private folder,
// change keys, flush, then check the flags, the disk, or a second store opened on the same path.
// The second store matters because it can only know what reached the file. The captured log is
// checked alongside: ordinary use must leave it empty, and a damaged file or a failed save must
// add exactly one line.
class DataPreferences : public ::testing::Test {
protected:
    fs::path File() const { return dir_ / "prefs.json"; }
    fs::path Bad() const { return dir_ / "prefs.json.bad"; }

    // Members are destroyed in reverse order: the log capture goes first, then the echo setting is
    // restored, and the folder is removed last, after the stores local to the test body are gone.
    TempFolder dir_;
    QuietLog quiet_;
    LogCapture log_;
};

TEST_F(DataPreferences, MissingFileIsAnEmptyStoreWithoutMessage) {
    Preferences prefs;
    prefs.Open(File());
    // The path is kept even though nothing exists there yet, since later saves go to it.
    EXPECT_EQ(prefs.File(), File());
    EXPECT_TRUE(prefs.All().empty());
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_TRUE(log_.Lines().empty());
    EXPECT_TRUE(prefs.Flush());  // nothing to save: no file is made
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(DataPreferences, GetSetAndKinds) {
    Preferences prefs;
    prefs.Open(File());
    EXPECT_FALSE(prefs.HasKey("Level"));
    EXPECT_EQ(prefs.GetInt("Level"), 0);
    EXPECT_EQ(prefs.GetInt("Level", 5), 5);
    EXPECT_EQ(prefs.GetString("Name"), "");
    EXPECT_EQ(prefs.GetString("Name", "nobody"), "nobody");

    prefs.SetInt("Level", 3);
    prefs.SetString("Name", "玩家");
    EXPECT_TRUE(prefs.HasKey("Level"));
    EXPECT_EQ(prefs.GetInt("Level", 5), 3);
    EXPECT_EQ(prefs.GetString("Name"), "玩家");

    // A key holding the other kind reads as the default.
    EXPECT_EQ(prefs.GetString("Level", "def"), "def");
    EXPECT_EQ(prefs.GetInt("Name", -1), -1);

    // Setting the other kind replaces the value and its kind.
    prefs.SetString("Level", "three");
    EXPECT_EQ(prefs.GetInt("Level", -1), -1);
    EXPECT_EQ(prefs.GetString("Level"), "three");
    prefs.SetInt("Level", 4);
    EXPECT_EQ(prefs.GetInt("Level"), 4);
    // Level has changed kind twice, yet the count is 2, not 3: a key lives under one kind at a
    // time, so setting the other kind must drop the old entry.
    EXPECT_EQ(prefs.All().size(), 2u);
}

TEST_F(DataPreferences, DirtyOnlyOnRealChanges) {
    Preferences prefs;
    prefs.Open(File());
    prefs.SetInt("Level", 0);
    EXPECT_TRUE(prefs.Dirty());  // a new key is a change, even with the default value
    ASSERT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.Dirty());

    // The new value is compared with the stored one, so repeating a value after a save leaves
    // nothing to write.
    prefs.SetInt("Level", 0);
    EXPECT_FALSE(prefs.Dirty());
    prefs.SetString("Name", "a");
    ASSERT_TRUE(prefs.Flush());
    prefs.SetString("Name", "a");
    EXPECT_FALSE(prefs.Dirty());
    prefs.DeleteKey("Missing");
    EXPECT_FALSE(prefs.Dirty());

    prefs.SetInt("Level", 1);
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_TRUE(prefs.Flush());
    prefs.SetString("Level", "1");  // same text, other kind: a change
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_TRUE(prefs.Flush());

    // A flush comes before each change from here on, so the flag starts out false and a true
    // result can only come from the call under test.
    prefs.DeleteKey("Level");
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_TRUE(prefs.Flush());
    // Name is still stored at this point, so DeleteAll has something to remove. The second
    // DeleteAll further down finds nothing and must stay clean.
    prefs.DeleteAll();
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_TRUE(prefs.Flush());
    prefs.DeleteAll();  // already empty
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_TRUE(log_.Lines().empty());
}

// Readers keep what they read with version(): it must move on every change and only then.
TEST_F(DataPreferences, VersionMovesOnEveryChangeAndOnlyThen) {
    Preferences prefs;
    Preferences other;
    // Two stores differ from construction on, so a reader holding a version from one cannot take
    // the other for unchanged.
    EXPECT_NE(prefs.version(), other.version());
    prefs.Open(File());
    struct Step {
        const char* what;
        std::function<void(Preferences&)> apply;
        bool changes;
    };
    // All rows act on one store, so their order matters: "same int" changes nothing only because
    // the row before it set 0, and "delete all" needs the Coins key set just above it. The final
    // open reads back the file written by the flush row. The ASSERT in that row leaves only its
    // lambda, so the loop carries on after a failure.
    const std::vector<Step> steps{
        {"new key", [](Preferences& p) { p.SetInt("Level", 0); }, true},
        {"same int", [](Preferences& p) { p.SetInt("Level", 0); }, false},
        {"other int", [](Preferences& p) { p.SetInt("Level", 2); }, true},
        {"string over an int", [](Preferences& p) { p.SetString("Level", "2"); }, true},
        {"same string", [](Preferences& p) { p.SetString("Level", "2"); }, false},
        {"delete a missing key", [](Preferences& p) { p.DeleteKey("Missing"); }, false},
        {"flush", [](Preferences& p) { ASSERT_TRUE(p.Flush()); }, false},
        {"delete", [](Preferences& p) { p.DeleteKey("Level"); }, true},
        {"set again", [](Preferences& p) { p.SetInt("Coins", 4); }, true},
        {"delete all", [](Preferences& p) { p.DeleteAll(); }, true},
        {"delete all when empty", [](Preferences& p) { p.DeleteAll(); }, false},
        {"open", [this](Preferences& p) { p.Open(File()); }, true},
    };
    for (const Step& s : steps) {
        const std::uint64_t before = prefs.version();
        s.apply(prefs);
        // One comparison covers both directions: a version that fails to move on a change and one
        // that moves without a change are both caught.
        EXPECT_EQ(prefs.version() != before, s.changes) << s.what;
        EXPECT_NE(prefs.version(), other.version()) << s.what;
    }
}

TEST_F(DataPreferences, FlushWritesOnlyWhenDirty) {
    Preferences prefs;
    prefs.Open(File());
    prefs.SetInt("Level", 2);
    ASSERT_TRUE(prefs.Flush());
    ASSERT_TRUE(fs::exists(File()));

    // Deleting the file behind the store's back makes any write visible, because the file would
    // reappear. Flush goes by the dirty state and does not notice the loss.
    fs::remove(File());
    EXPECT_TRUE(prefs.Flush());  // clean: nothing written
    EXPECT_FALSE(fs::exists(File()));

    prefs.SetInt("Level", 2);  // unchanged: still clean
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(fs::exists(File()));

    prefs.SetInt("Level", 3);
    EXPECT_TRUE(prefs.Flush());
    EXPECT_TRUE(fs::exists(File()));
}

TEST_F(DataPreferences, SaveAndReload) {
    {
        // This store is gone before the reload, so every value read back below must come from the
        // file.
        Preferences prefs;
        prefs.Open(File());
        prefs.SetInt("Level", 3);
        // Both ends of the int range must survive; the damaged-file test covers numbers just
        // outside it.
        prefs.SetInt("Min", std::numeric_limits<int>::min());
        prefs.SetInt("Max", std::numeric_limits<int>::max());
        prefs.SetInt("Zero", 0);
        prefs.SetString("Name", "第一关");
        prefs.SetString("Empty", "");
        // Quotes, line breaks, tabs and backslashes need escaping in JSON, and they appear in the
        // key as well as in the value.
        prefs.SetString("Odd \"key\"\n", "line one\nline two\t\"quoted\" \\ /");
        prefs.SetString("中文键", "值");
        ASSERT_TRUE(prefs.Flush());
    }
    Preferences back;
    back.Open(File());
    EXPECT_FALSE(back.Dirty());
    // Four ints and four strings make eight.
    EXPECT_EQ(back.All().size(), 8u);
    EXPECT_EQ(back.GetInt("Level"), 3);
    EXPECT_EQ(back.GetInt("Min"), std::numeric_limits<int>::min());
    EXPECT_EQ(back.GetInt("Max"), std::numeric_limits<int>::max());
    EXPECT_TRUE(back.HasKey("Zero"));
    // The default 9 differs from the stored 0, so a lost key would show up here.
    EXPECT_EQ(back.GetInt("Zero", 9), 0);
    EXPECT_EQ(back.GetString("Name"), "第一关");
    EXPECT_TRUE(back.HasKey("Empty"));
    EXPECT_EQ(back.GetString("Empty", "def"), "");
    EXPECT_EQ(back.GetString("Odd \"key\"\n"), "line one\nline two\t\"quoted\" \\ /");
    EXPECT_EQ(back.GetString("中文键"), "值");
    EXPECT_TRUE(log_.Lines().empty());

    // The file is readable JSON with the text as it is.
    const std::string text = ReadText(File());
    EXPECT_NE(text.find("第一关"), std::string::npos);
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j.at("ints").at("Level"), 3);
    EXPECT_EQ(j.at("strings").at("Name"), "第一关");
}

TEST_F(DataPreferences, OpenReplacesTheStore) {
    Preferences prefs;
    prefs.Open(File());
    prefs.SetInt("Level", 3);
    ASSERT_TRUE(prefs.Flush());
    // Never flushed, so the next Open discards it. The last check in this test shows it was
    // neither saved on the way out nor carried over.
    prefs.SetInt("Unsaved", 1);
    prefs.Open(dir_ / "other.json");
    EXPECT_TRUE(prefs.All().empty());
    EXPECT_FALSE(prefs.Dirty());
    prefs.Open(File());
    EXPECT_EQ(prefs.GetInt("Level"), 3);
    EXPECT_FALSE(prefs.HasKey("Unsaved"));
}

TEST_F(DataPreferences, ReadsAFileWrittenByHand) {
    // The sections are in a different order from the usual ints-then-strings, which must not
    // matter.
    WriteText(File(), R"({"strings":{"Name":"x"},"ints":{"Level":7,"Neg":-2},"version":1})");
    Preferences prefs;
    prefs.Open(File());
    EXPECT_EQ(prefs.GetInt("Level"), 7);
    EXPECT_EQ(prefs.GetInt("Neg"), -2);
    EXPECT_EQ(prefs.GetString("Name"), "x");
    EXPECT_TRUE(log_.Lines().empty());

    // Both sections may be absent: an empty object is a valid empty store, not damage.
    WriteText(File(), "{}");
    prefs.Open(File());
    EXPECT_TRUE(prefs.All().empty());
    EXPECT_TRUE(log_.Lines().empty());
}

// Each damaged file: one log line naming the file, an empty store, the file kept as .bad.
TEST_F(DataPreferences, DamagedFileStartsEmptyAndIsKeptAside) {
    // The cases cover broken syntax, a root or section of the wrong type, values of the wrong
    // kind, a key present in both sections, and bytes that are not UTF-8. For the range,
    // 4294967296 is 2^32 and -2147483649 is one below the smallest 32-bit int. A single bad value
    // rejects the whole file.
    const char* damaged[] = {
        "",
        "{",
        "not json at all",
        R"({"ints":{"Level":3},)",
        "[1,2,3]",
        "42",
        "null",
        R"({"ints":[1,2]})",
        R"({"strings":"Name"})",
        R"({"ints":{"Level":"3"}})",
        R"({"ints":{"Level":2.5}})",
        R"({"ints":{"Level":4294967296}})",
        R"({"ints":{"Level":-2147483649}})",
        R"({"ints":{"Level":null}})",
        R"({"strings":{"Name":5}})",
        R"({"strings":{"Name":null}})",
        R"({"ints":{"Key":1},"strings":{"Key":"1"}})",
        "\xff\xfe{}",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(std::string("file text: ") + text);
        // The .bad file and log lines of the previous round must go, or the checks below would see
        // old results.
        fs::remove(Bad());
        WriteText(File(), text);
        log_.Clear();

        Preferences prefs;
        prefs.Open(File());
        EXPECT_TRUE(prefs.All().empty());
        EXPECT_FALSE(prefs.Dirty());
        ASSERT_EQ(log_.Lines().size(), 1u);
        EXPECT_NE(log_.Lines()[0].find(File().string()), std::string::npos) << log_.Lines()[0];
        EXPECT_NE(log_.Lines()[0].find("damaged"), std::string::npos) << log_.Lines()[0];
        // The damaged file is moved, not copied, so the original name is free for the next save.
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_TRUE(fs::exists(Bad()));
        EXPECT_EQ(ReadText(Bad()), text);
    }
}

TEST_F(DataPreferences, SavingAfterDamageKeepsTheBadFile) {
    WriteText(File(), "{\"ints\":{\"Level\":9");
    Preferences prefs;
    prefs.Open(File());
    ASSERT_EQ(log_.Lines().size(), 1u);
    prefs.SetInt("Level", 1);
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(ReadText(Bad()), "{\"ints\":{\"Level\":9");

    Preferences back;
    back.Open(File());
    EXPECT_EQ(back.GetInt("Level"), 1);
    // Still the one line from the first Open: neither the save nor the reload of the new file
    // reported anything.
    EXPECT_EQ(log_.Lines().size(), 1u);
}

TEST_F(DataPreferences, FileThatIsAFolderIsReportedNotCrashed) {
    fs::create_directory(File());
    // Something inside the folder makes it possible to see that the contents were moved along with
    // it.
    WriteText(File() / "inside", "x");
    Preferences prefs;
    prefs.Open(File());
    EXPECT_TRUE(prefs.All().empty());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find(File().string()), std::string::npos);
    EXPECT_EQ(ReadText(Bad() / "inside"), "x");  // kept aside, not deleted
}

// A failed save logs one line, stays dirty, leaves the old file as it was, and a later Flush
// retries. The size limit makes write() fail even for root.
TEST_F(DataPreferences, FailedSaveKeepsTheOldFileAndStaysDirty) {
    Preferences prefs;
    prefs.Open(File());
    prefs.SetInt("Level", 1);
    ASSERT_TRUE(prefs.Flush());
    const std::string old = ReadText(File());

    // At 8192 characters this value alone exceeds the 1024-byte limit set below, so the save
    // cannot fit.
    prefs.SetString("Big", std::string(8192, 'b'));
    {
        // The limit applies to the whole process, so it is confined to this block and lifted
        // before the retry.
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(prefs.Flush());
    }
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find(File().string()), std::string::npos) << log_.Lines()[0];
    EXPECT_EQ(ReadText(File()), old);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.Path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});  // no temporary file left

    EXPECT_TRUE(prefs.Flush());  // room again: the retry saves
    EXPECT_FALSE(prefs.Dirty());
    Preferences back;
    back.Open(File());
    EXPECT_EQ(back.GetString("Big"), std::string(8192, 'b'));
    // Level was saved before the failure and must still be there after the retry, since a save
    // writes the whole store.
    EXPECT_EQ(back.GetInt("Level"), 1);
}

TEST_F(DataPreferences, FailedSaveWhenTheFolderIsGone) {
    Preferences prefs;
    // Opening a path in a folder that does not exist is silent, like any missing file; the single
    // log line comes from Flush.
    prefs.Open(dir_ / "gone" / "prefs.json");
    prefs.SetInt("Level", 1);
    EXPECT_FALSE(prefs.Flush());
    EXPECT_TRUE(prefs.Dirty());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("prefs.json"), std::string::npos) << log_.Lines()[0];

    // Flush does not create the folder itself. Once it exists, the pending change is saved without
    // reopening or setting it again.
    fs::create_directory(dir_ / "gone");
    EXPECT_TRUE(prefs.Flush());
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_TRUE(fs::exists(dir_ / "gone" / "prefs.json"));
}

TEST_F(DataPreferences, FlushWithoutAFileFails) {
    Preferences prefs;
    // Without Open there is no path, but changes are still accepted in memory and stay pending
    // after the failed save.
    prefs.SetInt("Level", 1);
    EXPECT_FALSE(prefs.Flush());
    EXPECT_TRUE(prefs.Dirty());
    EXPECT_EQ(log_.Lines().size(), 1u);
}

TEST_F(DataPreferences, InvalidUtf8IsSavedNotFatal) {
    Preferences prefs;
    prefs.Open(File());
    prefs.SetString("Name", "ok\xff");
    ASSERT_TRUE(prefs.Flush());
    Preferences back;
    back.Open(File());
    // The byte 0xFF can never occur in UTF-8. It is saved as one replacement character, three
    // bytes long, while the valid text before it is kept.
    EXPECT_EQ(back.GetString("Name"), "ok\xEF\xBF\xBD");  // U+FFFD
    EXPECT_TRUE(log_.Lines().empty());
}

}  // namespace
