/*
 * Turns a score into samples by adding voices into one shared buffer and then treating that buffer
 * as a whole. render sizes the mix and calls renderVoice for each event; that runs oscillator,
 * filter, drive and envelope sample by sample, with phase, filter and noise state private to the
 * voice. The echo comes next, because it needs the complete mix. Only then are the wanted frames
 * cut out, faded if the score does not loop, and scaled to the requested peak.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "DspMath.h"

namespace kbsound {

namespace {

/// xorshift32: tiny, fast and the same on every platform, so noise is reproducible.
struct Noise {
    uint32_t state;
    // Xorshift can never leave state 0, so a zero seed is swapped for a fixed non-zero one.
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

/// Softens the corners of saw and square edges so high notes do not alias into mush.
double polyBlep(double t, double dt) {
    // t is the phase in 0..1 and dt its step per sample. Only phases within one step of the wrap
    // are corrected: with dt 0.01 and t 0.005 the result is -0.25, and exactly at the wrap a saw
    // lands on 0, midway through its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double oscillator(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
        case Wave::Sine: return dsp::sinTurns(phase);
        case Wave::Saw: return 2.0 * phase - 1.0 - polyBlep(phase, dt);
        case Wave::Square: {
            double value = phase < duty ? 1.0 : -1.0;
            value += polyBlep(phase, dt);
            // The falling edge sits at duty, so the phase is shifted to put that edge at 0, where
            // polyBlep expects it. Adding 1 first keeps the fmod argument from going negative.
            value -= polyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            return value;
        }
        case Wave::Triangle: return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case Wave::Noise: return 0.0;
    }
    return 0.0;
}

/// Zero-delay-feedback state-variable filter (trapezoidal integration): stable at any cutoff.
struct Svf {
    double ic1 = 0.0, ic2 = 0.0;
    double process(double v0, double cutoff, double q, int sampleRate, FilterMode mode) {
        // The tangent grows without bound towards half the sample rate, hence the cap: at 44100 Hz
        // a cutoff of 20000 becomes 19845.
        const double g = dsp::tanHalfTurns(std::min(cutoff, 0.45 * sampleRate) / sampleRate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = v0 - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // Both states are updated after v1 and v2, which need the old values. Each call advances
        // the filter by one sample, so a voice must feed it in order.
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        switch (mode) {
            case FilterMode::LowPass: return v2;
            case FilterMode::BandPass: return v1;
            case FilterMode::HighPass: return v0 - k * v1 - v2;
            case FilterMode::None: break;
        }
        return v0;
    }
};

/// Attack-decay-sustain while the note is held, then release; decays are quadratic (fast start,
/// soft landing), which reads as punchier than linear ramps.
double envelope(const Patch& p, double t, double held) {
    // With no attack the first branch is never taken, which also avoids dividing by zero. Halfway
    // through the decay to a sustain of 0.5 the level is 0.5 + 0.5 * 0.25 = 0.625.
    auto level = [&p](double at) {
        if (at < p.attack) return at / p.attack;
        const double x = p.decay > 0.0 ? std::min(1.0, (at - p.attack) / p.decay) : 1.0;
        return p.sustain + (1.0 - p.sustain) * (1.0 - x) * (1.0 - x);
    };
    if (t < held) return level(t);
    if (p.release <= 0.0) return 0.0;
    const double x = (t - held) / p.release;
    // The release starts from the level reached at note end, so a note let go during its attack or
    // decay falls from there without a jump.
    return x >= 1.0 ? 0.0 : level(held) * (1.0 - x) * (1.0 - x);
}

void renderVoice(const Patch& p, const NoteEvent& event, uint32_t seed, double offset, int sampleRate, int channels,
                 std::vector<float>& out) {
    const double held = event.duration;
    const size_t first = static_cast<size_t>(std::llround((event.start + offset) * sampleRate));
    const size_t count = static_cast<size_t>((held + p.release) * sampleRate) + 1;
    const size_t frames = out.size() / channels;
    // Equal-power pan, scaled so the centre keeps full level on both sides.
    const double turns = (p.pan + 1.0) / 8.0;
    // Pan 0 gives 1/8 turn and a gain of 1 on each side; pan 1 gives 1/4 turn, so left is 0 and
    // right about 1.41.
    const double gains[2] = {channels == 2 ? dsp::cosTurns(turns) * std::sqrt(2.0) : 1.0,
                             channels == 2 ? dsp::sinTurns(turns) * std::sqrt(2.0) : 1.0};
    const double driveNorm = p.drive > 0.0 ? dsp::tanh(1.0 + p.drive) : 1.0;
    // The sweep is linear in octaves: 8000 to 1000 Hz is -3 octaves, so halfway it is at about
    // 2828 Hz.
    const double cutoffOctaves = p.cutoffEnd >= 0.0f ? dsp::log2(double(p.cutoffEnd) / p.cutoff) : 0.0;
    Noise noise(seed);
    Svf filter;
    double phase = 0.0, phase2 = 0.0;
    for (size_t i = 0; i < count && first + i < frames; ++i) {
        const double t = double(i) / sampleRate;
        double semitones = 0.0;
        if (p.bendTime > 0.0) semitones += p.bend * std::min(1.0, t / p.bendTime);
        if (p.vibratoDepth != 0.0f) semitones += p.vibratoDepth * dsp::sinTurns(p.vibratoRate * t);
        const double frequency = event.frequency * dsp::exp2(semitones / 12.0);
        const double dt = std::min(0.5, frequency / sampleRate);

        double value;
        if (p.wave == Wave::Noise) {
            value = noise.next();
        } else {
            value = oscillator(p.wave, phase, dt, p.duty);
            if (p.detune != 0.0f) {
                const double dt2 = std::min(0.5, dt * dsp::exp2(p.detune / 1200.0));
                value = 0.5 * (value + oscillator(p.wave, phase2, dt2, p.duty));
                phase2 = std::fmod(phase2 + dt2, 1.0);
            }
            if (p.noise > 0.0f) value = (1.0 - p.noise) * value + p.noise * noise.next();
        }
        // Phase is accumulated instead of computed from t, so bend and vibrato change the pitch
        // without a jump in the waveform.
        phase = std::fmod(phase + dt, 1.0);

        if (p.filter != FilterMode::None) {
            double cutoff = p.cutoff;
            if (p.cutoffEnd >= 0.0f) {
                const double x = p.cutoffTime > 0.0 ? std::min(1.0, t / p.cutoffTime) : 1.0;
                cutoff = p.cutoff * dsp::exp2(cutoffOctaves * x);
            }
            value = filter.process(value, cutoff, p.resonance, sampleRate, p.filter);
        }
        // Drive comes before the envelope, so the amount of distortion does not change as the note
        // fades. driveNorm maps an input of 1 back to 1.
        if (p.drive > 0.0f) value = dsp::tanh(value * (1.0 + p.drive)) / driveNorm;
        value *= envelope(p, t, held) * p.gain * event.velocity;
        for (int c = 0; c < channels; ++c) out[(first + i) * channels + c] += static_cast<float>(value * gains[c]);
    }
}

/// Ping-pong echo in stereo (each repeat crosses sides), a plain feedback echo in mono.
void applyEcho(const Score& score, int sampleRate, int channels, std::vector<float>& samples) {
    const size_t delay = static_cast<size_t>(score.echoTime * sampleRate);
    if (delay == 0 || score.echoMix <= 0.0f) return;
    const size_t frames = samples.size() / channels;
    std::vector<float> wet(samples.size(), 0.0f);
    // Starting at delay keeps n - delay in range, and the wet frames read back are already final.
    // With feedback 0.5, a click of 1 on the left returns as 1 left, 0.5 right, then 0.25 left.
    for (size_t n = delay; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            const int other = channels == 2 ? 1 - c : c;
            wet[n * channels + c] =
                samples[(n - delay) * channels + c] + score.echoFeedback * wet[(n - delay) * channels + other];
        }
    }
    for (size_t i = 0; i < samples.size(); ++i) samples[i] += score.echoMix * wet[i];
}

double echoTail(const Score& score) {
    if (score.echoTime <= 0.0f || score.echoMix <= 0.0f) return 0.0;
    // Counts the repeats until the echo drops to a thousandth: feedback 0.5 needs about 10, so an
    // echoTime of 0.25 s gives a tail of about 2.7 s.
    const double repeats = score.echoFeedback > 0.01f ? dsp::log2(0.001) / dsp::log2(score.echoFeedback) : 1.0;
    return std::min(3.0, score.echoTime * (repeats + 1.0));
}

}  // namespace

std::vector<float> render(const Score& score, int sampleRate) {
    const int channels = score.stereo ? 2 : 1;
    double tail = 0.0, end = 0.0;
    for (const NoteEvent& event : score.events) {
        const Patch& p = score.patches[event.patch];
        end = std::max(end, event.start + event.duration + p.release);
        tail = std::max(tail, event.start + event.duration + p.release - score.length);
    }
    tail = std::max(0.0, tail) + echoTail(score);

    // A loop is rendered twice in a row and the second pass kept: it already carries the tails
    // and echoes of the pass before it, which is what plays after the wrap.
    const double length = score.loop ? score.length : (score.length > 0.0 ? score.length : end + echoTail(score));
    const size_t frames = std::max<size_t>(1, static_cast<size_t>(std::llround(length * sampleRate)));
    const int passes = score.loop ? 2 : 1;
    const size_t total = frames * passes + static_cast<size_t>(tail * sampleRate) + 1;
    std::vector<float> mix(total * channels, 0.0f);
    for (int pass = 0; pass < passes; ++pass) {
        // The offset comes from the rounded frame count, not from length, so the second pass
        // starts on the very frame where the output is cut.
        const double offset = double(pass) * frames / sampleRate;
        for (size_t i = 0; i < score.events.size(); ++i) {
            // The seed depends on the event but not on the pass. A noise tail carried over from
            // the first pass therefore continues exactly what the end of the loop was playing.
            const uint32_t seed = score.seed * 2654435761u + static_cast<uint32_t>(i) * 40503u + 1u;
            renderVoice(score.patches[score.events[i].patch], score.events[i], seed, offset, sampleRate, channels, mix);
        }
    }
    applyEcho(score, sampleRate, channels, mix);

    const size_t from = (passes - 1) * frames * channels;
    std::vector<float> out(mix.begin() + from, mix.begin() + from + frames * channels);
    if (!score.loop) {
        // A short fade keeps a cut-off tail from clicking.
        const size_t fade = std::min<size_t>(frames, sampleRate / 200);
        // Runs backwards from the last frame, which is multiplied by 0. Loops skip this, since a
        // fade would break the seam.
        for (size_t i = 0; i < fade; ++i)
            for (int c = 0; c < channels; ++c) out[(frames - 1 - i) * channels + c] *= float(i) / fade;
    }
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    // Silence has no peak to divide by and stays as it is. One scale for both channels preserves
    // the panning.
    if (peak > 0.0f) {
        const float scale = score.normalize / peak;
        for (float& s : out) s *= scale;
    }
    return out;
}

}  // namespace kbsound
