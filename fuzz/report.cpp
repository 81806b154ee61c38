// Problem reports: any file is refused by the bundle check with the member named, or replays
// to its end in a fresh folder without a crash, a hang or a blow-up.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/backend/headless/Session.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonLimits.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"

namespace {
// Replays longer than this are checked but not run (a fuzz run must stay short).
constexpr long kMostFramesRun = 30;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path root = [] {
        engine::Log::SetTerminal(false);
        game::RegisterGameTypes();
        auto p = std::filesystem::temp_directory_path() / ("trapline-fuzz-report-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto bundle = engine::ParseJsonWithin(text, &why);
    if (!bundle) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    const std::string bad = engine::CheckBundle(*bundle);
    if (!bad.empty()) return 0;
    long frames = 0;
    for (const auto& run : bundle->value("dts", engine::Json::array())) frames += run[1].get<long>();
    if (frames > kMostFramesRun) return 0;

    std::error_code ec;
    const auto folder = root / "data";
    std::filesystem::remove_all(folder, ec);
    engine::EngineConfig cfg;
    cfg.dataDir = folder;
    cfg.headless = true;
    try {
        engine::Engine e(cfg);
        std::string err;
        if (!engine::ReplayBundle(e, *bundle, &err) && err.empty()) __builtin_trap();
    } catch (const engine::ContentError&) {
        // a scene of the game that does not load is the content's business, not the report's
    }
    return 0;
}
