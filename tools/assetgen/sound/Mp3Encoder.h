#pragma once
// MP3 encoding through libmp3lame: constant bit rate, no ID3 tags, and a LAME info frame that
// records the encoder delay and padding so gapless decoders can loop the music without a gap.

#include <string>
#include <vector>

namespace kbsound {

struct Mp3Result {
    std::vector<unsigned char> bytes;
    std::string error;  ///< empty on success
};

/// Encodes samples in [-1, 1] (interleaved when channels is 2). bitrate in kbit/s.
/// The output depends only on the input: no tags, dates or paths go into the file.
Mp3Result encodeMp3(const std::vector<float>& samples, int channels, int sampleRate, int bitrate);

}  // namespace kbsound
