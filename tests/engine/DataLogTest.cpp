// Log: one line per call to the log file and every capture; the terminal shows warnings only,
// unless it echoes everything or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "engine/data/Log.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadText;
using datatest::TempFolder;
using engine::Log;
using engine::LogCapture;

TEST(DataLog, CaptureCollectsLines) {
    datatest::QuietLog quiet;
    LogCapture capture;
    Log::Write("first");
    // An empty text is still one line and must be collected as such.
    Log::Write("");
    Log::Write("中文 line");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"first", "", "中文 line"}));
    // Clear only drops the lines so far; the capture goes on collecting.
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    Log::Write("after clear");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"after clear"});
}

TEST(DataLog, CapturesNestAndStopAtTheirEnd) {
    datatest::QuietLog quiet;
    LogCapture outer;
    {
        LogCapture inner;
        Log::Write("both");
        // The inner capture ends with this block, and its end must not detach the outer one, which
        // also received this line.
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"both"});
    }
    Log::Write("outer only");
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"both", "outer only"}));
}

TEST(DataLog, SinksCanBeRemoved) {
    datatest::QuietLog quiet;
    std::vector<std::string> got;
    // The view is copied into a string, as it need not outlive the call. The sink refers to a
    // local vector, so it has to be removed before that vector goes.
    const int id = Log::AddSink([&](std::string_view line) { got.emplace_back(line); });
    Log::Write("one");
    Log::RemoveSink(id);
    Log::Write("two");
    Log::RemoveSink(id);  // twice, or an unknown id: nothing happens
    Log::RemoveSink(-12345);
    EXPECT_EQ(got, std::vector<std::string>{"one"});
}

TEST(DataLog, TerminalEchoGoesToStderrAndCanBeTurnedOff) {
    datatest::QuietLog restore;
    // With the terminal fully on, a plain Write is echoed too, not only a warning.
    Log::SetTerminal(true);
    ::testing::internal::CaptureStderr();
    Log::Write("to the terminal");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to the terminal\n");

    Log::SetTerminal(false);
    // Turning the terminal off must not affect captures, so the same line is looked for in both
    // places.
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    Log::Write("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"quiet"});
}

TEST(DataLog, TerminalShowsWarningsOnlyByDefault) {
    datatest::QuietLog restore;
    Log::SetEcho(Log::Echo::Warnings);
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    Log::Write("游戏场景PlayingOne：DoOnEntering");
    Log::Warn("No sound device (none): the game runs silently");
    // Only the warning reaches stderr, with a newline added, while the capture below holds both
    // lines without one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "No sound device (none): the game runs silently\n");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"游戏场景PlayingOne：DoOnEntering",
                                                         "No sound device (none): the game runs silently"}));

    Log::SetEcho(Log::Echo::Nothing);
    ::testing::internal::CaptureStderr();
    Log::Warn("not even warnings");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DataLog, FileGetsEachLineAtOnceAndAppends) {
    TempFolder dir;
    datatest::QuietLog quiet;
    const fs::path file = dir / "trapline.log";
    // Existing text shows that SetFile appends instead of truncating.
    datatest::WriteText(file, "earlier run\n");
    ASSERT_TRUE(Log::SetFile(file));
    Log::Write("line one");
    EXPECT_EQ(ReadText(file), "earlier run\nline one\n");  // flushed without closing the file
    Log::Write("第二行");
    EXPECT_EQ(ReadText(file), "earlier run\nline one\n第二行\n");

    // An empty path closes the file and counts as success.
    ASSERT_TRUE(Log::SetFile(""));  // no file any more
    Log::Write("not in the file");
    EXPECT_EQ(ReadText(file), "earlier run\nline one\n第二行\n");
}

TEST(DataLog, SetFileFailsWhereTheFileCannotBeOpened) {
    TempFolder dir;
    datatest::QuietLog quiet;
    // The parent folder is not created for the caller.
    EXPECT_FALSE(Log::SetFile(dir / "missing" / "trapline.log"));
    EXPECT_FALSE(Log::SetFile(dir.Path()));  // a folder
    LogCapture capture;
    Log::Write("still logged");  // the other sinks go on working
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"still logged"});
}

// The data folder's log: this run's from empty, the last run's kept as NAME.1, older ones dropped.
TEST(DataLog, RunFileKeepsTheLastRunsLogBesideIt) {
    TempFolder dir;
    datatest::QuietLog quiet;
    const fs::path file = dir / "trapline.log";
    // The second start moves "run one" to the .1 name; the third replaces that with "run two", so
    // "run one" is gone.
    for (const char* run : {"run one", "run two", "run three"}) {
        ASSERT_TRUE(Log::StartRunFile(file, 1u << 20));
        Log::Write(run);
    }
    // Lets go of the run file before the two files are compared.
    ASSERT_TRUE(Log::SetFile(""));
    EXPECT_EQ(ReadText(file), "run three\n");
    EXPECT_EQ(ReadText(Log::PreviousRunFile(file)), "run two\n");
}

TEST(DataLog, RunFileStopsAtItsCapSayingSo) {
    TempFolder dir;
    datatest::QuietLog quiet;
    const fs::path file = dir / "trapline.log";
    ASSERT_TRUE(Log::StartRunFile(file, 1u << 20));
    const std::string line(1000, 'x');
    // Each line takes 1001 bytes with its newline, so 2000 lines would be 2,002,000 bytes. The cap
    // of 1,048,576 is met at about the 1048th.
    for (int i = 0; i < 2000; ++i) Log::Write(line);
    // Started only after the flood, so that it holds just the one line below.
    LogCapture capture;
    Log::Write("after the cap");  // still reaches the captures
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"after the cap"});
    const std::string text = ReadText(file);
    // The 200 bytes leave room for the closing note above the cap. The lower bound, about two
    // lines under it, catches a log that stops too early.
    EXPECT_LE(text.size(), (1u << 20) + 200);
    EXPECT_GT(text.size(), (1u << 20) - 2000);
    const std::string note = "The log reached 1 MB: later lines of this run are left out of it\n";
    ASSERT_GE(text.size(), note.size());
    // The note must be the very last text: nothing may follow it, although hundreds of lines came
    // after.
    EXPECT_EQ(text.substr(text.size() - note.size()), note);
}

// Lines said before the file could be opened are its first lines; without a file they are dropped.
TEST(DataLog, HeldLinesGoIntoTheFileOpenedLater) {
    TempFolder dir;
    datatest::QuietLog quiet;
    // From here lines are kept until a file is opened, plain ones and warnings alike, and then
    // written in the order they were said.
    Log::HoldUntilFile();
    Log::Write("before the file");
    Log::Warn("a warning before it");
    ASSERT_TRUE(Log::StartRunFile(dir / "trapline.log", 1u << 20));
    Log::Write("after");
    EXPECT_EQ(ReadText(dir / "trapline.log"), "before the file\na warning before it\nafter\n");

    Log::HoldUntilFile();
    Log::Write("never written");
    // Ends the hold without a file, so the kept line is dropped and must not turn up in other.log.
    Log::ReleaseHeld();
    ASSERT_TRUE(Log::SetFile(dir / "other.log"));
    Log::Write("only this");
    EXPECT_EQ(ReadText(dir / "other.log"), "only this\n");
}

TEST(DataLog, AFileThatCannotBeWrittenIsGivenUpWithOneWarning) {
    datatest::QuietLog quiet;
    Log::SetEcho(Log::Echo::Warnings);
    // This Linux device opens normally but fails every write with "No space left on device", so
    // SetFile succeeds and the trouble appears only at the first line.
    ASSERT_TRUE(Log::SetFile("/dev/full"));
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    Log::Write("one");
    Log::Write("two");
    // Two lines were written but one warning appears, since the file is given up at the first
    // failure.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "The log file /dev/full cannot be written (No space left on device): the game goes on without it\n");
    // The two lines and the warning itself, which also goes to the captures.
    EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST(DataLog, BoolText) {
    // The results are C strings, so they are compared by content; EXPECT_EQ would compare
    // pointers.
    EXPECT_STREQ(engine::BoolText(true), "True");
    EXPECT_STREQ(engine::BoolText(false), "False");
}

}  // namespace
