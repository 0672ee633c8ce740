/*
 * Keeps the call log and follows which music is loaded, playing or paused, without making a sound.
 */
#include "audio/AudioRecorder.h"

namespace kb {

namespace {
// The shorter name must start at a path separator: "spike.mp3" does not match
// "sound/floor_spike.mp3", because the character before it is '_'. An empty pattern matches every
// call.
bool fileMatches(const std::string& requested, const std::string& pattern) {
    if (pattern.empty() || requested == pattern) return true;
    if (requested.size() <= pattern.size()) return false;
    return requested.compare(requested.size() - pattern.size(), pattern.size(), pattern) == 0 &&
           requested[requested.size() - pattern.size() - 1] == '/';
}
}  // namespace

void AudioRecorder::clear() { _calls.clear(); }

size_t AudioRecorder::count(AudioCall::Kind kind, const std::string& file) const {
    size_t n = 0;
    for (const AudioCall& c : _calls)
        if (c.kind == kind && fileMatches(c.file, file)) ++n;
    return n;
}

bool AudioRecorder::playMusic(const std::string& path, bool) {
    _music = path;
    _musicPlaying = true;
    _musicPaused = false;
    return true;
}

void AudioRecorder::stopMusic(bool release) {
    _musicPlaying = false;
    _musicPaused = false;
    if (release) _music.clear();
}

void AudioRecorder::pauseMusic() {
    if (_musicPlaying) _musicPaused = true;
}

void AudioRecorder::resumeMusic() { _musicPaused = false; }

}  // namespace kb
