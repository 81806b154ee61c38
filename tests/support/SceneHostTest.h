// A fixture for tests that load the repository's scenes into one engine: the game's types
// registered, a quiet log, a data folder of its own, and no chapter player carried in from an
// earlier test.
#pragma once
#include <gtest/gtest.h>

#include "engine/DataTestSupport.h"
#include "engine/core/Engine.h"
#include "game/GameTypes.h"
#include "support/HostConfig.h"

namespace testhost {

class SceneHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameTypes(); }
    void SetUp() override { DropCarriedPlayer(host); }

    // Loads the scene and runs its first frame, so every Awake and Start has run.
    void LoadScene(const char* scene) {
        host.LoadSceneNow(scene);
        host.Frame(1 / 60.f);
    }

    datatest::QuietLog quiet;
    datatest::TempFolder data;
    engine::Engine host{Config(data.Path())};
};

}  // namespace testhost
