// The JSON file stores: SaveJsonFile (checkpoint files, text assets) and SaveFile, with their
// exact log lines and results, damaged files, and writes that fail or die half way.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/progress/GuanKaBean.h"
#include "game/progress/SaveFile.h"
#include "game/progress/SaveJsonFile.h"
#include "support/CheckpointRecords.h"
#include "support/HostConfig.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadText;
using datatest::TempFolder;
using datatest::WriteText;
using game::GuanKaBean;
using game::SaveFile;
using game::SaveJsonFile;
using testrecords::Record;
using Lines = std::vector<std::string>;

// The exact text the store is expected to produce for the NodeOne record: no spaces, members in a
// fixed order, whole numbers written with a decimal (0 becomes 0.0), the float -7.17f in its short
// form, and unset members as null. Tests compare it byte for byte against both the file and the
// log, so a change in member order or number format breaks them.
const char* kNodeOneText =
    R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":-7.17,"y":0.0,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})";
// The second record, used to overwrite the first. Being far longer than 40 characters, it is cut
// off in the middle by the 40-byte limits below.
const char* kNodeTwoText =
    R"({"type":"LevelOne","name":"NodeTwo","tag":"1","x":56.0,"y":2.5,"z":0.0,"direction":null,"enable":null,"flag":null,"flagTwo":null})";

// Lines that begin with `prefix`.
Lines Starting(const Lines& lines, const std::string& prefix) {
    Lines out;
    // rfind with start position 0 can match only at index 0, so this is a prefix test that never
    // searches the rest of the line. Matches keep their log order.
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Gives each test fresh data and content folders and an engine running on them. Members are built
// in declaration order and destroyed in reverse, so the folders exist before the engine reads
// their paths and outlive it, and the capture is created only once the engine is up.
class JsonStore : public ::testing::Test {
protected:
    datatest::QuietLog quiet;
    TempFolder data;
    TempFolder content;
    engine::Engine host{testhost::Config(data.Path(), content.Path())};
    engine::LogCapture log;

    // Joined as plain text with "/", because the tests compare it with log lines character by
    // character.
    std::string PathText(const std::string& file) { return host.data().RootText() + "/" + file; }
};

// ---- SaveJsonFile.WriteJsonContent ----

TEST_F(JsonStore, WriteLogsEachStepAndTellsWhetherTheFileWasThere) {
    const std::string path = PathText("LevelOne.json");
    EXPECT_TRUE(SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), "LevelOne.json"));
    // The second line tells whether the file existed before this write: "False" here, "True" for
    // the overwrite below. The whole list is compared, so one extra or reordered log line fails
    // the test.
    EXPECT_EQ(log.Lines(), (Lines{path, "False", "<<<<<<<<<<<<<<<<", ">>>>>>>>>>>>", kNodeOneText, "存储数据成功"}));
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeOneText);

    log.Clear();
    EXPECT_TRUE(SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0), "LevelOne.json"));
    EXPECT_EQ(log.Lines(), (Lines{path, "True", "<<<<<<<<<<<<<<<<", ">>>>>>>>>>>>", kNodeTwoText, "存储数据成功"}));
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeTwoText);  // replaced whole, not appended
    // Visible to the next read at once.
    EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0));
}

// The first call to JsonPath under a host fixes the folder for that host, so the opening check
// also sets up the rest of the test: it has to come before SetRoot.
TEST_F(JsonStore, JsonPathIsTakenOncePerHost) {
    EXPECT_EQ(SaveJsonFile::JsonPath(), host.data().RootText() + "/");
    // The data folder does not move under a running host once the path was taken...
    TempFolder elsewhere;
    // The move itself succeeds, so a file that still lands in the old folder shows that the store
    // keeps its own path rather than asking for the root on each write.
    ASSERT_TRUE(host.data().SetRoot(elsewhere.Path()));
    EXPECT_TRUE(SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), "LevelOne.json"));
    EXPECT_TRUE(fs::exists(data / "LevelOne.json"));
    EXPECT_FALSE(fs::exists(elsewhere / "LevelOne.json"));
    {
        // ...but a new host has its own.
        TempFolder other;
        // Built while the first host is still alive, so a path kept once per process instead of
        // once per host would return the wrong root here.
        engine::Engine second{testhost::Config(other.Path())};
        EXPECT_EQ(SaveJsonFile::JsonPath(), second.data().RootText() + "/");
    }
    // File names are appended as plain text.
    log.Clear();
    // The log is compared with whatever JsonPath returns now; only the joining of path and file
    // name is being checked.
    SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), "LevelOne.json");
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().front(), SaveJsonFile::JsonPath() + "LevelOne.json");
}

TEST_F(JsonStore, FailedWriteLogsTwiceAndReturnsFalse) {
    struct Case {
        const char* what;
        // Applied to the data folder after the engine has started on it, so that the write fails
        // and not the start-up.
        void (*breakIt)(const fs::path& folder);
    };
    const Case cases[] = {
        {"the file name is taken by a folder", [](const fs::path& f) { fs::create_directory(f / "LevelTwo.json"); }},
        {"the data folder was removed", [](const fs::path& f) { fs::remove_all(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        engine::Engine h{testhost::Config(folder.Path())};
        c.breakIt(folder.Path());
        log.Clear();
        EXPECT_FALSE(SaveJsonFile::WriteJsonContent(Record("LevelTwo", "NodeOne", "2", -8, 0, 0), "LevelTwo.json"));
        const Lines& lines = log.Lines();
        // Five lines as in a normal write (path, existence, two markers, text), then two failure
        // lines at indexes 5 and 6 where a success has its single line.
        ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], h.data().RootText() + "/LevelTwo.json");
        EXPECT_EQ(lines[1], "False");  // a folder is no file
        EXPECT_EQ(Starting(lines, "存储数据失败").size(), 2u);
        EXPECT_EQ(lines[5].rfind("存储数据失败", 0), 0u);
        EXPECT_EQ(lines[6].rfind("存储数据失败", 0), 0u);
        // The first says what was thrown and where, the second what went wrong.
        EXPECT_NE(lines[5].find("SaveJsonFile::WriteJsonContent"), std::string::npos) << lines[5];
        EXPECT_NE(lines[6].find("LevelTwo.json"), std::string::npos) << lines[6];
    }
}

TEST_F(JsonStore, FullDiskMidWriteKeepsThePreviousRecord) {
    ASSERT_TRUE(SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), "LevelOne.json"));
    log.Clear();
    // Starts as true so that the check below passes only if the write really returned false. It is
    // declared outside the block because the limit should be lifted before anything is checked.
    bool ok = true;
    {
        datatest::FileSizeLimit limit(40);  // the new text is longer: its write fails half way
        ASSERT_TRUE(limit.Ok());
        ok = SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0), "LevelOne.json");
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(Starting(log.Lines(), "存储数据失败").size(), 2u);
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeOneText);
    // A failed write must also clean up after itself: no half-written file with .tmp in its name
    // may stay beside the record.
    for (const auto& e : fs::directory_iterator(data.Path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "leftover " << e.path();
}

// The child shares the disk with the parent, so the parent can read what the kill left behind. If
// the write got through, _Exit(0) would end the child normally and KilledBySignal would fail the
// test. Leftover files are not checked here, since a killed process has no chance to remove them.
TEST_F(JsonStore, GameDyingMidWriteKeepsThePreviousRecord) {
    ASSERT_TRUE(SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), "LevelOne.json"));
    // In a child process: past 40 bytes the kernel kills the writer (SIGXFSZ) in the middle of
    // writing the new text.
    EXPECT_EXIT(
        {
            datatest::FileSizeLimit limit(40);
            std::signal(SIGXFSZ, SIG_DFL);
            SaveJsonFile::WriteJsonContent(Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0), "LevelOne.json");
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeOneText);
    EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0));
}

// The game's checkpoint writes: left to the data folder's writer, read back at once (through
// both readers), answered as the next frame begins; a failed one keeps the previous record.
TEST_F(JsonStore, AWriteLeftToTheWriterIsReadAtOnceAndAnsweredOnTheNextFrame) {
    const GuanKaBean one = Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), two = Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0);
    ASSERT_TRUE(SaveJsonFile::WriteJsonContent(one, "LevelOne.json"));
    ASSERT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), one);
    log.Clear();
    std::optional<bool> outcome;
    SaveJsonFile::WriteJsonContent(two, "LevelOne.json", [&](bool ok) { outcome = ok; });
    EXPECT_FALSE(outcome.has_value()) << "answered at once";
    EXPECT_EQ(log.Lines(), (Lines{PathText("LevelOne.json"), "True", "<<<<<<<<<<<<<<<<", ">>>>>>>>>>>>", kNodeTwoText}));
    EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), two);
    EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), two);
    host.Frame(1 / 60.f);
    EXPECT_EQ(outcome, std::optional<bool>(true));
    EXPECT_EQ(log.Lines().back(), "存储数据成功");
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeTwoText);
    EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), two);

    outcome.reset();
    log.Clear();
    {
        datatest::FileSizeLimit limit(40);  // the new text is longer: its write fails half way
        ASSERT_TRUE(limit.Ok());
        SaveJsonFile::WriteJsonContent(one, "LevelOne.json", [&](bool ok) { outcome = ok; });
        host.Frame(1 / 60.f);
    }
    EXPECT_EQ(outcome, std::optional<bool>(false));
    EXPECT_EQ(Starting(log.Lines(), "存储数据失败").size(), 2u);
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeTwoText);
    EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), two) << "the record that is on disk";
}

// The cached read asks the folder's writer every call; it must show each write on its way, one
// after another, then the file once they landed, and then a rewrite by someone else.
TEST_F(JsonStore, TheCachedReadFollowsEveryWriteOnItsWayAndThenTheDisk) {
    const GuanKaBean one = Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0), two = Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0);
    ASSERT_TRUE(SaveJsonFile::WriteJsonContent(one, "LevelOne.json"));
    ASSERT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), one);
    host.data().HoldWritesForTests(true);
    for (const GuanKaBean* r : {&two, &one, &two}) {
        SaveJsonFile::WriteJsonContent(*r, "LevelOne.json", [](bool) {});
        EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), *r);
        EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), *r) << "asked again";
    }
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeOneText) << "still waiting";
    host.data().HoldWritesForTests(false);
    host.Frame(1 / 60.f);
    host.data().Flush();
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeTwoText);
    EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), two);
    WriteText(data / "LevelOne.json.new", kNodeOneText);  // another copy's write: a rename
    fs::rename(data / "LevelOne.json.new", data / "LevelOne.json");
    EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), one);
    host.data().HoldWritesForTests(true);
    SaveJsonFile::WriteJsonContent(two, "LevelOne.json", [](bool) {});
    EXPECT_EQ(SaveJsonFile::ReadJsonObjectCached<GuanKaBean>("LevelOne.json"), two);
    host.data().HoldWritesForTests(false);
}

// ---- SaveJsonFile.ReadJsonObject / ReadJsonFile ----

// A record that would put the player beyond the world, or a file too long to be one, is
// damaged; each is said once per content, however often it is read.
TEST_F(JsonStore, OutOfWorldAndOversizedRecordsAreDamagedAndSaidOnce) {
    // Three ways to be out of range: 3e38 still fits a float, -1e39 does not, and 2000000 is an
    // ordinary number that is merely too far away, on z. The last text pads one member with
    // kMaxFileBytes spaces, so the whole file is longer than the limit. Missing members are not
    // the damage; the next test reads a record lacking the same ones.
    const std::string damaged[] = {
        R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":3e38,"y":0,"z":0})",
        R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":1,"y":-1e39,"z":0})",
        R"({"type":"LevelOne","name":"NodeOne","tag":"1","x":1,"y":0,"z":2000000})",
        R"({"type":"LevelOne","name":"NodeOne","pad":")" + std::string(SaveJsonFile::kMaxFileBytes, ' ') + "\"}",
    };
    for (const std::string& text : damaged) {
        // Cut to 80 characters so that the oversized text does not flood a failure message.
        SCOPED_TRACE(text.substr(0, 80));
        WriteText(data / "LevelOne.json", text);
        log.Clear();
        // Three reads give one line, yet each new text under the same file name is reported again,
        // so the notice cannot depend on the name alone.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), std::nullopt);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(PathText("LevelOne.json")), std::string::npos) << log.Lines()[0];
    }
}

// A record of the wrong type, chapter or shape is damaged: it is set aside as NAME.bad (never
// over an earlier one), said once, the chapter starts from its beginning (no record) and the
// player gets one line about it.
TEST_F(JsonStore, ARecordOfTheWrongTypeChapterOrShapeIsSetAsideAndTheChapterStartsOver) {
    const std::string damaged[] = {
        R"({"type":"LevelOne","name":"NodeTwo","tag":"1","x":"56.0","y":2.5,"z":0})",  // a number as text
        R"({"type":"LevelOne","name":7,"tag":"1","x":56,"y":2.5,"z":0})",
        R"({"type":"LevelTwo","name":"NodeTwo","tag":"2","x":56,"y":2.5,"z":0})",       // another chapter's
        "[1,2]",
        std::string(40, '[') + std::string(40, ']'),  // nested past the record's depth
    };
    int n = 0;
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        ++n;
        WriteText(data / "LevelOne.json", text);
        log.Clear();
        (void)SaveJsonFile::TakeDamageNotice();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), std::nullopt);
        EXPECT_FALSE(fs::exists(data / "LevelOne.json"));
        const fs::path aside = data / (n == 1 ? std::string("LevelOne.json.bad") : "LevelOne.json.bad." + std::to_string(n));
        EXPECT_EQ(ReadText(aside), text);
        ASSERT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
        EXPECT_NE(log.Lines()[0].find(PathText("LevelOne.json")), std::string::npos) << log.Lines()[0];
        EXPECT_NE(SaveJsonFile::TakeDamageNotice().find("chapter starts over"), std::string::npos);
        EXPECT_EQ(SaveJsonFile::TakeDamageNotice(), "");  // once
    }
    // The chapter's own record still reads.
    WriteText(data / "LevelOne.json", kNodeTwoText);
    EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0));
}

TEST_F(JsonStore, ReadingAFileThatIsNotThereGivesNothingSilently) {
    fs::create_directory(data / "LevelFour.json");  // a folder is no file either
    EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelThree.json"), std::nullopt);
    EXPECT_EQ(SaveJsonFile::ReadJsonFile("LevelThree.json"), std::nullopt);
    EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelFour.json"), std::nullopt);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());

    // The same name was just looked up and not found, so this also shows that a miss is not
    // remembered. ReadJsonFile hands back the raw text unparsed.
    WriteText(data / "LevelThree.json", "{\"name\":\"NodeTwo\"}");
    EXPECT_EQ(SaveJsonFile::ReadJsonFile("LevelThree.json"), "{\"name\":\"NodeTwo\"}");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(JsonStore, DamagedFileReadsAsNothingWithOneLineNamingIt) {
    // An empty file counts as damaged, not as missing, so it gets a line where an absent file
    // stays silent. The list and null parse as JSON but are not objects.
    const char* damaged[] = {
        "",                                        // emptied
        R"({"type":"LevelOne","name":"NodeO)",     // torn
        "[1,2,3]",                                 // JSON, but no record
        "null",
        "garbage \x01\xff",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        WriteText(data / "LevelOne.json", text);
        log.Clear();
        EXPECT_EQ(SaveJsonFile::ReadJsonObject<GuanKaBean>("LevelOne.json"), std::nullopt);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(PathText("LevelOne.json")), std::string::npos) << log.Lines()[0];
    }
}

// ---- SaveJsonFile.LoadFromJson (text assets) ----

TEST_F(JsonStore, LoadFromJsonReadsAnAssetAndLogsItsText) {
    const std::string text = R"({"name":"NodeTwo","tag":"2","x":-1.7})";
    WriteText(content / "LevelTwo_NodeTwo.json", text);
    // Assets are named without the .json ending and come from the content folder, not from the
    // data folder where checkpoints are written.
    auto r = SaveJsonFile::LoadFromJson<GuanKaBean>("LevelTwo_NodeTwo");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "NodeTwo");
    EXPECT_EQ(r->x, -1.7f);
    EXPECT_EQ(log.Lines(), (Lines{"读取json：" + text}));

    log.Clear();
    EXPECT_EQ(SaveJsonFile::LoadFromJson<GuanKaBean>("LevelTwo_NodeThree"), std::nullopt);  // no such asset
    EXPECT_TRUE(log.Lines().empty());

    WriteText(content / "Broken.json", "{\"name\":");
    EXPECT_EQ(SaveJsonFile::LoadFromJson<GuanKaBean>("Broken"), std::nullopt);
    // The text is logged before it is parsed, so a broken asset still shows its content, followed
    // by the failure and its reason.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "读取json：{\"name\":");
    EXPECT_EQ(log.Lines()[1].rfind("读取Json失败", 0), 0u);
    EXPECT_GT(log.Lines()[1].size(), std::string("读取Json失败").size());  // carries the reason
}

// ---- SaveFile ----

TEST_F(JsonStore, SaveFileWritesReadsAndDeletes) {
    const GuanKaBean rec = Record("LevelOne", "NodeTwo", "1", 56, 2.5f, 0);
    // Saving returns nothing to the caller here; its outcome is read from the log.
    SaveFile::SaveByJson("LevelOne.json", rec);
    EXPECT_EQ(log.Lines(), (Lines{std::string("存储json：") + kNodeTwoText, "存储成功"}));
    EXPECT_EQ(ReadText(data / "LevelOne.json"), kNodeTwoText);

    log.Clear();
    EXPECT_EQ(SaveFile::LoadFromJson<GuanKaBean>("LevelOne.json"), rec);
    EXPECT_EQ(log.Lines(), (Lines{std::string("读取json：") + kNodeTwoText, "读取成功"}));

    log.Clear();
    SaveFile::DeleteSaveFile("LevelOne.json");
    EXPECT_EQ(log.Lines(), (Lines{"删除成功"}));
    EXPECT_FALSE(fs::exists(data / "LevelOne.json"));
    log.Clear();
    // Deleting is judged by the end state, so a file that is already absent counts as deleted.
    SaveFile::DeleteSaveFile("LevelOne.json");  // already gone: nothing to fail
    EXPECT_EQ(log.Lines(), (Lines{"删除成功"}));
}

TEST_F(JsonStore, SaveFileFailuresAreLoggedOnce) {
    // A missing file.
    EXPECT_EQ(SaveFile::LoadFromJson<GuanKaBean>("LevelOne.json"), std::nullopt);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("读取失败", 0), 0u);

    // A damaged one: its text is logged, then the failure.
    log.Clear();
    WriteText(data / "LevelOne.json", "{\"tag\":");
    EXPECT_EQ(SaveFile::LoadFromJson<GuanKaBean>("LevelOne.json"), std::nullopt);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "读取json：{\"tag\":");
    EXPECT_EQ(log.Lines()[1].rfind("读取失败", 0), 0u);

    // Writing and deleting where a folder stands.
    fs::create_directory(data / "Taken.json");
    // The inner folder makes Taken.json non-empty, so an ordinary remove refuses it. The last
    // check then makes sure that nothing was deleted recursively.
    fs::create_directory(data / "Taken.json" / "inside");
    log.Clear();
    SaveFile::SaveByJson("Taken.json", Record("LevelOne", "NodeOne", "1", -7.17f, 0, 0));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], std::string("存储json：") + kNodeOneText);
    EXPECT_EQ(log.Lines()[1].rfind("存储失败", 0), 0u);
    log.Clear();
    SaveFile::DeleteSaveFile("Taken.json");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("删除失败", 0), 0u);
    EXPECT_TRUE(fs::is_directory(data / "Taken.json" / "inside"));
}

}  // namespace
