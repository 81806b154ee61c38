// MixerAudio: the sound device on SDL2_mixer. Audio sources play their clip ("sounds/jump" is
// content/sounds/jump.wav) on a channel of their own at their volume, looping if they loop.
// Without a sound device the game runs silently (said once in the log); a missing clip is
// skipped silently after one log line.
#pragma once
#include <string>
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

private:
    Mix_Chunk* Chunk(const std::string& clip);
    bool Owns(const AudioSource& s) const;

    bool open_ = false;
    bool audioInit_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, already reported
    std::vector<Handle> owners_ = std::vector<Handle>(kChannels);
};

}  // namespace engine
