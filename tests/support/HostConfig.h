// The host settings game tests start an engine with: a data folder of their own and, when
// given, a content folder of their own (else the repository's content/).
#pragma once
#include <filesystem>

#include "engine/core/Engine.h"

namespace testhost {

inline engine::EngineConfig Config(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir = {}) {
    engine::EngineConfig c;
    c.dataDir = dataDir;
    c.contentDir = contentDir;
    return c;
}

}  // namespace testhost
