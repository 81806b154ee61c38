// SoundManager: the one owner of the game's music and sound effects; other components ask it for
// a sound by purpose and never touch an audio source themselves.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/media/Media.h"

namespace game {

class SoundManager : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<SoundManager>& b);

    // The live manager. A manager whose object was destroyed, or whose scene was unloaded, tests
    // false, so the first manager of a newly loaded scene takes over.
    static engine::Ref<SoundManager> Instance;

    // Scene-set: each names an object path whose AudioSource plays that sound, with the clip,
    // volume and looping given in the scene. Only the jump source may be left empty.
    engine::Ref<engine::AudioSource> audioSourceBg;        // background music
    engine::Ref<engine::AudioSource> audioSourceGameOver;  // death sound
    engine::Ref<engine::AudioSource> audioSourceHit;       // hit sound
    engine::Ref<engine::AudioSource> audioSourceJump;      // jump sound (optional)
    engine::Ref<engine::AudioSource> audioSourcePowerUp;   // coin sound
    engine::Ref<engine::AudioSource> audioSourceCheckpoint;  // checkpoint reached (optional)
    engine::Ref<engine::AudioSource> audioSourceGoal;        // goal jingle (optional)
    engine::Ref<engine::AudioSource> audioSourceLocked;      // a locked chapter tapped (optional)
    std::string audioClip;     // kept for the scenes; the game does not use it
    std::string curMusicName;  // kept for the scenes; the game does not use it

    // Every play request below is dropped while its source is already playing: a sound is never
    // restarted or layered over itself.
    // Starts the background music; fileName is not used (one track serves every chapter).
    void PlaySceneBg(const std::string& fileName);
    // Stops the background music if it is playing.
    void StopBg();
    void PlayGameOver();
    void PlayHit();
    // Does nothing when the scene gave no jump source.
    void PlayJump();
    // The coin sound, on audioSourcePowerUp.
    void PlayGetCoin();
    // Each does nothing when the scene gave no source for it.
    void PlayCheckpoint();
    void PlayGoal();
    void PlayLocked();

    // The player's volumes, 0..1: music scales the background source, effects every other one,
    // each from the volume the scene gave it. Sounds already playing change at once.
    void SetVolumes(float music, float effects);

    // Creation: a newcomer destroys its own object while another manager is live.
    void Awake() override;

private:
    // A short vibration, unless the player turned them off.
    void Buzz(float seconds);
    static constexpr float kDeathBuzz = 0.12f, kCheckpointBuzz = 0.05f;  // seconds
    // Every source with the volume the scene gave it, taken at creation.
    struct SceneVolume {
        engine::Ref<engine::AudioSource> source;
        float volume;
        bool music;
    };
    std::vector<SceneVolume> sceneVolumes_;

    static void PlayUnlessPlaying(const engine::Ref<engine::AudioSource>& source);
};

}  // namespace game
