#pragma once
// A sound source as the synthesiser sees it: patches (how a voice sounds), timed note events and
// the master settings. Parsed from the small text format of assets/sound/*.snd (see the README
// there); effects list their events directly, music tracks are built from patterns.

#include <string>
#include <vector>

namespace kbsound {

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterMode { None, LowPass, HighPass, BandPass };

/// How one voice sounds. Times are seconds, pitches semitones, frequencies Hz.
struct Patch {
    std::string name;
    Wave wave = Wave::Sine;
    float duty = 0.5f;    ///< square pulse width, 0..1
    float detune = 0.0f;  ///< cents; non-zero adds a second oscillator this far above
    float noise = 0.0f;   ///< white noise mixed into a tone, 0..1
    float bend = 0.0f;    ///< semitones the pitch glides over bendTime (negative falls)
    float bendTime = 0.0f;
    float vibratoRate = 0.0f;   ///< Hz
    float vibratoDepth = 0.0f;  ///< semitones
    float attack = 0.002f;
    float decay = 0.1f;
    float sustain = 1.0f;  ///< level 0..1 held until the note ends
    float release = 0.05f;
    FilterMode filter = FilterMode::None;
    float cutoff = 20000.0f;
    float cutoffEnd = -1.0f;  ///< < 0: the cutoff stays put
    float cutoffTime = 0.0f;
    float resonance = 0.7f;  ///< filter Q
    float drive = 0.0f;      ///< soft clipping amount, 0 = clean
    float gain = 1.0f;
    float pan = 0.0f;      ///< -1 left .. 1 right (stereo sources only)
    float pitch = 440.0f;  ///< frequency of drum hits ("x") and of plays without a note
};

/// One note: the patch plays from start for duration seconds (then releases).
struct NoteEvent {
    int patch = 0;
    double start = 0.0;
    double duration = 0.1;
    float frequency = 440.0f;
    float velocity = 1.0f;
};

struct Score {
    std::vector<Patch> patches;
    std::vector<NoteEvent> events;
    bool stereo = false;
    bool loop = false;       ///< music: rendered as a seamless loop of exactly `length` seconds
    double length = 0.0;     ///< seconds; 0 = until the last event has faded
    float normalize = 0.9f;  ///< peak level after rendering
    float echoTime = 0.0f;   ///< seconds; 0 = no echo
    float echoFeedback = 0.0f;
    float echoMix = 0.0f;
    unsigned seed = 1;  ///< noise seed; the same source always renders the same samples
    int bitrate = 0;    ///< kbit/s for the encoder; 0 = a default by channel count
};

/// What parsing produced: the score plus one message per line that was skipped.
struct ParseResult {
    Score score;
    std::vector<std::string> errors;
};

/// Parses a source text; `name` prefixes the error messages ("name:line: ...").
ParseResult parseScore(const std::string& text, const std::string& name);

/// MIDI note number of a name such as "C4", "F#3" or "Bb2"; -1 when it is not a note.
int noteNumber(const std::string& token);
/// Equal-tempered frequency of a MIDI note (A4 = 69 = 440 Hz).
float noteFrequency(int note);

}  // namespace kbsound
