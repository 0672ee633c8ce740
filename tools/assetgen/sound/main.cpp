// kobrisk_soundgen <source.snd> <output.mp3>
// Renders one sound source to an MP3 file. Lines the parser cannot use are reported (one line
// each) and skipped; a source without any note still yields a short silent file so the game
// finds something to play.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Mp3Encoder.h"
#include "Score.h"
#include "Synth.h"

namespace {

constexpr int kSampleRate = 44100;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kobrisk_soundgen <source.snd> <output.mp3>\n";
        return 2;
    }
    const std::filesystem::path source = argv[1], output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "kobrisk_soundgen: cannot read " << source.string() << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    kbsound::ParseResult parsed = kbsound::parseScore(text.str(), source.filename().string());
    for (const std::string& error : parsed.errors) std::cerr << error << "\n";
    kbsound::Score& score = parsed.score;
    if (score.events.empty()) {
        std::cerr << source.filename().string() << ": no notes; writing 0.1 s of silence\n";
        score.length = 0.1;
    }

    const std::vector<float> samples = kbsound::render(score, kSampleRate);
    const int channels = score.stereo ? 2 : 1;
    const int bitrate = score.bitrate > 0 ? score.bitrate : (channels == 2 ? 128 : 96);
    const kbsound::Mp3Result mp3 = kbsound::encodeMp3(samples, channels, kSampleRate, bitrate);
    if (!mp3.error.empty()) {
        std::cerr << "kobrisk_soundgen: " << source.string() << ": " << mp3.error << "\n";
        return 1;
    }

    // Written beside the target and renamed, so an interrupted build never leaves half a file.
    std::error_code ec;
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ec);
    const std::filesystem::path temp = output.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(mp3.bytes.data()), static_cast<std::streamsize>(mp3.bytes.size()));
        if (!out) {
            std::cerr << "kobrisk_soundgen: cannot write " << temp.string() << "\n";
            return 1;
        }
    }
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        std::cerr << "kobrisk_soundgen: cannot rename to " << output.string() << ": " << ec.message() << "\n";
        return 1;
    }
    return 0;
}
