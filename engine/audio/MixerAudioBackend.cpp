/*
 * Plays effects and music through SDL2_mixer on a device that open must have opened. Decoded
 * effects are cached by path, and playEffect notes the caller's id and gain for the channel it
 * gets, so that later calls can find the channel by id and rescale its volume. Only one piece of
 * music is loaded at a time.
 */
#include "audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace kb {

namespace {
constexpr const char* kTag = "Audio";
constexpr int kChannels = 32;

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too, where the
// mixer would only report the volume and not set it.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

// Returns null when there is no sound, after undoing the steps that had succeeded, so the caller
// can use another backend.
std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        KB_LOGI(kTag, "no audio subsystem (%s); sound is off", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        KB_LOGI(kTag, "no sound device (%s); sound is off", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    int channels = Mix_AllocateChannels(kChannels);
    // Sized by the number of channels the mixer reports, and both lists are indexed by channel
    // number.
    backend->channelIds.assign(channels, 0);
    backend->channelGains.assign(channels, 1.0f);
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Playback is halted before its data is freed, and the data is freed before the device closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music) Mix_FreeMusic(music);
    for (auto& [path, chunk] : chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The map owns the chunk; the pointer is good until unloadEffect or the destructor frees it.
Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& path) {
    if (auto it = chunks.find(path); it != chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        KB_LOGW(kTag, "cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;  // not cached: a later call logs again only if asked again after a fix
    }
    chunks[path] = chunk;
    return chunk;
}

bool MixerAudioBackend::preloadEffect(const std::string& path) { return chunkFor(path) != nullptr; }

void MixerAudioBackend::unloadEffect(const std::string& path) {
    auto it = chunks.find(path);
    if (it == chunks.end()) return;
    // A chunk must not be freed while a channel plays it.
    for (int ch = 0; ch < static_cast<int>(channelIds.size()); ++ch)
        if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second);
    chunks.erase(it);
}

bool MixerAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, float, float pan, float gain) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return false;
    // The first -1 takes any free channel. The last argument counts extra repeats, so 0 plays once
    // and -1 loops without end.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) return false;  // every channel busy: the effect is dropped
    if (ch >= static_cast<int>(channelIds.size())) {
        channelIds.resize(ch + 1, 0);
        channelGains.resize(ch + 1, 1.0f);
    }
    // Overwrites the id of the sound that used this channel before, so that older id no longer
    // finds it.
    channelIds[ch] = id;
    channelGains[ch] = gain;
    // Set on each play because a channel keeps the volume of its previous effect.
    Mix_Volume(ch, mixVolume(gain * effectsVolume));
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan gets quieter: pan 0.5 gives left 128 and right 255, pan -1
    // gives left 255 and right 0.
    auto left = static_cast<Uint8>(std::lround(255 * (pan <= 0 ? 1.0f : 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * (pan >= 0 ? 1.0f : 1.0f + pan)));
    Mix_SetPanning(ch, left, right);
    return true;
}

// Ids stay in the list after their sound ends, hence the Mix_Playing test. Paused channels still
// count as playing, so resumeEffect can find them. On -1 the callers do nothing.
int MixerAudioBackend::channelOf(unsigned id) const {
    for (int ch = 0; ch < static_cast<int>(channelIds.size()); ++ch)
        if (channelIds[ch] == id && Mix_Playing(ch)) return ch;
    return -1;
}

void MixerAudioBackend::stopEffect(unsigned id) {
    if (int ch = channelOf(id); ch >= 0) Mix_HaltChannel(ch);
}

void MixerAudioBackend::pauseEffect(unsigned id) {
    if (int ch = channelOf(id); ch >= 0) Mix_Pause(ch);
}

void MixerAudioBackend::resumeEffect(unsigned id) {
    if (int ch = channelOf(id); ch >= 0) Mix_Resume(ch);
}

void MixerAudioBackend::stopAllEffects() { Mix_HaltChannel(-1); }
void MixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }
void MixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

// Recomputed from the stored gains, so lowering and raising the volume loses nothing: gain 0.5 at
// volume 0.5 gives 32, and back at volume 1 gives 64.
void MixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    for (int ch = 0; ch < static_cast<int>(channelIds.size()); ++ch)
        Mix_Volume(ch, mixVolume(channelGains[ch] * effectsVolume));
}

bool MixerAudioBackend::loadMusic(const std::string& path) {
    if (music && musicPath == path) return true;
    // Loaded before the old piece is let go, so a failure leaves the current music playing.
    Mix_Music* loaded = Mix_LoadMUS(path.c_str());
    if (!loaded) {
        KB_LOGW(kTag, "cannot open music \"%s\": %s", path.c_str(), Mix_GetError());
        return false;
    }
    Mix_HaltMusic();
    if (music) Mix_FreeMusic(music);
    music = loaded;
    musicPath = path;
    return true;
}

// Preloading a different piece stops the one now playing, as loadMusic replaces it.
bool MixerAudioBackend::preloadMusic(const std::string& path) { return loadMusic(path); }

bool MixerAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!loadMusic(path)) return false;
    // 1 plays the piece once; −1 repeats it until stopped.
    return Mix_PlayMusic(music, loop ? -1 : 1) == 0;
}

void MixerAudioBackend::stopMusic(bool release) {
    Mix_HaltMusic();
    // Without release the piece stays loaded, and playing the same path again skips the file.
    if (release && music) {
        Mix_FreeMusic(music);
        music = nullptr;
        musicPath.clear();
    }
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }
void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }
void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }
// Mix_PlayingMusic also reports paused music as playing, hence the second test.
bool MixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

}  // namespace kb
