#pragma once
// Renders a score to PCM: each note event is one voice (oscillators, noise, pitch bend, envelope,
// state-variable filter, drive), mixed, run through the master echo and normalised.

#include <vector>

#include "Score.h"

namespace kbsound {

/// Samples in [-1, 1], interleaved when the score is stereo. A looping score renders exactly
/// `length` seconds whose end joins its start without a seam (tails wrap round to the start).
/// Deterministic: the same score always gives the same samples.
std::vector<float> render(const Score& score, int sampleRate);

}  // namespace kbsound
