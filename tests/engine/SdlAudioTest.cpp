// Sound through SDL2_mixer: a source's clip plays on a channel of its own at its volume until it
// is stopped or its object switched off; a missing clip is skipped after one log line; without a
// sound device the game goes on silently and says so once.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "engine/backend/sdl/MixerAudio.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

class SdlAudioTest : public enginetest::EngineTest {
protected:
    // The jump is looped, so its short clip cannot run out (and free its channel) on a busy
    // machine before the test has looked at it.
    void LoadSources() {
        Load(R"([
          {"name": "Jump", "components": [{"type": "AudioSource", "clip": "sounds/jump", "volume": 0.5, "loop": true}]},
          {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/bg", "loop": true}]},
          {"name": "Ghost", "components": [{"type": "AudioSource", "clip": "sounds/nothere"}]}
        ])");
    }
    engine::AudioSource* Source(const std::string& path) { return Obj(path)->GetComponent<engine::AudioSource>(); }
    static int Count(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(SdlAudioTest, SourcesPlayOnTheirOwnChannelsAtTheirVolumeUntilStopped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LoadSources();
    engine::LogCapture log;
    engine::MixerAudio audio;
    ASSERT_TRUE(audio.Open());
    EXPECT_EQ(engine::AudioDevice::current, &audio);

    engine::AudioSource* jump = Source("Jump");
    engine::AudioSource* music = Source("Music");
    jump->Play();
    music->Play();
    EXPECT_TRUE(audio.Sounding(*jump));
    EXPECT_TRUE(audio.Sounding(*music));
    ASSERT_GE(jump->channel, 0);
    EXPECT_NE(jump->channel, music->channel);
    EXPECT_EQ(Mix_Volume(jump->channel, -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(music->channel, -1), MIX_MAX_VOLUME);

    jump->Stop();
    EXPECT_FALSE(audio.Sounding(*jump));
    EXPECT_TRUE(audio.Sounding(*music)) << "stopping one source leaves the others";
    Obj("Music")->SetActive(false);
    EXPECT_FALSE(audio.Sounding(*music)) << "a source switched off falls silent";

    // A missing clip: nothing plays, and the log says so once.
    Source("Ghost")->Play();
    Source("Ghost")->Play();
    EXPECT_FALSE(audio.Sounding(*Source("Ghost")));
    EXPECT_EQ(Count(log.Lines(), "sounds/nothere"), 1);
}

TEST_F(SdlAudioTest, AChaptersFirstFrameAndItsFirstSoundsDecodeNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::MixerAudio audio;
    ASSERT_TRUE(audio.Open());
    // Chapter one's music starts on its first frame; the jump and the checkpoint come later.
    E().LoadSceneNow("SceneOne");
    Frames(1);
    bool musicSounds = false;
    for (engine::AudioSource* s : E().FindObjectsOfType<engine::AudioSource>())
        musicSounds = musicSounds || (s->clip == "sounds/bg" && audio.Sounding(*s));
    EXPECT_TRUE(musicSounds) << "the chapter's music plays from its first frame";
    for (engine::AudioSource* s : E().FindObjectsOfType<engine::AudioSource>()) s->Play();
    EXPECT_EQ(audio.loadsAtPlay(), 0) << "a sound was read and decoded on the game thread as it played";
}

TEST_F(SdlAudioTest, WithoutADeviceTheGameRunsSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LoadSources();
    engine::LogCapture log;
    {
        engine::MixerAudio audio;
        EXPECT_FALSE(audio.Open());
        EXPECT_EQ(engine::AudioDevice::current, nullptr);
        Source("Jump")->Play();  // the model still plays; nothing sounds
        EXPECT_TRUE(Source("Jump")->isPlaying());
        Frames(3);
    }
    EXPECT_EQ(Count(log.Lines(), "No sound device"), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
