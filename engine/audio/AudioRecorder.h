#pragma once
// The silent backend: plays nothing, keeps a log of the latest requests and a model of the music
// state, so tests can ask "was floor_spike.mp3 played once?".
//
// The log is bounded: it keeps at least the last kKeptCalls calls (older ones are dropped in blocks
// of that many) in storage made when the recorder is, so a long silent session neither grows nor
// allocates per call (names up to kNameCapacity characters are copied into kept string storage).

#include <cstddef>
#include <span>
#include <string>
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
    Kind kind = Kind::PLAY_EFFECT;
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

    /// Calls kept at least; the log holds up to twice as many before it drops the oldest.
    static constexpr size_t kKeptCalls = 1024;
    /// Characters of a name each kept call holds without allocating.
    static constexpr size_t kNameCapacity = 63;

    AudioRecorder();

    // queries
    /// The calls kept, oldest first (valid until the next call recorded).
    std::span<const AudioCall> getCalls() const { return {slots.data(), size}; }
    /// Calls dropped from the front of the log so far to keep it bounded.
    size_t getDroppedCalls() const { return dropped; }
    void clear();
    /// Calls (of those kept) of a kind, optionally only those for a file: a name matches the requested file
    /// exactly or as its last path parts ("floor_spike.mp3" matches "sync_assets/sound/floor_spike.mp3").
    size_t count(AudioCall::Kind kind, const std::string& file = "") const;
    /// PLAY_EFFECT calls for the file.
    size_t countEffectPlays(const std::string& file) const { return count(AudioCall::Kind::PLAY_EFFECT, file); }
    /// The music the model says is loaded ("" after a releasing stop).
    const std::string& getCurrentMusic() const { return music; }
    bool isMusicPaused() const { return musicPaused; }
    float getMusicVolume() const { return musicVolume; }
    float getEffectsVolume() const { return effectsVolume; }

    // the facade records the request here, before the backend call, so names stay as given
    /// The next call of the log, reset to `kind` and `file` with every other field at its default,
    /// for the caller to fill in.
    AudioCall& append(AudioCall::Kind kind, const std::string& file);
    void record(const AudioCall& call) { append(call.kind, call.file) = call; }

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
    void setEffectsVolume(float volume) override { effectsVolume = volume; }
    bool preloadMusic(const std::string&) override { return true; }
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override { musicVolume = volume; }
    bool isMusicPlaying() const override { return musicPlaying && !musicPaused; }

private:
    std::vector<AudioCall> slots;  // 2 × kKeptCalls, made up front; the first `size` are the log
    size_t size = 0;
    size_t dropped = 0;
    std::string music;
    bool musicPlaying = false;
    bool musicPaused = false;
    float musicVolume = 1;
    float effectsVolume = 1;
};

}  // namespace kb
