// A problem report made in one run of the real game and replayed by another: from the title into
// chapter one, a walk, a jump and a death, then F9 in the chapter. The report holds the input since
// chapter one was loaded, the preferences and files as they were then, the log, a dump and the
// version; `--bundle` replays it from that load and arrives at the same dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataTestSupport.h"
#include "tests/support/GameRun.h"

namespace {

using nlohmann::json;

constexpr const char* kPlayAndReport =
    "1 press StartController.beginGame\n"
    "3 click Canvas/BgPanel/Panel/LevelOne\n"
    "3 press StartMenu.ok\n"
    "10 joystick 1 0\n"
    "60 key Space down\n"
    "61 key Space up\n"
    "75 key Space down\n"  // the air jump
    "76 key Space up\n"
    "250 key F9 down\n"
    "251 key F9 up\n";

TEST(ProblemReportTest, AReportReplaysToTheSameDump) {
    datatest::TempFolder dir;
    datatest::WriteText(dir / "play.replay", kPlayAndReport);
    gamerun::Result run = gamerun::Run("Start", 260, dir / "data", dir / "play.replay", dir.Path(), "play");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::filesystem::path file = dir / "data" / "report-001.json";
    ASSERT_TRUE(std::filesystem::exists(file)) << run.log;
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "report-002.json"));  // one report, one file

    const json report = json::parse(datatest::ReadText(file), nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report.value("scene", ""), "SceneOne");
    EXPECT_FALSE(report.value("version", "").empty());
    EXPECT_GT(report.value("frames", 0L), 200);
    // The input since the load, counted from it: the jumps, and F9 itself, once.
    const std::string replay = report.value("replay", "");
    EXPECT_NE(replay.find("key Space down"), std::string::npos) << replay;
    EXPECT_NE(replay.find("key F9 down"), std::string::npos) << replay;
    // The store and files as the chapter found them: the checkpoint that the chapter select wrote.
    EXPECT_EQ(report["start"]["prefs"].value("level_num", 0), 1);
    EXPECT_TRUE(report["start"]["files"].contains("LevelOne.json"));
    EXPECT_FALSE(report["log"].empty());
    EXPECT_EQ(report["dump"].value("scene", ""), "SceneOne");
    EXPECT_EQ(report["dump"].value("frame", 0L), run.dump.value("frame", -1L) - 9);  // F9 was 9 frames before the end
    EXPECT_EQ(report["dump"].value("timeScale", -1.0), 0.0);  // F9 pauses

    // Replayed elsewhere: the same dump, and the runner says so.
    const std::filesystem::path out = dir / "replayed.json", said = dir / "said.txt";
    const std::string cmd = std::string("\"") + TRAPLINE_BINARY + "\" --headless --bundle \"" + file.string() +
                            "\" --dump \"" + out.string() + "\" >\"" + said.string() + "\" 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << datatest::ReadText(said);
    EXPECT_NE(datatest::ReadText(said).find("the report replays to the same dump"), std::string::npos)
        << datatest::ReadText(said);
    const json replayed = json::parse(datatest::ReadText(out), nullptr, false);
    ASSERT_TRUE(replayed.is_object());
    EXPECT_EQ(replayed["objects"], report["dump"]["objects"]);
    EXPECT_EQ(replayed["prefs"], report["dump"]["prefs"]);
    EXPECT_EQ(replayed["frame"], report["dump"]["frame"]);
    EXPECT_EQ(replayed["time"], report["dump"]["time"]);

    // A report whose input was tampered with arrives elsewhere, and the runner says that too.
    json changed = report;
    changed["replay"] = std::string("0 joystick -1 0\n");
    datatest::WriteText(dir / "changed.json", changed.dump());
    const std::string cmd2 = std::string("\"") + TRAPLINE_BINARY + "\" --headless --bundle \"" +
                             (dir / "changed.json").string() + "\" >\"" + said.string() + "\" 2>&1";
    EXPECT_NE(std::system(cmd2.c_str()), 0);
    EXPECT_NE(datatest::ReadText(said).find("a different dump"), std::string::npos) << datatest::ReadText(said);
}

}  // namespace
