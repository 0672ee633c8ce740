#pragma once
// The silent backend: plays nothing, keeps a log of every request and a model of the music state,
// so tests can ask "was floor_spike.mp3 played once?".

#include <string>
#include <utility>
#include <vector>

#include "audio/AudioBackend.h"

namespace kb {

struct AudioCall {
    enum class Kind {
        PRELOAD_EFFECT,
        UNLOAD_EFFECT,
        PLAY_EFFECT,
        STOP_EFFECT,
        PAUSE_EFFECT,
        RESUME_EFFECT,
        STOP_ALL_EFFECTS,
        PAUSE_ALL_EFFECTS,
        RESUME_ALL_EFFECTS,
        EFFECTS_VOLUME,
        PRELOAD_MUSIC,
        PLAY_MUSIC,
        STOP_MUSIC,
        PAUSE_MUSIC,
        RESUME_MUSIC,
        MUSIC_VOLUME,
    };
    Kind kind;
    /// The name the game asked for (as given, not resolved); empty for calls without a file.
    std::string file;
    unsigned id = 0;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    /// Volume calls: the volume; stop-music calls: 1 when releasing.
    float value = 0;
    /// Whether the file was found along the search paths.
    bool found = true;
};

class AudioRecorder : public AudioBackend {
public:
    const char* getName() const override { return "recorder"; }

    // queries
    const std::vector<AudioCall>& getCalls() const { return _calls; }
    void clear();
    /// Calls of a kind, optionally only those for a file: a name matches the requested file
    /// exactly or as its last path parts ("floor_spike.mp3" matches "sync_assets/sound/floor_spike.mp3").
    size_t count(AudioCall::Kind kind, const std::string& file = "") const;
    /// PLAY_EFFECT calls for the file.
    size_t countEffectPlays(const std::string& file) const { return count(AudioCall::Kind::PLAY_EFFECT, file); }
    /// The music the model says is loaded ("" after a releasing stop).
    const std::string& getCurrentMusic() const { return _music; }
    bool isMusicPaused() const { return _musicPaused; }
    float getMusicVolume() const { return _musicVolume; }
    float getEffectsVolume() const { return _effectsVolume; }

    // the facade records the request here, before the backend call, so names stay as given
    void record(const AudioCall& call) { _calls.push_back(call); }
    void record(AudioCall&& call) { _calls.push_back(std::move(call)); }

    // AudioBackend (state only: the facade has already recorded the call)
    bool preloadEffect(const std::string&) override { return true; }
    void unloadEffect(const std::string&) override {}
    bool playEffect(unsigned, const std::string&, bool, float, float, float) override { return true; }
    void stopEffect(unsigned) override {}
    void pauseEffect(unsigned) override {}
    void resumeEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float volume) override { _effectsVolume = volume; }
    bool preloadMusic(const std::string&) override { return true; }
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override { _musicVolume = volume; }
    bool isMusicPlaying() const override { return _musicPlaying && !_musicPaused; }

private:
    std::vector<AudioCall> _calls;
    std::string _music;
    bool _musicPlaying = false;
    bool _musicPaused = false;
    float _musicVolume = 1;
    float _effectsVolume = 1;
};

}  // namespace kb
