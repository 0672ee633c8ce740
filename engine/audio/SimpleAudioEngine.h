#pragma once
// The audio player: sound effects and one background music. It picks its backend on first use:
// SDL2_mixer when a sound device opens, otherwise (and when KOBRISK_AUDIO=null or
// SDL_AUDIODRIVER=dummy) the silent recorder. Names are looked up along the search paths; a
// missing file is logged once and skipped (the recorder still lists the request).

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "audio/AudioBackend.h"
#include "audio/AudioRecorder.h"

namespace kb {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    /// Closes the backend (the next call picks one again).
    static void end();

    // effects
    /// Plays a file once or looped; pitch 1 = unchanged (ignored by the mixer), pan −1..1,
    /// gain 0..1. Returns the effect's id, 0 when nothing plays (missing file, no free channel).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    /// Decodes a file ahead of its first play.
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    /// 0..1, for every effect.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume; }

    // background music
    void preloadBackgroundMusic(const std::string& file);
    /// Replaces the music playing.
    void playBackgroundMusic(const std::string& file, bool loop = false);
    /// release: also free the loaded music.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    /// Harmless when nothing was paused or nothing plays.
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    /// 0..1 (clamped).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume; }
    bool isBackgroundMusicPlaying();

    // backend
    /// Switches to a fresh recorder and returns it (tests).
    AudioRecorder* useRecorder();
    /// Switches to the given backend.
    void useBackend(std::unique_ptr<AudioBackend> backend);
    /// The recorder when it is the backend in use, else null.
    AudioRecorder* getRecorder();
    const char* getBackendName();

private:
    SimpleAudioEngine() = default;
    AudioBackend& backend();
    /// The full path, or "" (logged once per name) when missing. Found paths are kept until the
    /// search paths change: an effect played again costs no file lookups.
    const std::string& resolve(const std::string& file);
    /// The recorder's next call, reset to kind and file, for the caller to fill; null without one.
    AudioCall* record(AudioCall::Kind kind, const std::string& file = std::string());

    std::unique_ptr<AudioBackend> activeBackend;
    AudioRecorder* recorder = nullptr;  // `activeBackend` when it is the recorder
    unsigned nextId = 1;
    float effectsVolume = 1;
    float musicVolume = 1;
    std::string musicFile;
    bool musicLoop = false;
    std::unordered_set<std::string> reportedMissing;
    std::unordered_map<std::string, std::string> resolved;
    unsigned resolvedGeneration = 0;
};

}  // namespace kb
