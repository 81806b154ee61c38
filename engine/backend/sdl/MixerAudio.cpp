/*
 * Plays audio sources through SDL_mixer. Open starts the device, publishes this object as the
 * current one and hands the sound files to a loader; WaitForSounds collects the results into the
 * chunk cache that Play reads through Chunk. A playing source and its channel are tied from both
 * sides, by the source's channel number and the owners_ entry, and later calls act only while the
 * two agree.
 */
#include "engine/backend/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"

namespace engine {

MixerAudio::~MixerAudio() {
    if (AudioDevice::current == this) AudioDevice::current = nullptr;
    // The join comes before the device closes: the thread decodes against the open device, and its
    // chunks must reach chunks_ for the loop below to free them.
    WaitForSounds();
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warn(std::string("No sound device (") + SDL_GetError() + "): the game runs silently");
        return false;
    }
    audioInit_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warn(std::string("No sound device (") + Mix_GetError() + "): the game runs silently");
        // Nothing is played this run: SDL would otherwise go on looking for devices every few
        // seconds, each look a page of the sound library's complaints in the log.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit_ = false;
        return false;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
    AudioDevice::current = this;
    StartLoader();
    return true;
}

void MixerAudio::StartLoader() {
    if (!Engine::Exists()) return;
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code ec;
    const std::filesystem::path folder = Engine::Get().resources().Root() / "sounds";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (p.extension() == ".wav" && entry.is_regular_file(ec)) files.emplace_back("sounds/" + p.stem().string(), p);
    }
    if (files.empty()) return;
    std::sort(files.begin(), files.end());
    auto decode = [this, files = std::move(files)] {
        for (const auto& [clip, path] : files) {
            Loaded l{clip, Mix_LoadWAV(path.string().c_str()), {}};
            // SDL keeps its error text per thread, so the reason is copied here; the game thread
            // could not read it after the join.
            if (!l.chunk) l.error = Mix_GetError();
            loaded_.push_back(std::move(l));
        }
    };
#ifdef __EMSCRIPTEN__
    decode();  // a page without threads decodes at once, before its first frame
#else
    // Decoding reads only the device's format, which stays fixed while the device is open.
    try {
        loader_ = std::make_unique<std::thread>(std::move(decode));
    } catch (const std::system_error&) {
        decode();  // no thread to be had: decode now
    }
#endif
    if (!loader_) WaitForSounds();
}

void MixerAudio::WaitForSounds() {
    if (loader_) {
        loader_->join();
        loader_.reset();
    }
    for (Loaded& l : loaded_) {
        if (!l.chunk) Log::Warn("Sound " + l.clip + " cannot be played: " + l.error);
        chunks_.emplace(l.clip, l.chunk);
    }
    loaded_.clear();
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    WaitForSounds();
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (Engine::Exists()) {
        if (auto path = Engine::Get().resources().Resolve(clip + ".wav")) {
            ++loadsAtPlay_;
            chunk = Mix_LoadWAV(path->string().c_str());
            if (!chunk) Log::Warn("Sound " + clip + " cannot be played: " + Mix_GetError());
        } else {
            Log::Warn("Sound " + clip + " is missing (content/" + clip + ".wav)");
        }
    }
    chunks_.emplace(clip, chunk);
    return chunk;
}

// Channels are reused, so the number alone proves nothing. If A's sound on channel 3 ends and B is
// given that channel, owners_[3] holds B's handle, and A, still storing 3, can no longer stop B or
// change its volume.
bool MixerAudio::Owns(const AudioSource& s) const {
    return s.channel >= 0 && s.channel < kChannels && owners_[static_cast<size_t>(s.channel)] == s.handle();
}

void MixerAudio::Play(AudioSource& s) {
    if (!open_ || s.clip.empty()) return;
    Mix_Chunk* chunk = Chunk(s.clip);
    if (!chunk) return;
    // A source plays one sound at a time: playing again starts its clip over.
    if (Owns(s)) Mix_HaltChannel(s.channel);
    // The first -1 asks for any free channel; the call returns -1 when all are busy, and the sound
    // is then dropped. A loop count of -1 repeats without end, 0 plays once.
    int ch = Mix_PlayChannel(-1, chunk, s.loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        s.channel = -1;
        return;
    }
    s.channel = ch;
    owners_[static_cast<size_t>(ch)] = s.handle();
    // Volume belongs to the channel and outlasts the sound before, so it is set at each play,
    // after owners_ is filled because SetVolume ignores a source that fails Owns.
    SetVolume(s);
}

void MixerAudio::Stop(AudioSource& s) {
    if (!open_ || !Owns(s)) return;
    Mix_HaltChannel(s.channel);
    owners_[static_cast<size_t>(s.channel)] = {};
    s.channel = -1;
}

void MixerAudio::SetVolume(AudioSource& s) {
    if (!open_ || !Owns(s)) return;
    Mix_Volume(s.channel, static_cast<int>(std::lround(Clamp01(s.volume) * MIX_MAX_VOLUME)));
}

void MixerAudio::SetPaused(bool paused) {
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

// Mix_Playing also counts paused channels, so a sound held by SetPaused still reports true.
bool MixerAudio::Sounding(const AudioSource& s) const {
    return open_ && Owns(s) && Mix_Playing(s.channel) != 0;
}

}  // namespace engine
