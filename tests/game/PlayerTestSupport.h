// Helpers for the player and sound tests: an engine on a private data folder with the game's
// types, a flat-floor fixture with a player body, input shorthands, and an audio device that
// counts what it is asked to play.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "tests/engine/DataTestSupport.h"

namespace playertest {

// Counts Play and Stop per source while installed; puts the previous device back afterwards.
class CountingAudio : public engine::AudioDevice {
public:
    CountingAudio() : previous_(current) { current = this; }
    ~CountingAudio() override { current = previous_; }
    CountingAudio(const CountingAudio&) = delete;
    CountingAudio& operator=(const CountingAudio&) = delete;

    void Play(engine::AudioSource& s) override { ++plays[s.gameObject()->name]; }
    void Stop(engine::AudioSource& s) override { ++stops[s.gameObject()->name]; }
    void SetVolume(engine::AudioSource&) override {}
    int Plays(const std::string& objectName) const {
        auto it = plays.find(objectName);
        return it == plays.end() ? 0 : it->second;
    }
    int TotalPlays() const {
        int n = 0;
        for (auto& [k, v] : plays) n += v;
        return n;
    }

    std::map<std::string, int> plays, stops;

private:
    engine::AudioDevice* previous_;
};

// Options of the fixture player body.
struct BodyOptions {
    float gravityScale = 0.92f;
    float linearDrag = 0;  // > 0 caps the fall speed at about g * gravityScale / linearDrag
    float startY = -0.545f;  // resting on the floor (top at y = -1, radius 0.45)
    std::string extraComponents;  // more component entries for the player, each followed by ","
};

// A floor from x = -20 to x = 20 with its top at y = -1, and a player "Player" at x = 0 with a
// body, a circle collider, an animator without a controller, a foot marker and a dust effect.
inline std::string FloorAndPlayer(const BodyOptions& o = {}) {
    return R"({"objects": [
      { "name": "Floor", "layer": "Ground", "position": [-20, -3, 0],
        "components": [
          { "type": "Tilemap", "rows": ["########################################",
                                        "########################################"] },
          { "type": "TilemapCollider2D", "friction": 0.4 } ] },
      { "name": "Player", "tag": "Player", "layer": "Player", "position": [0, )" +
           std::to_string(o.startY) + R"(, 0],
        "components": [
          { "type": "Rigidbody2D", "freezeRotation": true, "gravityScale": )" +
           std::to_string(o.gravityScale) + R"(, "linearDrag": )" + std::to_string(o.linearDrag) + R"( },
          { "type": "CircleCollider2D", "radius": 0.45, "friction": 0.4 },
          { "type": "Animator" },
          )" + o.extraComponents +
           R"(
          { "type": "PlayerOne", "ground": ["Ground"], "groundObject": "Player/Foot", "playerPs": "Player/Dust" } ],
        "children": [
          { "name": "Foot", "position": [0, -0.4, 0] },
          { "name": "Dust", "position": [0, -0.45, 0], "components": [ { "type": "ParticleSystem" } ] } ] }
    ]})";
}

// The sound manager of the game's template, for fixtures that want to hear jumps.
inline constexpr const char* kSoundManagerEntry = R"({ "template": "templates/SoundManager" })";

class GameTest : public ::testing::Test {
protected:
    // Runs the collision or trigger entry of `handler` with `other`, as the physics would.
    template <class Handler>
    static void Touch(Handler& handler, engine::GameObject* other, bool trigger) {
        if (trigger) {
            auto* c = other->GetComponent<engine::BoxCollider2D>();
            if (!c) {
                c = other->AddComponent<engine::BoxCollider2D>();
                c->isTrigger = true;
            }
            handler.OnTriggerEnter2D(c);
        } else {
            engine::Collision2D hit;
            hit.gameObject = other;
            handler.OnCollisionEnter2D(hit);
        }
    }

    void SetUp() override {
        game::RegisterGameTypes();
        NewEngine();
    }
    void TearDown() override { engine_.reset(); }

    // A fresh engine on this test's data folder; empty contentDir means the game's content.
    void NewEngine(const std::filesystem::path& contentDir = {}) {
        engine_.reset();
        engine::EngineConfig cfg;
        cfg.dataDir = dir_.Path() / "data";
        cfg.contentDir = contentDir;
        engine_ = std::make_unique<engine::Engine>(cfg);
    }

    engine::Engine& E() { return *engine_; }
    void Load(const std::string& json, const std::string& name = "Fixture") {
        E().LoadSceneFromJson(engine::Json::parse(json), name, name + ".json");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E().Frame(kDt);
    }
    // A press and release of Space within one frame: "Jump" is down in that frame.
    void TapJump() {
        E().input().QueueKey(engine::Key::Space, true);
        E().input().QueueKey(engine::Key::Space, false);
        E().Frame(kDt);
    }
    // Runs frames until `done` holds (at most `limit`); false if it never did.
    template <class F>
    bool FramesUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            E().Frame(kDt);
        }
        return done();
    }

    static constexpr float kDt = 1.f / 60.f;

    datatest::TempFolder dir_;
    datatest::QuietLog quiet_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace playertest
