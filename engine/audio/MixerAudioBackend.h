#pragma once
// Sound through SDL2_mixer: effects as decoded chunks on mixing channels, music streamed.
// Reads WAV, MP3 and OGG. Pitch is not supported by the mixer and is ignored.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace kb {

class MixerAudioBackend : public AudioBackend {
public:
    /// Opens the sound device; null (one log line) when there is none.
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;
    const char* getName() const override { return "sdl_mixer"; }

    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    bool playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;

private:
    MixerAudioBackend() = default;
    Mix_Chunk* chunkFor(const std::string& path);
    /// The channel still playing effect `id`, or −1.
    int channelOf(unsigned id) const;
    bool loadMusic(const std::string& path);

    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::vector<unsigned> channelIds;  // effect id per channel (0: none)
    std::vector<float> channelGains;
    float effectsVolume = 1;
    Mix_Music* music = nullptr;
    std::string musicPath;
};

}  // namespace kb
