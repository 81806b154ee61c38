/*
 * Plays the game's music and effects through eight audio sources set in the scene, and adds a
 * vibration to game over and checkpoint. Awake claims the shared Instance and notes each source's
 * scene volume; SetVolumes later scales from those notes, so it has no effect before Awake has
 * run. The play methods share one rule: a source that is already sounding is left alone.
 */
#include "game/progress/SoundManager.h"

#include "game/progress/PlayerSettings.h"

#include "engine/core/Engine.h"

namespace game {

engine::Ref<SoundManager> SoundManager::Instance;

void SoundManager::Describe(engine::TypeBuilder<SoundManager>& b) {
    b.Field("audioSourceBg", &SoundManager::audioSourceBg)
        .Field("audioSourceGameOver", &SoundManager::audioSourceGameOver)
        .Field("audioSourceHit", &SoundManager::audioSourceHit)
        .Field("audioSourceJump", &SoundManager::audioSourceJump)
        .Field("audioSourcePowerUp", &SoundManager::audioSourcePowerUp)
        .Field("audioSourceCheckpoint", &SoundManager::audioSourceCheckpoint)
        .Field("audioSourceGoal", &SoundManager::audioSourceGoal)
        .Field("audioSourceLocked", &SoundManager::audioSourceLocked)
        .Field("audioClip", &SoundManager::audioClip)
        .Field("curMusicName", &SoundManager::curMusicName)
        .OpFn("PlaySceneBg", [](SoundManager& s) { s.PlaySceneBg(""); })
        .Op("StopBg", &SoundManager::StopBg)
        .Op("PlayGameOver", &SoundManager::PlayGameOver)
        .Op("PlayHit", &SoundManager::PlayHit)
        .Op("PlayJump", &SoundManager::PlayJump)
        .Op("PlayGetCoin", &SoundManager::PlayGetCoin)
        .Op("PlayCheckpoint", &SoundManager::PlayCheckpoint)
        .Op("PlayGoal", &SoundManager::PlayGoal)
        .Op("PlayLocked", &SoundManager::PlayLocked);
}

// A second manager destroys its whole game object and returns before noting any volumes, so the
// first one stays in charge.
void SoundManager::Awake() {
    if (Instance && Instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    for (const engine::Ref<engine::AudioSource>* ref :
         {&audioSourceBg, &audioSourceGameOver, &audioSourceHit, &audioSourceJump, &audioSourcePowerUp,
          &audioSourceCheckpoint, &audioSourceGoal, &audioSourceLocked})
        if (engine::AudioSource* s = ref->get()) sceneVolumes_.push_back({*ref, s->volume, ref == &audioSourceBg});
}

// Scales from the noted scene volume, not the current one, so repeated calls do not compound: a
// source set to 0.5 goes to 0.2 at music 0.4, and back to 0.5 at 1. Settings outside 0 to 1 are
// clamped.
void SoundManager::SetVolumes(float music, float effects) {
    for (const SceneVolume& v : sceneVolumes_) {
        engine::AudioSource* s = v.source.get();
        if (!s) continue;
        s->volume = v.volume * engine::Clamp(v.music ? music : effects, 0.f, 1.f);
        if (engine::AudioDevice::current && s->isPlaying()) engine::AudioDevice::current->SetVolume(*s);
    }
}

// A request made while the source is sounding is dropped, neither restarted nor queued; an unset
// source is silently skipped.
void SoundManager::PlayUnlessPlaying(const engine::Ref<engine::AudioSource>& source) {
    engine::AudioSource* s = source.get();
    if (s && !s->isPlaying()) s->Play();
}

void SoundManager::PlaySceneBg(const std::string& /*fileName*/) { PlayUnlessPlaying(audioSourceBg); }

void SoundManager::StopBg() {
    if (engine::AudioSource* s = audioSourceBg.get(); s && s->isPlaying()) s->Stop();
}

// The buzz does not depend on the sound: it is requested even when the source is already playing.
void SoundManager::PlayGameOver() {
    PlayUnlessPlaying(audioSourceGameOver);
    Buzz(kDeathBuzz);
}

void SoundManager::PlayHit() { PlayUnlessPlaying(audioSourceHit); }

void SoundManager::PlayJump() { PlayUnlessPlaying(audioSourceJump); }

void SoundManager::PlayGetCoin() { PlayUnlessPlaying(audioSourcePowerUp); }

void SoundManager::PlayCheckpoint() {
    PlayUnlessPlaying(audioSourceCheckpoint);
    Buzz(kCheckpointBuzz);
}

// With no stored setting the default of 1 applies, so vibration is on until a 0 is saved.
void SoundManager::Buzz(float seconds) {
    // The player may have turned it off in the settings.
    if (engine().CanBuzz() && engine().prefs().GetInt(settings_keys::kVibration, 1) != 0) engine().Buzz(seconds);
}

void SoundManager::PlayGoal() { PlayUnlessPlaying(audioSourceGoal); }

void SoundManager::PlayLocked() { PlayUnlessPlaying(audioSourceLocked); }

}  // namespace game
