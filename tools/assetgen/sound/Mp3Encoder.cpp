/*
 * Runs LAME from settings to finished bytes in one call. The settings must precede
 * lame_init_params; then the samples are encoded, the encoder is flushed, and the info frame is
 * written over the start of the stream. A failed step returns a message and no bytes.
 */
#include "Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>

namespace kbsound {

Mp3Result encodeMp3(const std::vector<float>& samples, int channels, int sampleRate, int bitrate) {
    Mp3Result result;
    // lame_close runs on each return path below; unique_ptr does not call it for a null handle.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        result.error = "lame_init failed";
        return result;
    }
    lame_set_num_channels(lame.get(), channels);
    lame_set_in_samplerate(lame.get(), sampleRate);
    // Fixing the output rate stops LAME from choosing a lower one to suit the bit rate.
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_mode(lame.get(), channels == 2 ? JOINT_STEREO : MONO);
    lame_set_brate(lame.get(), bitrate);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), 3);
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_findReplayGain(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        result.error = "lame_init_params rejected " + std::to_string(channels) + " channel(s) at " +
                       std::to_string(sampleRate) + " Hz, " + std::to_string(bitrate) + " kbit/s";
        return result;
    }

    // channels must not be 0. An incomplete last frame is dropped: 5 stereo values make 2 frames.
    const int frames = static_cast<int>(samples.size() / channels);
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = std::clamp(samples[size_t(i) * channels], -1.0f, 1.0f);
        // Mono repeats the left channel, so both pointers passed to LAME have valid data.
        right[i] = channels == 2 ? std::clamp(samples[size_t(i) * 2 + 1], -1.0f, 1.0f) : left[i];
    }
    // The worst case lame documents: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> buffer(size_t(frames) * 5 / 4 + 7200);
    const int written = lame_encode_buffer_ieee_float(lame.get(), left.data(), right.data(), frames, buffer.data(),
                                                      static_cast<int>(buffer.size()));
    if (written < 0) {
        result.error = "lame_encode_buffer failed with " + std::to_string(written);
        return result;
    }
    result.bytes.assign(buffer.begin(), buffer.begin() + written);
    // The buffer can be reused because its contents were copied out, and its 7200 spare bytes are
    // what LAME asks for when flushing.
    const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (flushed < 0) {
        result.error = "lame_encode_flush failed with " + std::to_string(flushed);
        result.bytes.clear();
        return result;
    }
    result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + flushed);

    // lame left an empty first frame for the info tag; it can only be filled once the length is known.
    unsigned char tag[4096];
    // LAME returns the size it needs when the array is too small, hence the check before copying.
    // The copy overwrites the reserved frame rather than inserting one.
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= result.bytes.size())
        std::copy(tag, tag + tagSize, result.bytes.begin());
    return result;
}

}  // namespace kbsound
