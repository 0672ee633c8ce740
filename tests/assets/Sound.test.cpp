// The sound assets: every effect and music track the game plays exists, decodes, is as long as its
// use needs (effects short, music loops long and seamless), and the generator is reproducible.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DspMath.h"
#include "Score.h"
#include "Synth.h"
#include "TestEnvironment.h"
#include "model/GameRules.h"

namespace {

// Checks the game's sound files at three levels: the shipped mp3s, the text scores they come from,
// and the code that parses and renders those scores. The parameterised suites take their cases
// from gameSounds() or musicTracks(), and a case's name leads both to its .snd source and to its
// .mp3. decodeMp3() turns an mp3 into a Decoded, whose samples count as complete only when ok is
// true, so tests assert ok before measuring. The later tests feed small inline scores to the
// parser and synthesiser, and the last one runs the generator as a separate process and compares
// bytes.
struct Decoded {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    std::vector<short> samples;  ///< interleaved
    // Samples are interleaved, so dividing by channels gives frames: 88200 stereo samples at 44100
    // Hz are 1.0 s. An undecoded file has zero channels and rate and yields 0 instead of a
    // division by zero.
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0.0; }
    double peak() const {
        int peak = 0;
        // Widening to int first lets -32768 become 32768, which a short cannot hold; such a sample
        // gives a peak of exactly 1.0.
        for (short s : samples) peak = std::max(peak, std::abs(int(s)));
        return peak / 32768.0;
    }
};

Decoded decodeMp3(const std::string& path) {
    Decoded out;
    // The deleter releases the handle on the early returns too.
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, nullptr), mpg123_delete);
    if (!mh) return out;
    mpg123_format_none(mh.get());
    // Fixing the output to signed 16-bit is what allows the read loop to treat the byte buffer as
    // shorts.
    mpg123_format(mh.get(), 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh.get(), path.c_str()) != MPG123_OK) return out;
    int encoding = 0;
    if (mpg123_getformat(mh.get(), &out.rate, &out.channels, &encoding) != MPG123_OK) return out;
    unsigned char buffer[16384];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh.get(), buffer, sizeof buffer, &done);
        const short* pcm = reinterpret_cast<const short*>(buffer);
        // Appended before the result is examined, so that data delivered together with the final
        // status is kept. done counts bytes: a full buffer of 16384 adds 8192 samples.
        out.samples.insert(out.samples.end(), pcm, pcm + done / sizeof(short));
        if (result == MPG123_DONE) break;
        // Leaves the samples read so far in place but ok false, so a file that breaks off in an
        // error does not pass as decoded.
        if (result != MPG123_OK) return out;
    }
    mpg123_close(mh.get());
    out.ok = true;
    return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// for emptiness.
std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string assetDir() {
#ifdef KOBRISK_ASSET_DIR_PATH
    return KOBRISK_ASSET_DIR_PATH;
#else
    return kbtest::buildDir() + "/assets";
#endif
}

std::string soundPath(const std::string& name) { return assetDir() + "/sync_assets/sound/" + name + ".mp3"; }

struct SoundCase {
    std::string name;
    bool music;
};

// A function-local static is built on first call, which matters because the suite instantiations
// below ask for these lists during static initialisation.
const std::vector<SoundCase>& musicTracks() {
    static const std::vector<SoundCase> tracks = {
        {"main_menu", true}, {"world_1", true}, {"world_2", true}, {"world_3", true}};
    return tracks;
}

/// Every sound the game plays: the effects the splash preloads (the game's own list, in its
/// order), then the four looping tracks.
const std::vector<SoundCase>& gameSounds() {
    static const std::vector<SoundCase> sounds = [] {
        std::vector<SoundCase> all;
        // The stem drops folder and extension, so a path like a/b/x.mp3 becomes x, the form in
        // which scores and mp3s are looked up here.
        for (const char* path : kobrisk::kPreloadedSounds)
            all.push_back({std::filesystem::path(path).stem().string(), false});
        all.insert(all.end(), musicTracks().begin(), musicTracks().end());
        return all;
    }();
    return sounds;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in SoundCase's namespace;
// failures then show the sound's name.
void PrintTo(const SoundCase& sound, std::ostream* os) { *os << sound.name; }

class SoundAsset : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundAsset, SourceParsesCleanly) {
    // The build only reports bad lines; here they fail.
    const std::string path = kbtest::sourceDir() + "/assets/sound/" + GetParam().name + ".snd";
    const std::vector<char> text = readBytes(path);
    ASSERT_FALSE(text.empty()) << path;
    const kbsound::ParseResult parsed = kbsound::parseScore(std::string(text.begin(), text.end()), GetParam().name);
    // The streamed message is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_FALSE(parsed.score.events.empty());
    EXPECT_EQ(parsed.score.loop, GetParam().music);
}

TEST_P(SoundAsset, DecodesToAPlausibleLengthAndLevel) {
    const SoundCase& sound = GetParam();
    const Decoded decoded = decodeMp3(soundPath(sound.name));
    ASSERT_TRUE(decoded.ok) << soundPath(sound.name) << " is missing or does not decode";
    EXPECT_EQ(decoded.rate, 44100);
    if (sound.music) {
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_GE(decoded.seconds(), 20.0);
        EXPECT_LE(decoded.seconds(), 40.0);
    } else {
        EXPECT_GT(decoded.seconds(), 0.03);
        EXPECT_LT(decoded.seconds(), 2.0);
    }
    // Normalised by the generator: clearly audible, never clipped.
    EXPECT_GT(decoded.peak(), 0.5);
    EXPECT_LT(decoded.peak(), 1.0);
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a
// sound listed twice or named with a dash breaks the registration.
INSTANTIATE_TEST_SUITE_P(Manifest, SoundAsset, testing::ValuesIn(gameSounds()),
                         [](const testing::TestParamInfo<SoundCase>& test) { return std::string(test.param.name); });

// The build renders every score in assets/sound: each of them is one the game plays.
TEST(SoundSources, EveryScoreIsASoundTheGamePlays) {
    // The reverse of SoundAsset, which starts from the played sounds and looks for their sources.
    std::vector<std::string> played;
    for (const SoundCase& sound : gameSounds()) played.push_back(sound.name);
    for (const auto& entry : std::filesystem::directory_iterator(kbtest::sourceDir() + "/assets/sound")) {
        if (entry.path().extension() != ".snd") continue;
        const std::string name = entry.path().stem().string();
        EXPECT_NE(std::find(played.begin(), played.end(), name), played.end()) << name << ".snd is played nowhere";
    }
}

class MusicAsset : public testing::TestWithParam<SoundCase> {};

TEST_P(MusicAsset, LoopJoinsWithoutAJump) {
    const SoundCase& sound = GetParam();
    const Decoded decoded = decodeMp3(soundPath(sound.name));
    ASSERT_TRUE(decoded.ok);
    const size_t frames = decoded.samples.size() / decoded.channels;
    // Also keeps frames - 1 below from wrapping round on an empty track.
    ASSERT_GT(frames, 1000u);
    // The step from the last frame back to the first is no bigger than steps inside the track.
    int largestStep = 0;
    // Multiplying by the channel count compares the first channel of neighbouring frames, not left
    // with right.
    for (size_t i = 1; i < frames; ++i)
        largestStep = std::max(
            largestStep, std::abs(decoded.samples[i * decoded.channels] - decoded.samples[(i - 1) * decoded.channels]));
    const int wrapStep = std::abs(decoded.samples[0] - decoded.samples[(frames - 1) * decoded.channels]);
    EXPECT_LE(wrapStep, largestStep);
    // An absolute limit of 8192, a quarter of full scale, because a track with one huge step
    // inside would make the relative check too lenient.
    EXPECT_LT(wrapStep, 32768 / 4);
}

INSTANTIATE_TEST_SUITE_P(Manifest, MusicAsset, testing::ValuesIn(musicTracks()),
                         [](const testing::TestParamInfo<SoundCase>& test) { return std::string(test.param.name); });

// --- the score format and the synthesiser ---

TEST(SoundScore, SharpsAreNotesAndHashWordsAreComments) {
    // The first score line has a space before its hash, while F#3 has none. With steps of 0.1 s,
    // F#3 starts at 0, the dash extends it, Bb2 falls at 0.2, the dot rests at 0.3 and C4 lands at
    // 0.4.
    const kbsound::ParseResult parsed = kbsound::parseScore(
        "patch p  # a comment\n"
        "  wave square\n"
        "notes p 0 0.1 F#3 - Bb2 . C4  # trailing comment\n",
        "t.snd");
    EXPECT_TRUE(parsed.errors.empty());
    ASSERT_EQ(parsed.score.events.size(), 3u);
    EXPECT_NEAR(parsed.score.events[0].frequency, kbsound::noteFrequency(54), 1e-3);
    EXPECT_NEAR(parsed.score.events[0].duration, 0.2, 1e-6);  // the tie holds it one step longer
    EXPECT_NEAR(parsed.score.events[1].frequency, kbsound::noteFrequency(46), 1e-3);
    EXPECT_NEAR(parsed.score.events[2].start, 0.4, 1e-6);
}

TEST(SoundScore, BadLinesAreReportedAndSkipped) {
    const kbsound::ParseResult parsed = kbsound::parseScore(
        "patch p\n"
        "  env 0.1 nope 0 0\n"
        "frobnicate 3\n"
        "play ghost 0 1\n"
        "play p 0 0.5 H9\n"
        "play p 0 0.5\n",
        "bad.snd");
    // One error each for the bad number, the unknown command, the undeclared patch and the
    // impossible note; the last line still yields the single event.
    ASSERT_EQ(parsed.errors.size(), 4u);
    EXPECT_EQ(parsed.errors[0].rfind("bad.snd:2: ", 0), 0u) << parsed.errors[0];
    EXPECT_EQ(parsed.errors[1].rfind("bad.snd:3: ", 0), 0u) << parsed.errors[1];
    ASSERT_EQ(parsed.score.events.size(), 1u);
    EXPECT_FLOAT_EQ(parsed.score.patches[0].decay, 0.1f);  // the bad envelope left the default
}

TEST(SoundScore, SongLengthFollowsTempoAndShortPatternsRepeat) {
    const kbsound::ParseResult parsed = kbsound::parseScore(
        "tempo 120\n"
        "patch k\n"
        "pattern beat k 1\n"
        "  x . . .\n"
        "pattern line k 2\n"
        "  C4 . . . . . . . | D4 . . . . . . .\n"
        "section a beat line\n"
        "song a*2\n",
        "song.snd");
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
    EXPECT_TRUE(parsed.score.loop);
    // The section lasts as long as its longest pattern, two bars or 8 beats, although the two
    // patterns divide a bar into 4 and 8 cells.
    EXPECT_NEAR(parsed.score.length, 8.0, 1e-9);  // 2 × 8 beats at 0.5 s
    // Per pass: the one-bar beat twice and the two-bar line once.
    EXPECT_EQ(parsed.score.events.size(), 8u);
}

TEST(SoundScore, MiscountedPatternIsReported) {
    // Pattern a has 16 cells for its 4 bars, b only 15, which do not divide evenly. The section
    // and song that use b must add no further errors.
    const kbsound::ParseResult parsed = kbsound::parseScore(
        "patch k\n"
        "pattern a k 4\n"
        "  x . . . x . . . x . . . x . . .\n"
        "pattern b k 4\n"
        "  x . . . x . . . x . . . x . .\n"
        "section s a b\n"
        "song s\n",
        "count.snd");
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_NE(parsed.errors[0].find("'b'"), std::string::npos) << parsed.errors[0];
}

TEST(SoundSynth, PortableMathMatchesTheLibrary) {
    for (double x : {-3.7, -0.5, -0.01, 0.0, 0.1, 0.25, 0.3, 0.49, 0.5, 0.77, 1.0, 12.345}) {
        EXPECT_NEAR(kbsound::dsp::sinTurns(x), std::sin(2.0 * M_PI * x), 1e-9) << x;
        // The tolerance scales with the result, since exp2(12.345) is about 5200 and a fixed 1e-9
        // would be far stricter there.
        EXPECT_NEAR(kbsound::dsp::exp2(x), std::exp2(x), 1e-9 * std::exp2(x)) << x;
        EXPECT_NEAR(kbsound::dsp::tanh(x), std::tanh(x), 1e-9) << x;
    }
    for (double x : {1e-3, 0.3, 0.7071, 1.0, 2.5, 440.0, 20000.0})
        EXPECT_NEAR(kbsound::dsp::log2(x), std::log2(x), 1e-9) << x;
    // Stops at 0.45 because the tangent has its pole at half a turn, x = 0.5.
    for (double x : {0.0, 0.01, 0.2, 0.45}) EXPECT_NEAR(kbsound::dsp::tanHalfTurns(x), std::tan(M_PI * x), 1e-8) << x;
}

TEST(SoundSynth, LoopTailsWrapRoundToTheStart) {
    kbsound::Score score;
    kbsound::Patch patch;
    patch.release = 0.5f;
    score.patches.push_back(patch);
    score.loop = true;
    score.length = 1.0;
    score.events.push_back({0, 0.9, 0.1, 440.0f, 1.0f});  // rings on 0.5 s past the end
    const std::vector<float> samples = kbsound::render(score, 8000);
    // The tail must not lengthen the buffer: 1.0 s at 8000 Hz is exactly 8000 samples.
    ASSERT_EQ(samples.size(), 8000u);
    float early = 0.0f, quiet = 0.0f;
    for (size_t i = 0; i < 800; ++i) early = std::max(early, std::fabs(samples[i]));
    // The wrapped tail ends at 0.5 s, sample 4000, and the note starts at 0.9 s, sample 7200, so
    // this window between them must be exactly silent.
    for (size_t i = 5000; i < 7000; ++i) quiet = std::max(quiet, std::fabs(samples[i]));
    EXPECT_GT(early, 0.05f);
    EXPECT_EQ(quiet, 0.0f);
}

TEST(SoundGenerator, SameSourceGivesTheSameBytes) {
#ifndef KOBRISK_SOUNDGEN_PATH
    GTEST_SKIP() << "generator path not configured";
#else
    const std::string dir = kbtest::makeTempDir("kobrisk-soundgen");
    for (const char* name : {"crazy_dog", "world_3"}) {
        const std::string source = kbtest::sourceDir() + "/assets/sound/" + name + ".snd";
        const std::string first = dir + "/" + name + "_1.mp3", second = dir + "/" + name + "_2.mp3";
        for (const std::string& out : {first, second}) {
            // The quotes keep paths containing spaces whole when the shell splits the command.
            const std::string command =
                std::string("\"") + KOBRISK_SOUNDGEN_PATH + "\" \"" + source + "\" \"" + out + "\"";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        const std::vector<char> bytes = readBytes(first);
        // Without this, two unreadable outputs would compare equal as empty vectors.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, readBytes(second)) << name;
        // Ties the built mp3 to the current score and generator: after a change to either, this
        // fails until the assets are rebuilt.
        EXPECT_EQ(bytes, readBytes(soundPath(name))) << name << " differs from the built asset";
    }
#endif
}

}  // namespace
