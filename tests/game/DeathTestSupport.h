// Helpers for the death tests: a content folder of fixture templates (a failure panel that counts
// its entries, a death effect that removes itself), a sound manager whose sources never stay
// playing so every play request is counted, the four chapter managers, and a way to run a
// contact hook by hand and wait out its delayed call.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/flow/PanelManager.h"
#include "game/flow/SceneFourUIManager.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIBase.h"
#include "game/flow/UIManager.h"
#include "tests/game/PlayerTestSupport.h"

namespace deathtest {

// The fixture failure panel: counts how often it was entered.
class LosePanel : public game::UIBase {
public:
    int entered = 0;
    void DoOnEntering() override { ++entered; }
};

// The line GoDie writes when a death begins.
inline const std::string kDeathLine = "开始死亡了》》》》》》》》》》》》》》》》》》》》》》》False";

// What a contact row of the tables does: a death after `delay` seconds (0: at once; kNoDeath:
// never), and whether it plays the hit sound.
struct Row {
    const char* what;
    bool trigger;  // trigger entry, else collision entry
    const char* tag;
    float delay;
    bool hit;
    float otherY = 0;             // the other object's y
    const char* name = "other";  // the other object's name
};

inline constexpr float kNoDeath = -1;

class DeathTest : public playertest::GameTest {
protected:
    void SetUp() override {
        game::RegisterGameTypes();
        static bool registered = false;
        if (!registered) {
            registered = true;
            engine::TypeRegistry::Get().Add<LosePanel>("DeathTestLosePanel");
        }
        const auto& content = dir_.Path() / "content";
        std::filesystem::create_directories(content / "UI");
        std::filesystem::create_directories(content / "templates");
        datatest::WriteText(content / "project.json", R"({"layers": ["Default", "Ground", "Player"]})");
        datatest::WriteText(content / "UI" / "UILose.json",
                            R"({"name": "lose", "components": [{"type": "DeathTestLosePanel"}]})");
        datatest::WriteText(content / "templates" / "Poof.json",
                            R"({"name": "Poof", "components": [{"type": "PlayerEffect"}]})");
        NewEngine(content);
    }

    // The scene objects every death fixture shares: the sound manager and the four managers.
    static void AddServices(engine::Json& scene) {
        auto& objects = scene["objects"];
        objects.push_back(engine::Json::parse(R"({ "name": "Sound",
            "components": [{ "type": "SoundManager", "audioSourceGameOver": "Sound/GameOver",
                             "audioSourceHit": "Sound/Hit" }],
            "children": [
              { "name": "GameOver", "components": [{ "type": "AudioSource", "clip": "sounds/none" }] },
              { "name": "Hit", "components": [{ "type": "AudioSource", "clip": "sounds/none" }] } ] })"));
        for (const char* m : {"UIManager", "SceneTwoUIManager", "SceneThreeUIManager", "SceneFourUIManager"})
            objects.push_back({{"name", m}, {"components", {{{"type", m}}}}});
    }

    // The manager of chapter 1..4.
    static game::PanelManager* Manager(int chapter) {
        switch (chapter) {
            case 1: return game::UIManager::Instance();
            case 2: return game::SceneTwoUIManager::Instance();
            case 3: return game::SceneThreeUIManager::Instance();
            case 4: return game::SceneFourUIManager::Instance();
            default: return nullptr;
        }
    }
    // Chapters whose manager holds a panel, e.g. {2} after one death in chapter two.
    static std::vector<int> ChaptersWithPanels() {
        std::vector<int> out;
        for (int c = 1; c <= 4; ++c)
            if (!Manager(c)->StackedPanels().empty()) out.push_back(c);
        return out;
    }
    // Panel names on a chapter's stack, bottom first.
    static std::vector<std::string> Stack(int chapter) {
        std::vector<std::string> out;
        for (game::UIBase* p : Manager(chapter)->StackedPanels()) out.push_back(p ? p->gameObject()->name : "?");
        return out;
    }

    int DeathEffects() {
        int n = 0;
        E().ForEachObject([&](engine::GameObject* o) { n += o->name == "Poof"; });
        return n;
    }

    // An object that a contact of the player could meet: tag, name, position and, for
    // trigger rows, a trigger collider.
    engine::GameObject* Other(const std::string& tag, const std::string& name, engine::Vec3 at) {
        engine::GameObject* o = E().CreateObject(name);
        o->tag = tag;
        o->transform().SetPosition(at);
        return o;
    }

    // Checks when the death of a touch made at game time `from` comes: not in the last frame
    // before `delay` has passed, but by the frame after (0: at once; negative: never). `dead`
    // reads the latch.
    template <class Dead>
    void ExpectDeathAfter(double from, float delay, Dead dead) {
        if (delay < 0) {
            while (E().time().time < from + 1.5) E().Frame(kDt);
            EXPECT_FALSE(dead()) << "no death expected";
            return;
        }
        if (delay > 0) {
            while (E().time().time + kDt < from + delay - 1e-3) E().Frame(kDt);
            EXPECT_FALSE(dead()) << "death came before " << delay << " s";
            Frames(2);
        }
        EXPECT_TRUE(dead()) << "no death " << delay << " s after the touch";
    }

    playertest::CountingAudio audio_;
};

}  // namespace deathtest
