// SoundManager: one live manager, and a sound whose source is still playing is never restarted.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/progress/PlayerSettings.h"
#include "game/progress/SoundManager.h"
#include "tests/game/PlayerTestSupport.h"

namespace {

using engine::AudioSource;
using game::SoundManager;

// A silent WAV of `seconds` (8-bit mono, 8000 Hz): the host reads its length from the header.
void WriteSilentWav(const std::filesystem::path& file, float seconds) {
    // At 8-bit mono one sample is one byte, so the sample count also serves as the data size and
    // the rate as bytes per second; 0.25 s gives 2000 of each.
    const uint32_t rate = 8000;
    const auto samples = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, so 2000 samples give 2036.
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate);  // bytes per second
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    // Unsigned 8-bit samples rest at 0x80, not 0, so this value is silence.
    out << std::string(samples, '\x80');
}

class SoundManagerTest : public playertest::GameTest {
protected:
    // At 60 frames a second this is 15 frames, which the waits in the tests are chosen around.
    static constexpr float kClip = 0.25f;  // seconds

    void SetUp() override {
        game::RegisterGameTypes();
        std::filesystem::create_directories(dir_.Path() / "content" / "sounds");
        // The clip is in place before the engine is created on this content folder.
        WriteSilentWav(dir_.Path() / "content" / "sounds" / "short.wav", kClip);
        NewEngine(dir_.Path() / "content");
    }

    // A manager with its five sources on children named after their purpose; `withJump` false
    // leaves the jump source empty.
    SoundManager* MakeManager(const std::string& name = "SoundManager", bool withJump = true) {
        engine::GameObject* root = E().CreateObject(name);
        // The component is added before its sources exist, so its creation hook runs with all five
        // empty. While another manager lives, the new one would remove itself, so destroy the old
        // one first.
        auto* m = root->AddComponent<SoundManager>();
        auto source = [&](const char* child, bool loop) {
            auto* s = E().CreateObject(child, root)->AddComponent<AudioSource>();
            s->clip = "sounds/short";
            s->loop = loop;
            return engine::Ref<AudioSource>(s);
        };
        m->audioSourceBg = source("Bg", true);
        m->audioSourceGameOver = source("GameOver", false);
        m->audioSourceHit = source("Hit", false);
        if (withJump) m->audioSourceJump = source("Jump", false);
        m->audioSourcePowerUp = source("PowerUp", false);
        return m;
    }

    // Counts are kept by the name of the source's object; all sources share one clip, so only the
    // child names tell them apart.
    playertest::CountingAudio audio_;
};

TEST_F(SoundManagerTest, EachEffectPlaysOnceUntilItsClipHasEnded) {
    struct Case {
        const char* source;
        std::function<void(SoundManager&)> play;
    };
    const Case cases[] = {
        {"GameOver", [](SoundManager& m) { m.PlayGameOver(); }},
        {"Hit", [](SoundManager& m) { m.PlayHit(); }},
        {"Jump", [](SoundManager& m) { m.PlayJump(); }},
        {"PowerUp", [](SoundManager& m) { m.PlayGetCoin(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The counter outlives each case, and the total below must cover this case alone.
        audio_.plays.clear();
        SoundManager* m = MakeManager();
        c.play(*m);
        EXPECT_EQ(audio_.Plays(c.source), 1);
        EXPECT_EQ(audio_.TotalPlays(), 1);
        Frames(6);  // 0.1 s: still playing, so the request is dropped
        c.play(*m);
        EXPECT_EQ(audio_.Plays(c.source), 1);
        // 18 frames, or 0.3 s, have now passed since the first play.
        Frames(12);  // past the 0.25 s clip
        c.play(*m);
        EXPECT_EQ(audio_.Plays(c.source), 2);
        // The old manager must be gone before the next case makes its own, or the new one would
        // remove itself.
        E().Destroy(m->gameObject());
        Frames(1);
    }
}

TEST_F(SoundManagerTest, MusicKeepsPlayingUntilStoppedThenStartsAgain) {
    SoundManager* m = MakeManager();
    m->PlaySceneBg("SceneOne");
    // One second is four clip lengths; a source that did not loop would have ended, and the next
    // request would count as a second play.
    Frames(60);  // longer than the clip: the music loops
    m->PlaySceneBg("SceneTwo");
    EXPECT_EQ(audio_.Plays("Bg"), 1);
    m->StopBg();
    EXPECT_EQ(audio_.stops["Bg"], 1);
    m->StopBg();  // not playing: nothing to stop
    EXPECT_EQ(audio_.stops["Bg"], 1);
    m->PlaySceneBg("");
    EXPECT_EQ(audio_.Plays("Bg"), 2);
    EXPECT_TRUE(m->audioSourceBg->isPlaying());
}

TEST_F(SoundManagerTest, WithoutAJumpSourceJumpsAreSilent) {
    SoundManager* m = MakeManager("SoundManager", false);
    m->PlayJump();
    // Calling the operation by name also reports success when there is no source to play.
    EXPECT_TRUE(m->CallOperation("PlayJump"));
    EXPECT_EQ(audio_.TotalPlays(), 0);
    m->PlayHit();
    EXPECT_EQ(audio_.Plays("Hit"), 1);
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndCallsGoToTheFirst) {
    SoundManager* first = MakeManager("First");
    engine::GameObject* secondObj = E().CreateObject("Second");
    secondObj->AddComponent<SoundManager>();
    // The second manager is already on its way out when AddComponent returns, before any frame has
    // run.
    EXPECT_FALSE(secondObj->alive());
    EXPECT_EQ(SoundManager::Instance.get(), first);
    Frames(1);
    ASSERT_TRUE(SoundManager::Instance);
    // The second manager had no sources, so a counted play can only come from the first.
    SoundManager::Instance->PlayHit();
    EXPECT_EQ(audio_.Plays("Hit"), 1);
}

TEST_F(SoundManagerTest, TheFirstManagerOfANewSceneTakesOver) {
    // Order matters: "Sounds" comes first and becomes the instance, so "Extra" is the one that
    // goes.
    const std::string scene = R"({"objects": [
        { "name": "Sounds", "components": [ { "type": "SoundManager", "audioSourceHit": "Sounds/Hit" } ],
          "children": [ { "name": "Hit", "components": [ { "type": "AudioSource", "clip": "sounds/short" } ] } ] },
        { "name": "Extra", "components": [ { "type": "SoundManager" } ] } ]})";
    Load(scene, "One");
    ASSERT_TRUE(SoundManager::Instance);
    // The handle is kept instead of a pointer because the first manager goes with its scene, and a
    // new object could reuse its address.
    const engine::Handle one = SoundManager::Instance.handle();
    EXPECT_EQ(E().FindByName("Extra"), nullptr);
    Load(scene, "Two");
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_NE(SoundManager::Instance.handle(), one);
    EXPECT_EQ(SoundManager::Instance->gameObject()->name, "Sounds");
    SoundManager::Instance->PlayHit();
    EXPECT_EQ(audio_.Plays("Hit"), 1);
}

}  // namespace

namespace {

// A death and a checkpoint buzz the device where the host has a buzzer, unless the player turned
// vibration off in the settings; other sounds never buzz.
TEST_F(SoundManagerTest, DeathsAndCheckpointsBuzzUnlessTurnedOff) {
    std::vector<float> buzzes;
    E().SetBuzzer([&](float s) { buzzes.push_back(s); });
    SoundManager* m = MakeManager();
    m->PlayGameOver();
    m->PlayCheckpoint();  // no checkpoint source here: silent, but still felt
    m->PlayHit();
    m->PlayJump();
    ASSERT_EQ(buzzes.size(), 2u);
    EXPECT_GT(buzzes[0], buzzes[1]);  // a death is felt longer than a checkpoint
    EXPECT_LE(buzzes[0], 0.25f);      // and both are short
    E().prefs().SetInt(game::settings_keys::kVibration, 0);
    Frames(20);
    m->PlayGameOver();
    m->PlayCheckpoint();
    EXPECT_EQ(buzzes.size(), 2u);
    E().SetBuzzer({});
    E().prefs().SetInt(game::settings_keys::kVibration, 1);
    Frames(20);
    m->PlayGameOver();  // a host without a buzzer: nothing to call, nothing breaks
    EXPECT_EQ(buzzes.size(), 2u);
}

}  // namespace
