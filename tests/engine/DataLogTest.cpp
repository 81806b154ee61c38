// Log: one line per call to the terminal, the log file and every capture.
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

// Drives the static Log from outside: tests write lines, then look at what reached a capture, a
// sink, stderr or a file. Those settings belong to the whole process rather than to one object, so
// each test that writes lines holds a QuietLog, whose destructor detaches the file and turns the
// terminal on again even after a failed assertion. Captures and sinks are expected to see lines
// written between their start and their end, whatever the terminal does.
TEST(DataLog, CaptureCollectsLines) {
    datatest::QuietLog quiet;
    LogCapture capture;
    Log::Write("first");
    Log::Write("");
    Log::Write("中文 line");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"first", "", "中文 line"}));
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    Log::Write("after clear");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"after clear"});
}

TEST(DataLog, CapturesNestAndStopAtTheirEnd) {
    datatest::QuietLog quiet;
    LogCapture outer;
    {
        // The inner capture ends with this block, so the second line can reach the outer one
        // alone.
        LogCapture inner;
        Log::Write("both");
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"both"});
    }
    Log::Write("outer only");
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"both", "outer only"}));
}

TEST(DataLog, SinksCanBeRemoved) {
    datatest::QuietLog quiet;
    std::vector<std::string> got;
    // The lambda copies the view into a string and holds `got` by reference, so the sink has to be
    // removed before `got` goes out of scope.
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
    Log::SetTerminal(true);
    ::testing::internal::CaptureStderr();
    Log::Write("to the terminal");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to the terminal\n");

    Log::SetTerminal(false);
    // Created after the first half, so it holds just the one line; that line arriving shows the
    // terminal switch leaves other sinks alone.
    LogCapture capture;
    ::testing::internal::CaptureStderr();
    Log::Write("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"quiet"});
}

TEST(DataLog, FileGetsEachLineAtOnceAndAppends) {
    TempFolder dir;
    // Declared after `dir`, so it is destroyed first and detaches the log file before the folder
    // is removed.
    datatest::QuietLog quiet;
    const fs::path file = dir / "trapline.log";
    datatest::WriteText(file, "earlier run\n");
    ASSERT_TRUE(Log::SetFile(file));
    Log::Write("line one");
    EXPECT_EQ(ReadText(file), "earlier run\nline one\n");  // flushed without closing the file
    Log::Write("第二行");
    EXPECT_EQ(ReadText(file), "earlier run\nline one\n第二行\n");

    ASSERT_TRUE(Log::SetFile(""));  // no file any more
    Log::Write("not in the file");
    EXPECT_EQ(ReadText(file), "earlier run\nline one\n第二行\n");
}

TEST(DataLog, SetFileFailsWhereTheFileCannotBeOpened) {
    TempFolder dir;
    datatest::QuietLog quiet;
    EXPECT_FALSE(Log::SetFile(dir / "missing" / "trapline.log"));
    EXPECT_FALSE(Log::SetFile(dir.Path()));  // a folder
    LogCapture capture;
    Log::Write("still logged");  // the other sinks go on working
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"still logged"});
}

TEST(DataLog, BoolText) {
    EXPECT_STREQ(engine::BoolText(true), "True");
    EXPECT_STREQ(engine::BoolText(false), "False");
}

}  // namespace
