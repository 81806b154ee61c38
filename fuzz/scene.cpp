// The scene and template loader: any scene text loads, or is a content error; then a few frames.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Type registration and the scratch folder are needed once per process, whereas the engine
    // below is built anew for each input.
    static const std::string dataDir = [] {
        engine::Log::SetTerminal(false);
        game::RegisterGameTypes();
        auto p = std::filesystem::temp_directory_path() / ("trapline-fuzz-scene-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Json scene = engine::Json::parse(text, nullptr, false);
    // With exceptions turned off, text that is not JSON comes back as a discarded value; there is
    // no scene to load then.
    if (scene.is_discarded()) return 0;
    engine::EngineConfig cfg;
    cfg.dataDir = dataDir;
    cfg.headless = true;
    engine::Engine e(cfg);
    try {
        e.LoadSceneFromJson(scene, "Fuzz", "scenes/Fuzz.json");
    } catch (const engine::ContentError&) {
        // Only a content error counts as a proper refusal; another exception type escapes and ends
        // the run as a finding.
        return 0;
    }
    for (int i = 0; i < 5; ++i) e.Frame(1.f / 60.f);
    return 0;
}
