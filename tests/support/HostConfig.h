// The host settings game tests start an engine with: a data folder of their own and, when
// given, a content folder of their own (else the repository's content/).
#pragma once
#include <filesystem>

#include "engine/core/Engine.h"
#include "game/player/PlayerOne.h"

namespace testhost {

inline engine::EngineConfig Config(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir = {}) {
    engine::EngineConfig c;
    c.dataDir = dataDir;
    c.contentDir = contentDir;
    return c;
}

// Removes the chapter player an earlier scene (or test) left behind: the one of chapters one to
// three outlives its scene, and a new scene's own player would give way to it.
inline void DropCarriedPlayer(engine::Engine& host) {
    if (!game::PlayerOne::Instance) return;
    host.Destroy(game::PlayerOne::Instance->gameObject());
    host.Frame(0);
}

}  // namespace testhost
