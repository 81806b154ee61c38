// Helpers shared by the engine contract tests: an engine on a private data folder, fixture scenes
// from JSON text, and a trace that test components write their hooks into.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"
#include "tests/engine/DataTestSupport.h"

namespace enginetest {

// What the test components saw, in order ("label.Hook").
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> lines;
    return lines;
}
inline void Note(std::string line) { Trace().push_back(std::move(line)); }

// The lines of the trace that start with `prefix`.
inline std::vector<std::string> TraceOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : Trace())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

inline bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x == s) return true;
    return false;
}

// Position of the first `s` in v, or -1.
inline int IndexOf(const std::vector<std::string>& v, const std::string& s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) return static_cast<int>(i);
    return -1;
}

// The small content folder of the engine tests (templates and scenes for fixtures).
inline std::filesystem::path FixtureContent() { return std::filesystem::path(TRAPLINE_TEST_FIXTURES) / "engine"; }

class EngineTest : public ::testing::Test {
protected:
    // Empty: the game's own content folder (its project settings name the layers).
    virtual std::filesystem::path ContentDir() const { return {}; }

    void SetUp() override {
        game::RegisterGameTypes();
        Trace().clear();
        NewEngine();
    }
    // A fresh engine (clock at zero) on the same data folder.
    void NewEngine() {
        engine_.reset();
        engine::EngineConfig cfg;
        cfg.dataDir = dir_.Path() / "data";
        cfg.contentDir = ContentDir();
        engine_ = std::make_unique<engine::Engine>(cfg);
    }
    void TearDown() override {
        engine_.reset();
        Trace().clear();
    }

    engine::Engine& E() { return *engine_; }

    // Builds a scene from JSON text: either a list of objects or {"objects": [...]}.
    void Load(const std::string& json, const std::string& name = "Fixture") {
        E().LoadSceneFromJson(engine::Json::parse(json), name, name + ".json");
    }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) E().Frame(dt);
    }
    engine::GameObject* Obj(const std::string& path) {
        engine::GameObject* o = E().FindByPath(path);
        EXPECT_NE(o, nullptr) << "no object at " << path;
        return o;
    }

    datatest::TempFolder dir_;
    datatest::QuietLog quiet_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace enginetest
