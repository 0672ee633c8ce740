/*
 * Logs calls by overwriting slots made in advance, of which only the first size are valid. append
 * hands out the next slot for the caller to fill, and count scans the valid ones. The music
 * functions change only the model of the music state and log nothing.
 */
#include "audio/AudioRecorder.h"

#include <algorithm>

namespace kb {

namespace {
// An empty pattern matches everything. Otherwise the suffix must start after a slash: "spike.mp3"
// does not match "sound/floor_spike.mp3", where the character before it is '_'.
bool fileMatches(const std::string& requested, const std::string& pattern) {
    if (pattern.empty() || requested == pattern) return true;
    if (requested.size() <= pattern.size()) return false;
    return requested.compare(requested.size() - pattern.size(), pattern.size(), pattern) == 0 &&
           requested[requested.size() - pattern.size() - 1] == '/';
}
}  // namespace

AudioRecorder::AudioRecorder() : slots(2 * kKeptCalls) {
    for (AudioCall& slot : slots) slot.file.reserve(kNameCapacity);
}

// The slots keep their storage, and the dropped count is not reset.
void AudioRecorder::clear() { size = 0; }

AudioCall& AudioRecorder::append(AudioCall::Kind kind, const std::string& file) {
    if (size == slots.size()) {
        // Full: the older half goes. Rotating swaps the slots, so their string storage stays.
        std::rotate(slots.begin(), slots.begin() + kKeptCalls, slots.end());
        // With 2048 slots full, size falls to 1024 and the new call takes slot 1024.
        size -= kKeptCalls;
        dropped += kKeptCalls;
    }
    AudioCall& call = slots[size++];
    call.kind = kind;
    call.file.assign(file);  // into the slot's storage
    call.id = 0;
    call.loop = false;
    call.pitch = 1;
    call.pan = 0;
    call.gain = 1;
    call.value = 0;
    call.found = true;
    return call;
}

size_t AudioRecorder::count(AudioCall::Kind kind, const std::string& file) const {
    size_t n = 0;
    for (const AudioCall& c : getCalls())
        if (c.kind == kind && fileMatches(c.file, file)) ++n;
    return n;
}

bool AudioRecorder::playMusic(const std::string& path, bool) {
    music = path;
    musicPlaying = true;
    musicPaused = false;
    return true;
}

void AudioRecorder::stopMusic(bool release) {
    musicPlaying = false;
    musicPaused = false;
    if (release) music.clear();
}

void AudioRecorder::pauseMusic() {
    // A pause with no music playing is not remembered for the next piece.
    if (musicPlaying) musicPaused = true;
}

void AudioRecorder::resumeMusic() { musicPaused = false; }

}  // namespace kb
