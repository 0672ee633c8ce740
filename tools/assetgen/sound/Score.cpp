/*
 * Turns score text into patches and timed note events. Parser reads line by line: a line continues
 * the open pattern, sets a value in the open patch, or closes both and is handled as a keyword.
 * "play" and "notes" add events at once, in seconds, while patterns, sections and the song order
 * are only stored. buildSong expands these after the last line, so the final tempo applies to the
 * whole song and a section may name patterns that come later. Bad input leaves a message in the
 * result and parsing goes on.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "DspMath.h"

namespace kbsound {

namespace {

// The patch is an index into the score's patches, which stays right when that vector grows. Tokens
// are kept as written, bar lines included.
struct Pattern {
    int patch = 0;
    int stepsPerBeat = 4;
    std::vector<std::string> tokens;
};

// Holds pattern names, which are looked up when the song is built; the line is kept for messages
// issued then.
struct Section {
    std::vector<std::string> patterns;
    int line = 0;
};

/// A comment starts at a word beginning with '#' (a '#' inside a word is a sharp, as in "F#3").
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word && word[0] != '#';) words.push_back(word);
    return words;
}

// The whole word must be a number, so "12x" fails. strtof also accepts "inf" and "nan", which the
// finite check turns away. On failure out keeps its value.
bool toFloat(const std::string& text, float& out) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Decides whether a line continues an open pattern, judged by its first word alone. A new keyword
// must therefore not look like a note or step.
bool isStepToken(const std::string& token) {
    return token == "." || token == "-" || token == "|" || token == "x" || token == "X" || token == "o" ||
           noteNumber(token) >= 0;
}

/// A pitch given as a note name or as a frequency in Hz.
bool toPitch(const std::string& text, float& out) {
    // Note names begin with A to G, so a frequency such as "440" cannot be taken for one.
    const int note = noteNumber(text);
    if (note >= 0) {
        out = noteFrequency(note);
        return true;
    }
    return toFloat(text, out) && out > 0.0f;
}

// Handles one score per object: the open patch, the open pattern and the current line carry over
// from one line to the next, and run moves the result out at the end.
class Parser {
public:
    explicit Parser(const std::string& scoreName) : name(scoreName) {}

    // Blank and comment lines are counted for messages but not handled, so they do not close an
    // open patch or pattern.
    ParseResult run(const std::string& text) {
        std::istringstream in(text);
        std::string rawLine;
        while (std::getline(in, rawLine)) {
            ++line;
            const std::vector<std::string> words = splitWords(rawLine);
            if (!words.empty()) handle(words);
        }
        buildSong();
        return std::move(result);
    }

private:
    // Uses the current value of line, which buildSong sets back to the line of the song entry or
    // section it is working on.
    void error(const std::string& message) {
        result.errors.push_back(name + ":" + std::to_string(line) + ": " + message);
    }

    // Reads count numbers starting at word index from; words after them are ignored. It reports
    // the problem itself, so callers just return. On success out has exactly count entries, which
    // the filter keys use to tell one value from three.
    bool numbers(const std::vector<std::string>& words, size_t from, size_t count, std::vector<float>& out) {
        if (words.size() < from + count) {
            error("'" + words[0] + "' needs " + std::to_string(count) + " value(s); line skipped");
            return false;
        }
        out.assign(count, 0.0f);
        for (size_t i = 0; i < count; ++i) {
            if (!toFloat(words[from + i], out[i])) {
                error("'" + words[from + i] + "' is not a number; line skipped");
                return false;
            }
        }
        return true;
    }

    // The patch must be defined above the line that uses it, and the first one of a name wins. The
    // error is already reported when -1 comes back.
    int findPatch(const std::string& patchName) {
        for (size_t i = 0; i < result.score.patches.size(); ++i)
            if (result.score.patches[i].name == patchName) return static_cast<int>(i);
        error("unknown patch '" + patchName + "'; line skipped");
        return -1;
    }

    // The order of the tests matters: steps of an open pattern first, then keys of an open patch,
    // then top-level keywords. A line that fits neither open block closes it, even if the line
    // itself turns out to be bad.
    void handle(const std::vector<std::string>& words) {
        const std::string& key = words[0];
        Score& score = result.score;
        std::vector<float> v;
        if (pattern && isStepToken(key)) {
            pattern->tokens.insert(pattern->tokens.end(), words.begin(), words.end());
            return;
        }
        pattern = nullptr;
        if (patch && handlePatchKey(words)) return;
        patch = nullptr;

        if (key == "patch") {
            if (words.size() < 2) return error("'patch' needs a name; line skipped");
            // Adding a patch may move the others in memory. That is fine because the old pointer
            // was cleared above and the new one is taken after the insertion.
            score.patches.push_back(Patch{});
            score.patches.back().name = words[1];
            patch = &score.patches.back();
        } else if (key == "stereo") {
            score.stereo = true;
        } else if (key == "length") {
            if (numbers(words, 1, 1, v)) score.length = std::max(0.0f, v[0]);
        } else if (key == "normalize") {
            if (numbers(words, 1, 1, v)) score.normalize = std::clamp(v[0], 0.05f, 1.0f);
        } else if (key == "echo") {
            if (numbers(words, 1, 3, v)) {
                score.echoTime = std::clamp(v[0], 0.0f, 2.0f);
                score.echoFeedback = std::clamp(v[1], 0.0f, 0.9f);
                score.echoMix = std::clamp(v[2], 0.0f, 1.0f);
            }
        } else if (key == "seed") {
            if (numbers(words, 1, 1, v))
                score.seed = static_cast<unsigned>(std::clamp(std::fabs(v[0]), 0.0f, 1e9f)) + 1u;
        } else if (key == "bitrate") {
            if (numbers(words, 1, 1, v)) score.bitrate = static_cast<int>(std::clamp(v[0], 32.0f, 320.0f));
        } else if (key == "tempo") {
            if (numbers(words, 1, 1, v)) {
                // A value out of range leaves the earlier tempo in force.
                if (v[0] >= 20.0f && v[0] <= 400.0f) tempo = v[0];
                else error("tempo must lie in 20..400 bpm; kept " + std::to_string(int(tempo)));
            }
        } else if (key == "play") {
            play(words);
        } else if (key == "notes") {
            notes(words);
        } else if (key == "pattern") {
            if (words.size() < 3) return error("'pattern' needs a name and a patch; line skipped");
            const int instrument = findPatch(words[2]);
            if (instrument < 0) return;
            // A map does not move its entries when others are added, so the pointer kept in
            // pattern stays valid. Defining the same name again starts over with no tokens.
            Pattern& target = patterns[words[1]];
            target = Pattern{instrument, 4, {}};
            // Fractions are cut off, so 2.9 becomes 2. A value below 1 leaves the default of 4,
            // which keeps later divisions away from zero.
            if (words.size() > 3 && numbers(words, 3, 1, v) && v[0] >= 1.0f)
                target.stepsPerBeat = static_cast<int>(v[0]);
            pattern = &target;
        } else if (key == "section") {
            if (words.size() < 3) return error("'section' needs a name and patterns; line skipped");
            sections[words[1]] = Section{{words.begin() + 2, words.end()}, line};
        } else if (key == "song") {
            // Several "song" lines add up in order; each entry remembers its own line.
            for (size_t i = 1; i < words.size(); ++i) song.push_back({words[i], line});
        } else {
            error("unknown keyword '" + key + "'; line skipped");
        }
    }

    /// Keys inside a patch block; false when the word is not a patch key (the block ends).
    bool handlePatchKey(const std::vector<std::string>& words) {
        Patch& p = *patch;
        const std::string& key = words[0];
        std::vector<float> v;
        if (key == "wave") {
            static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},
                                                              {"square", Wave::Square},
                                                              {"saw", Wave::Saw},
                                                              {"triangle", Wave::Triangle},
                                                              {"noise", Wave::Noise}};
            const auto found = words.size() > 1 ? waves.find(words[1]) : waves.end();
            if (found == waves.end()) error("'wave' takes sine, square, saw, triangle or noise; line skipped");
            else p.wave = found->second;
        } else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
            // One value sets a fixed cutoff, as in "lowpass 800"; three add a target and a time,
            // as in "lowpass 800 200 0.3". With two, the second is ignored. Bad numbers still
            // return true, because the word was a patch key and the block must stay open.
            if (words.size() >= 4 ? !numbers(words, 1, 3, v) : !numbers(words, 1, 1, v)) return true;
            p.filter = key == "lowpass"    ? FilterMode::LowPass
                       : key == "highpass" ? FilterMode::HighPass
                                           : FilterMode::BandPass;
            p.cutoff = std::max(10.0f, v[0]);
            if (v.size() == 3) {
                p.cutoffEnd = std::max(10.0f, v[1]);
                p.cutoffTime = std::max(0.0f, v[2]);
            }
        } else if (key == "env") {
            if (!numbers(words, 1, 4, v)) return true;
            p.attack = std::max(0.0f, v[0]);
            p.decay = std::max(0.0f, v[1]);
            p.sustain = std::clamp(v[2], 0.0f, 1.0f);
            p.release = std::max(0.0f, v[3]);
        } else if (key == "bend") {
            if (!numbers(words, 1, 2, v)) return true;
            p.bend = v[0];
            p.bendTime = std::max(0.0f, v[1]);
        } else if (key == "vibrato") {
            if (!numbers(words, 1, 2, v)) return true;
            p.vibratoRate = std::max(0.0f, v[0]);
            p.vibratoDepth = v[1];
        } else if (key == "pitch") {
            if (words.size() < 2 || !toPitch(words[1], p.pitch)) error("'pitch' takes a note or Hz; line skipped");
        } else if (key == "duty" || key == "detune" || key == "noise" || key == "resonance" || key == "drive" ||
                   key == "gain" || key == "pan") {
            if (!numbers(words, 1, 1, v)) return true;
            if (key == "duty") p.duty = std::clamp(v[0], 0.02f, 0.98f);
            if (key == "detune") p.detune = v[0];
            if (key == "noise") p.noise = std::clamp(v[0], 0.0f, 1.0f);
            if (key == "resonance") p.resonance = std::clamp(v[0], 0.3f, 20.0f);
            if (key == "drive") p.drive = std::max(0.0f, v[0]);
            if (key == "gain") p.gain = std::max(0.0f, v[0]);
            if (key == "pan") p.pan = std::clamp(v[0], -1.0f, 1.0f);
        } else {
            return false;
        }
        return true;
    }

    // play <patch> <start> <duration> [<note|Hz|.>] [<velocity>]   ("." keeps the patch's pitch)
    void play(const std::vector<std::string>& words) {
        std::vector<float> v;
        if (words.size() < 4) return error("'play' needs a patch, a start and a duration; line skipped");
        const int instrument = findPatch(words[1]);
        if (instrument < 0 || !numbers(words, 2, 2, v)) return;
        // The start is held at 0 or later and the duration at 1 ms or more. The event is added
        // after the optional pitch and velocity have been read, so a bad line leaves no note
        // behind.
        NoteEvent event{instrument, std::max(0.0f, v[0]), std::max(0.001f, v[1]),
                        result.score.patches[instrument].pitch, 1.0f};
        if (words.size() > 4 && words[4] != "." && !toPitch(words[4], event.frequency))
            return error("'" + words[4] + "' is not a note or Hz; line skipped");
        if (words.size() > 5 && !toFloat(words[5], event.velocity))
            return error("'" + words[5] + "' is not a velocity; line skipped");
        result.score.events.push_back(event);
    }

    // notes <patch> <start> <step seconds> <step tokens...>
    void notes(const std::vector<std::string>& words) {
        std::vector<float> v;
        if (words.size() < 5) return error("'notes' needs a patch, a start, a step and notes; line skipped");
        const int instrument = findPatch(words[1]);
        if (instrument < 0 || !numbers(words, 2, 2, v)) return;
        // The huge end time means no step is cut off. With start 0 and step 0.25, "C4 - E4" puts
        // C4 at 0 for 0.5 s and E4 at 0.5 for 0.25 s.
        addSteps(instrument, {words.begin() + 4, words.end()}, v[0], std::max(0.001f, v[1]), 1e9);
    }

    /// Turns step tokens into events: a note or hit starts, "-" holds it one more step, "." rests.
    void addSteps(int instrument, const std::vector<std::string>& tokens, double start, double step, double end) {
        std::vector<NoteEvent>& events = result.score.events;
        // Index of the note that "-" can lengthen, or -1 after a rest or at the start, where "-"
        // merely lets time pass. An index survives the growth of the vector; a pointer would not.
        long open = -1;
        double t = start;
        for (const std::string& token : tokens) {
            if (token == "|") continue;
            // t is a sum of rounded steps, so it may land a hair before end; the tolerance
            // prevents an extra step there.
            if (t >= end - 1e-9) break;
            if (token == "-") {
                if (open >= 0) events[open].duration += step;
            } else if (token == ".") {
                open = -1;
            } else {
                const int note = noteNumber(token);
                const float velocity = token == "X" ? 1.0f : token == "x" ? 0.75f : token == "o" ? 0.45f : 0.85f;
                const float frequency = note >= 0 ? noteFrequency(note) : result.score.patches[instrument].pitch;
                // The bad word still uses up its step, so the notes after it stay in time.
                if (note < 0 && token != "x" && token != "X" && token != "o") {
                    error("'" + token + "' is not a note or step; treated as a rest");
                    open = -1;
                } else {
                    events.push_back({instrument, t, step, frequency, velocity});
                    open = static_cast<long>(events.size()) - 1;
                }
            }
            t += step;
        }
    }

    // Rests and holds count as steps, bar lines do not: "C4 - | . x" has 4.
    static size_t stepCount(const Pattern& pattern) {
        size_t count = 0;
        for (const std::string& token : pattern.tokens) count += token != "|";
        return count;
    }

    // Lays the sections end to end, with t as the running start time. A section lasts as long as
    // its longest pattern: at tempo 120 a beat is 0.5 s, so 16 steps at 4 per beat take 2 s, and
    // "verse*2" takes 4 s. Without a song, the events and length set by other keywords stand.
    void buildSong() {
        if (song.empty()) return;
        Score& score = result.score;
        const double beat = 60.0 / tempo;
        double t = 0.0;
        for (const auto& [entry, sectionLine] : song) {
            line = sectionLine;
            std::string sectionName = entry;
            int repeat = 1;
            if (const size_t star = entry.find('*'); star != std::string::npos) {
                sectionName = entry.substr(0, star);
                // atoi gives 0 when no number follows, so "verse*" and "verse*0" play once, while
                // "verse*100" is held to 64.
                repeat = std::clamp(std::atoi(entry.c_str() + star + 1), 1, 64);
            }
            const auto section = sections.find(sectionName);
            if (section == sections.end()) {
                error("unknown section '" + sectionName + "'; skipped");
                continue;
            }
            double beats = 0.0;
            std::vector<const Pattern*> playing;
            line = section->second.line;
            // True the first time a section is met, so a section played many times reports its
            // problems once.
            const bool firstUse = checked.insert(sectionName).second;
            for (const std::string& patternName : section->second.patterns) {
                const auto found = patterns.find(patternName);
                // Patterns without steps have to be left out: their span would be 0 and the repeat
                // loop below would not advance.
                if (found == patterns.end() || stepCount(found->second) == 0) {
                    if (firstUse) error("unknown or empty pattern '" + patternName + "'; skipped");
                    continue;
                }
                playing.push_back(&found->second);
                beats = std::max(beats, double(stepCount(found->second)) / found->second.stepsPerBeat);
            }
            // A pattern that does not divide its section is almost always a miscounted step.
            for (const std::string& patternName : section->second.patterns) {
                const auto found = patterns.find(patternName);
                if (!firstUse) break;
                if (found == patterns.end() || stepCount(found->second) == 0) continue;
                const double patternBeats = double(stepCount(found->second)) / found->second.stepsPerBeat;
                // 12 steps at 4 per beat make 3 beats; in a section of 4 beats that is 1.33
                // repeats, which is reported. The pattern still plays and its last round is cut
                // short.
                const double repeats = beats / patternBeats;
                if (std::fabs(repeats - std::round(repeats)) > 1e-6)
                    error("pattern '" + patternName + "' (" + std::to_string(patternBeats) +
                          " beats) does not divide section '" + sectionName + "' (" + std::to_string(beats) +
                          " beats)");
            }
            for (int r = 0; r < repeat; ++r) {
                const double end = t + beats * beat;
                // A pattern shorter than its section repeats until the section ends.
                for (const Pattern* each : playing) {
                    const double step = beat / each->stepsPerBeat;
                    const double span = stepCount(*each) * step;
                    // Each round is given the section's end, so addSteps stops a round that would
                    // run past it.
                    for (double from = t; from < end - 1e-9; from += span)
                        addSteps(each->patch, each->tokens, from, step, end);
                }
                t = end;
            }
        }
        // A song loops, and its total time replaces a value given by "length".
        score.loop = true;
        score.length = t;
    }

    std::string name;
    int line = 0;
    ParseResult result;
    // Points into the score's patches while a patch block is open; null otherwise.
    Patch* patch = nullptr;
    Pattern* pattern = nullptr;
    float tempo = 120.0f;
    std::map<std::string, Pattern> patterns;
    std::map<std::string, Section> sections;
    // Entries as written, such as "verse*2", with their source line.
    std::vector<std::pair<std::string, int>> song;
    // Sections whose patterns have already been checked.
    std::set<std::string> checked;
};

}  // namespace

ParseResult parseScore(const std::string& text, const std::string& name) { return Parser(name).run(text); }

// Uses MIDI numbering: C4 is 0 + 12 * 5 = 60 and A4 is 69. The octave is a single digit, so "C10"
// and "F#" give -1. The lowest note, "Cb0", is 11, so -1 cannot be mistaken for a pitch. "B#3"
// gives 60, the same as C4.
int noteNumber(const std::string& token) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.size() < 2 || token[0] < 'A' || token[0] > 'G') return -1;
    int note = semitones[token[0] - 'A'];
    size_t i = 1;
    if (token[i] == '#') note += 1, ++i;
    else if (token[i] == 'b') note -= 1, ++i;
    if (i + 1 != token.size() || token[i] < '0' || token[i] > '9') return -1;
    return note + 12 * (token[i] - '0' + 1);
}

// Equal temperament from A4 = 440 Hz: 12 semitones double the frequency, so note 81 gives 880.
float noteFrequency(int note) { return static_cast<float>(440.0 * dsp::exp2((note - 69) / 12.0)); }

}  // namespace kbsound
