// What the game binary says on the terminal: warnings and errors only, the log lines in the log
// file (and on stderr with --verbose), no display refused in the window, and options of the other
// mode refused naming the mode they belong to.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/DataTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int code = -1;
    std::string out, err;
};

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Runs the game binary with `env` before it (e.g. "-u DISPLAY SDL_VIDEODRIVER=offscreen") and
// keeps stdout and stderr apart.
GameRun RunGame(const datatest::TempFolder& dir, const std::string& env, const std::string& args) {
    static int n = 0;
    const fs::path out = dir / ("out-" + std::to_string(n) + ".txt"),
                   err = dir / ("err-" + std::to_string(n) + ".txt");
    ++n;
    const std::string cmd = "env " + env + " '" + std::string(TRAPLINE_BINARY) + "' " + args + " >" +
                            Quote(out) + " 2>" + Quote(err) + " </dev/null";
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = datatest::ReadText(out);
    r.err = datatest::ReadText(err);
    return r;
}

// Window runs leave the sanitizer build's leak check out: the video, sound and D-Bus libraries SDL
// loads keep their buffers to the end or are unloaded before it, which reads as leaks of unknown
// modules. The window's own leaks are checked in-process (SdlWindowTest).
const std::string kWindowEnv = "ASAN_OPTIONS=detect_leaks=0 ";

// A window with no display to show it on, whatever this machine has: no X11 or Wayland session
// named, and no Wayland socket to be found.
std::string NoDisplayEnv(const datatest::TempFolder& dir) {
    return "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + kWindowEnv +
           "SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=" + Quote(dir.Path());
}
// The window drawn off screen, as tests and scripts run it.
const std::string kOffscreen = kWindowEnv + "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

TEST(Terminal, WindowWithoutADisplaySaysSoAndExitsTwo) {
    datatest::TempFolder dir;
    const std::string data = " --data-dir " + Quote(dir / "data");
    const struct {
        const char* what;
        std::string env;
    } cases[] = {
        {"no display named", NoDisplayEnv(dir)},
        {"a display that is not there", NoDisplayEnv(dir) + " DISPLAY=:97531"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GameRun r = RunGame(dir, c.env, "--frames 5" + data);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "trapline: no display: run it in a desktop session, or use --headless\n");
        EXPECT_EQ(r.out, "");
    }
    // Headless needs no display, and the off-screen driver asked for by name still draws.
    EXPECT_EQ(RunGame(dir, NoDisplayEnv(dir), "--headless --frames 5" + data).code, 0);
    EXPECT_EQ(RunGame(dir, NoDisplayEnv(dir) + " SDL_VIDEODRIVER=offscreen", "--frames 5" + data).code, 0);
}

TEST(Terminal, AnOptionOfTheOtherModeIsRefusedNamingItsMode) {
    datatest::TempFolder dir;
    const fs::path file = dir / "file";
    const struct {
        std::string args;
        const char* said;
    } cases[] = {
        {"--dump " + Quote(file),
         "--dump is an option of the headless runner (--headless): the window does not take it"},
        {"--bundle " + Quote(file), "--bundle is an option of the headless runner (--headless): the window"},
        {"--counts " + Quote(file), "--counts is an option of the headless runner (--headless): the window"},
        {"--count-every 10", "--count-every is an option of the headless runner (--headless): the window"},
        {"--dt 0.01", "--dt is an option of the headless runner (--headless) and --overview: the window"},
        {"--headless --screenshot " + Quote(file),
         "--screenshot is an option of the window: --headless does not take it"},
        {"--headless --record " + Quote(file),
         "--record is an option of the window: --headless does not take it"},
        {"--headless --fullscreen", "--fullscreen is an option of the window: --headless"},
        {"--headless --size 800x600", "--size is an option of the window: --headless"},
        {"--overview SceneOne " + Quote(dir / "a.png") + " --screenshot " + Quote(file),
         "--screenshot is an option of the window: --overview does not take it"},
        {"--overview SceneOne " + Quote(dir / "a.png") + " --dump " + Quote(file),
         "--dump is an option of the headless runner (--headless): --overview"},
    };
    for (const auto& c : cases) {
        const GameRun r = RunGame(dir, kOffscreen, c.args + " --frames 5");
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err.rfind(std::string("trapline: ") + c.said, 0), 0u) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(file)) << c.args;
    }
    EXPECT_FALSE(fs::exists(dir / "a.png"));
}

// A healthy run prints nothing; its log lines are all in the log, and --verbose echoes exactly
// those on stderr. The game's own lines are kept as they are.
TEST(Terminal, HeadlessRunIsQuietAndItsLogGoesToTheLogFile) {
    datatest::TempFolder dir;
    const fs::path log = dir / "run.log", verboseLog = dir / "verbose.log";
    const std::string run = "--headless --scene SceneOne --frames 120 --dump " + Quote(dir / "dump.json");
    const GameRun quiet = RunGame(dir, "", run + " --data-dir " + Quote(dir / "a") + " --log " + Quote(log));
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    const std::string lines = datatest::ReadText(log);
    EXPECT_NE(lines.find("游戏场景PlayingOne：DoOnEntering\n"), std::string::npos) << lines;

    fs::remove_all(dir / "a");  // the same run again, from the same start
    const GameRun verbose = RunGame(
        dir, "", run + " --data-dir " + Quote(dir / "a") + " --log " + Quote(verboseLog) + " --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_EQ(verbose.out, "");
    EXPECT_EQ(verbose.err, lines);
    EXPECT_EQ(datatest::ReadText(verboseLog), lines);
}

// The window under the off-screen driver: nothing on the terminal, the run's log in the data
// folder with the one before it kept beside it, and --verbose echoing it.
TEST(Terminal, WindowedRunIsQuietAndKeepsThisRunsAndTheLastRunsLog) {
    datatest::TempFolder dir;
    const fs::path data = dir / "data";
    const std::string args = "--scene SceneOne --frames 20 --data-dir " + Quote(data);
    const GameRun first = RunGame(dir, kOffscreen, args);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "");
    const std::string firstLog = datatest::ReadText(data / "trapline.log");
    EXPECT_NE(firstLog.find("游戏场景PlayingOne：DoOnEntering\n"), std::string::npos) << firstLog;

    const GameRun second = RunGame(dir, kOffscreen, args + " --verbose");
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, datatest::ReadText(data / "trapline.log"));
    EXPECT_EQ(datatest::ReadText(data / "trapline.log.1"), firstLog);

    RunGame(dir, kOffscreen, args);
    EXPECT_EQ(datatest::ReadText(data / "trapline.log.1"), second.err);  // only the last run's is kept
}

// Without a sound device the sound library's own probing stays off the terminal; the one line
// that says the game runs silently is what remains (where this machine has no sound device).
TEST(Terminal, NoSoundDeviceIsOneLineWithoutTheSoundLibrarysNoise) {
    datatest::TempFolder dir;
    const GameRun r = RunGame(
        dir,
        kWindowEnv +
            "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=" + Quote(dir / "none.conf"),
        "--scene Start --frames 5 --data-dir " + Quote(dir / "data"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) said.push_back(line);
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_EQ(said[0].rfind("No sound device (", 0), 0u) << r.err;
    EXPECT_NE(said[0].find("the game runs silently"), std::string::npos) << r.err;
}

// A log that cannot be written never stops the game: it says so once and plays on.
TEST(Terminal, ALogThatCannotBeWrittenDoesNotStopTheGame) {
    datatest::TempFolder dir;
    const fs::path dump = dir / "dump.json";
    const GameRun full = RunGame(dir, "",
                                 "--headless --scene SceneOne --frames 60 --log /dev/full --data-dir " +
                                     Quote(dir / "a") + " --dump " + Quote(dump));
    EXPECT_EQ(full.code, 0) << full.err;
    EXPECT_TRUE(fs::exists(dump));
    EXPECT_EQ(
        full.err,
        "The log file /dev/full cannot be written (No space left on device): the game goes on without it\n");

    // Folders in the place of this run's and the last run's log: neither can be moved or opened.
    fs::create_directories(dir / "b" / "trapline.log" / "in-the-way");
    fs::create_directories(dir / "b" / "trapline.log.1" / "in-the-way");
    const GameRun window =
        RunGame(dir, kOffscreen, "--scene SceneOne --frames 10 --data-dir " + Quote(dir / "b"));
    EXPECT_EQ(window.code, 0) << window.err;
    EXPECT_NE(window.err.find("cannot be written"), std::string::npos) << window.err;
}

}  // namespace
