#pragma once
// What the audio player drives: SDL2_mixer on a real sound device, or the recorder when there is
// none (and in tests). Paths given to a backend are already resolved to existing files.

#include <string>

namespace kb {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* getName() const = 0;

    // effects (ids are the player's; a backend maps them to its channels)
    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    /// pitch 1 = unchanged, pan −1 (left) .. 1 (right), gain 0..1. False when it cannot play.
    virtual bool playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    /// 0..1, multiplies every effect's gain.
    virtual void setEffectsVolume(float volume) = 0;

    // music
    virtual bool preloadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    /// release: also free the loaded music.
    virtual void stopMusic(bool release) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    /// Playing and not paused.
    virtual bool isMusicPlaying() const = 0;
};

}  // namespace kb
