#include "game/progress/SoundManager.h"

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

void SoundManager::Awake() {
    if (Instance && Instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
}

void SoundManager::PlayUnlessPlaying(const engine::Ref<engine::AudioSource>& source) {
    engine::AudioSource* s = source.get();
    if (s && !s->isPlaying()) s->Play();
}

void SoundManager::PlaySceneBg(const std::string& /*fileName*/) { PlayUnlessPlaying(audioSourceBg); }

void SoundManager::StopBg() {
    if (engine::AudioSource* s = audioSourceBg.get(); s && s->isPlaying()) s->Stop();
}

void SoundManager::PlayGameOver() { PlayUnlessPlaying(audioSourceGameOver); }

void SoundManager::PlayHit() { PlayUnlessPlaying(audioSourceHit); }

void SoundManager::PlayJump() { PlayUnlessPlaying(audioSourceJump); }

void SoundManager::PlayGetCoin() { PlayUnlessPlaying(audioSourcePowerUp); }

void SoundManager::PlayCheckpoint() { PlayUnlessPlaying(audioSourceCheckpoint); }

void SoundManager::PlayGoal() { PlayUnlessPlaying(audioSourceGoal); }

void SoundManager::PlayLocked() { PlayUnlessPlaying(audioSourceLocked); }

}  // namespace game
