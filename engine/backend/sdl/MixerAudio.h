// MixerAudio: the sound device on SDL2_mixer. Audio sources play their clip ("sounds/jump" is
// content/sounds/jump.wav) on a channel of their own at their volume, looping if they loop.
// Without a sound device the game runs silently (said once in the log); a missing clip is
// skipped silently after one log line.
// Every sound of the resource folder's sounds/ is decoded when the device opens, on a loader
// thread of its own, so playing one at play costs the game thread no decoding: the loader is
// waited for (once) before the first sound plays, and the host waits for it before the first
// frame. A clip outside sounds/ is still loaded when it is first played.
#pragma once
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/media/Media.h"

struct Mix_Chunk;

namespace engine {

class MixerAudio : public AudioDevice {
public:
    MixerAudio() = default;
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the device and makes this the current one; false (and one log line) without a device.
    bool Open();
    bool isOpen() const { return open_; }

    void Play(AudioSource& s) override;
    void Stop(AudioSource& s) override;
    void SetVolume(AudioSource& s) override;

    // Holds every channel while the game stands still in the background, and lets them go on.
    void SetPaused(bool paused);

    // True while the source's clip is sounding on its channel (tests listen through this).
    bool Sounding(const AudioSource& s) const;
    static constexpr int kChannels = 32;

    // Waits until the sounds decoded at Open are ready (at once when they are, or none were).
    void WaitForSounds();
    // How many clips were read and decoded on the playing thread, at their first play.
    int loadsAtPlay() const { return loadsAtPlay_; }

private:
    Mix_Chunk* Chunk(const std::string& clip);
    bool Owns(const AudioSource& s) const;
    // Starts decoding every .wav of the resources' sounds/ folder on the loader thread.
    void StartLoader();

    bool open_ = false;
    bool audioInit_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, already reported
    std::vector<Handle> owners_ = std::vector<Handle>(kChannels);
    // The loader's results ("sounds/jump" and its chunk, nullptr with the reason on failure),
    // read by the game thread only once the loader is joined.
    struct Loaded {
        std::string clip;
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    std::vector<Loaded> loaded_;
    std::unique_ptr<std::thread> loader_;
    int loadsAtPlay_ = 0;
};

}  // namespace engine
