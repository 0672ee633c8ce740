/*
 * Plays effects and music through SDL_mixer. Effects are decoded once per path and cached, and
 * each one played takes a mixer channel. Two vectors indexed by channel remember the effect's id
 * and gain, which is how later stop, pause and volume calls reach it. Music has a single slot
 * whose path is remembered, so playing the same file again skips loading.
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

// Maps 0..1 to the mixer's 0..MIX_MAX_VOLUME (128), so 0.5 gives 64. The clamp matters because the
// mixer takes a negative volume as a query and changes nothing.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        KB_LOGI(kTag, "no audio subsystem (%s); sound is off", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Each failure path undoes what was started before it, as no backend object exists yet
        // whose destructor could do so.
        KB_LOGI(kTag, "no sound device (%s); sound is off", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    int channels = Mix_AllocateChannels(kChannels);
    backend->_channelIds.assign(channels, 0);
    backend->_channelGains.assign(channels, 1.0f);
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Playback stops before the data it reads is freed, and the device closes only after that.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (_music) Mix_FreeMusic(_music);
    for (auto& [path, chunk] : _chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The cache keeps ownership of the returned chunk, which stays valid until unloadEffect() or
// destruction.
Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& path) {
    if (auto it = _chunks.find(path); it != _chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        KB_LOGW(kTag, "cannot decode \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;  // not cached: a later call logs again only if asked again after a fix
    }
    _chunks[path] = chunk;
    return chunk;
}

bool MixerAudioBackend::preloadEffect(const std::string& path) { return chunkFor(path) != nullptr; }

void MixerAudioBackend::unloadEffect(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end()) return;
    // A chunk must not be freed while a channel plays it.
    for (int ch = 0; ch < static_cast<int>(_channelIds.size()); ++ch)
        if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

bool MixerAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, float, float pan, float gain) {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return false;
    // The loop count means extra repeats: 0 plays once, −1 repeats until halted. Channel −1 asks
    // for a free one, so volume and panning can only be set after the call has returned it.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) return false;  // every channel busy: the effect is dropped
    if (ch >= static_cast<int>(_channelIds.size())) {
        _channelIds.resize(ch + 1, 0);
        _channelGains.resize(ch + 1, 1.0f);
    }
    // Overwrites the id of the effect that used this channel before.
    _channelIds[ch] = id;
    _channelGains[ch] = gain;
    Mix_Volume(ch, mixVolume(gain * _effectsVolume));
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the pan gets quieter: pan 0.5 gives left 128 and right 255, pan −1
    // gives left 255 and right 0.
    auto left = static_cast<Uint8>(std::lround(255 * (pan <= 0 ? 1.0f : 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * (pan >= 0 ? 1.0f : 1.0f + pan)));
    Mix_SetPanning(ch, left, right);
    return true;
}

// Ids stay in the vector after an effect ends, hence the Mix_Playing check. A paused channel still
// counts as playing, so resumeEffect() can find it.
int MixerAudioBackend::channelOf(unsigned id) const {
    for (int ch = 0; ch < static_cast<int>(_channelIds.size()); ++ch)
        if (_channelIds[ch] == id && Mix_Playing(ch)) return ch;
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

void MixerAudioBackend::setEffectsVolume(float volume) {
    _effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    // Scales from each channel's stored gain, so repeated changes do not add up: gain 0.5 at
    // volume 0.5 is 32 however often it is set.
    for (int ch = 0; ch < static_cast<int>(_channelIds.size()); ++ch)
        Mix_Volume(ch, mixVolume(_channelGains[ch] * _effectsVolume));
}

// The new file is opened before the old one is freed, so a failure leaves the current music
// untouched. Success with a different path halts the current music, even when called for a
// preload.
bool MixerAudioBackend::loadMusic(const std::string& path) {
    if (_music && _musicPath == path) return true;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        KB_LOGW(kTag, "cannot open music \"%s\": %s", path.c_str(), Mix_GetError());
        return false;
    }
    Mix_HaltMusic();
    if (_music) Mix_FreeMusic(_music);
    _music = music;
    _musicPath = path;
    return true;
}

bool MixerAudioBackend::preloadMusic(const std::string& path) { return loadMusic(path); }

bool MixerAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!loadMusic(path)) return false;
    // 1 plays the piece once; −1 repeats it until stopped.
    return Mix_PlayMusic(_music, loop ? -1 : 1) == 0;
}

// Without release the music stays loaded, and playing the same path again needs no reload.
void MixerAudioBackend::stopMusic(bool release) {
    Mix_HaltMusic();
    if (release && _music) {
        Mix_FreeMusic(_music);
        _music = nullptr;
        _musicPath.clear();
    }
}

void MixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }
void MixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }
void MixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }
// Mix_PlayingMusic stays true while music is paused, so the pause is checked separately.
bool MixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }

}  // namespace kb
