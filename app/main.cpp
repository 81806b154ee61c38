// trapline: the game, and with --headless the runner that tests, replays and benchmarks use.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/backend/headless/Runner.h"
#include "engine/backend/sdl/Overview.h"
#include "engine/backend/sdl/Window.h"
#include "engine/data/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/backend/sdl/WebMain.h"
#endif
#include "game/GameTypes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << engine::UsageText();
            return 0;
        }
    std::string error;
    auto options = engine::ParseOptions(args, &error);
    if (!options) {
        std::cerr << "trapline: " << error << "\n" << engine::UsageText();
        return 2;
    }
    // The terminal shows warnings and errors; the log lines go to the log file, and here too with --verbose.
    if (options->verbose) engine::Log::SetEcho(engine::Log::Echo::Everything);
    game::RegisterGameTypes();
#ifdef __EMSCRIPTEN__
    // In the page the content is packed at /content, and the data folder is the one the page
    // keeps in browser storage.
    options->exeDir = "/";
    options->dataDir = "/data";
    return engine::RunInBrowser(*options);
#else
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) options->exeDir = exe.parent_path().string();
    if (!options->overviewFile.empty()) return engine::RunOverview(*options);
    return options->headless ? engine::RunHeadless(*options) : engine::RunWindowed(*options);
#endif
}
