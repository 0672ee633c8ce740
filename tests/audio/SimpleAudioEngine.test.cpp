// The audio player on its recording backend: what the game asked for, in order, with the music
// state modelled; missing files logged once and skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AllocationCounter.h"
#include "TestEnvironment.h"
#include "audio/SimpleAudioEngine.h"
#include "core/FileUtils.h"

using namespace kb;

namespace {

// Drives the audio engine with its recording backend and checks what it noted, so no sound device
// is needed. For each test the fixture builds a temporary asset folder with three stub files,
// points the shared FileUtils at it and switches the engine singleton to the recorder. The tests
// then call the engine and read the outcome from the recorder, the engine's own state or the
// captured log.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = kbtest::makeTempDir("kobrisk-audio");
        std::filesystem::create_directories(dir + "/sync_assets/sound");
        // Three bytes are enough, as the tests need these files to be found, not decoded. The
        // folder has to exist already, because ofstream does not create directories.
        for (const char* f : {"floor_spike.mp3", "ninja_jump.mp3", "world_1.mp3"})
            std::ofstream(dir + "/sync_assets/sound/" + f) << "ID3";
        auto& files = FileUtils::getInstance();
        // Saved before it is replaced: FileUtils is shared by the whole process, and TearDown puts
        // this value back for later tests.
        oldRoot = files.getAssetRoot();
        files.setAssetRoot(dir);
        audio = SimpleAudioEngine::getInstance();
        recorder = audio->useRecorder();
    }
    void TearDown() override { FileUtils::getInstance().setAssetRoot(oldRoot); }

    std::string dir, oldRoot;
    SimpleAudioEngine* audio = nullptr;
    AudioRecorder* recorder = nullptr;
};

TEST_F(AudioTest, RecorderAnswersWhatWasPlayedAndHowOften) {
    EXPECT_EQ(audio->getRecorder(), recorder);
    EXPECT_STREQ(audio->getBackendName(), "recorder");
    unsigned a = audio->playEffect("sync_assets/sound/floor_spike.mp3");
    unsigned b = audio->playEffect("sync_assets/sound/ninja_jump.mp3", true, 1.0f, -0.5f, 0.25f);
    audio->playEffect("sync_assets/sound/ninja_jump.mp3");
    // An id of 0 means that nothing was played, as the missing-file test shows.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(recorder->countEffectPlays("floor_spike.mp3"), 1u);
    EXPECT_EQ(recorder->countEffectPlays("sync_assets/sound/floor_spike.mp3"), 1u);
    EXPECT_EQ(recorder->countEffectPlays("spike.mp3"), 0u);  // whole path parts only
    EXPECT_EQ(recorder->countEffectPlays("ninja_jump.mp3"), 2u);
    // Calls are kept in order, so index 1 is the looping ninja_jump. Any call recorded before
    // these plays would shift it.
    const AudioCall& looped = recorder->getCalls()[1];
    EXPECT_TRUE(looped.loop);
    EXPECT_FLOAT_EQ(looped.pan, -0.5f);
    EXPECT_FLOAT_EQ(looped.gain, 0.25f);
    EXPECT_EQ(looped.id, b);

    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    EXPECT_EQ(recorder->count(AudioCall::Kind::PAUSE_ALL_EFFECTS), 1u);
    EXPECT_EQ(recorder->count(AudioCall::Kind::RESUME_ALL_EFFECTS), 1u);
    EXPECT_EQ(recorder->count(AudioCall::Kind::STOP_ALL_EFFECTS), 1u);
    recorder->clear();
    EXPECT_EQ(recorder->countEffectPlays("ninja_jump.mp3"), 0u);
}

TEST_F(AudioTest, ALongSilentSessionKeepsTheLatestCallsInBoundedStorage) {
    // The recorder is also what a machine without a sound device plays on: hours of effects must
    // neither grow its log nor allocate per call.
    const std::string jump = "sync_assets/sound/ninja_jump.mp3";
    const std::string spike = "sync_assets/sound/floor_spike.mp3";
    const size_t kept = AudioRecorder::kKeptCalls;
    audio->playEffect(jump);  // each name is looked up on its first play
    audio->playEffect(spike);
    recorder->clear();
    const uint64_t allocations = kbbench::allocationsDuring([&] {
        for (size_t i = 0; i < 10 * kept; ++i) audio->playEffect(i % 3 ? jump : spike, false, 1, 0, 0.5f);
        audio->stopAllEffects();
    });
    EXPECT_EQ(allocations, 0u);
    std::span<const AudioCall> calls = recorder->getCalls();
    EXPECT_GE(calls.size(), kept);
    EXPECT_LE(calls.size(), 2 * kept);
    EXPECT_EQ(recorder->getDroppedCalls() + calls.size(), 10 * kept + 1);
    // The latest calls in order, fields intact.
    EXPECT_EQ(calls.back().kind, AudioCall::Kind::STOP_ALL_EFFECTS);
    const AudioCall& last = calls[calls.size() - 2];
    EXPECT_EQ(last.file, (10 * kept - 1) % 3 ? jump : spike);
    EXPECT_FLOAT_EQ(last.gain, 0.5f);
    EXPECT_TRUE(last.found);
    EXPECT_EQ(recorder->countEffectPlays("floor_spike.mp3") + recorder->countEffectPlays("ninja_jump.mp3"),
              calls.size() - 1);
    // A stop call recorded into a slot that held a play keeps none of the play's fields.
    EXPECT_EQ(calls.back().file, "");
    EXPECT_FLOAT_EQ(calls.back().gain, 1.0f);
}

TEST_F(AudioTest, MissingFilesAreLoggedOnceAndSkipped) {
    kbtest::LogCapture log;
    EXPECT_EQ(audio->playEffect("sync_assets/sound/missing.mp3"), 0u);
    EXPECT_EQ(audio->playEffect("sync_assets/sound/missing.mp3"), 0u);
    // Preloading shares the log-once rule with playing, so three requests leave one log line. It
    // does not count as a play, which is why the recorder reports 2 below.
    audio->preloadEffect("sync_assets/sound/missing.mp3");
    audio->playBackgroundMusic("sync_assets/sound/world_9.mp3", true);
    EXPECT_EQ(log.count("missing.mp3"), 1u);
    EXPECT_EQ(log.count("world_9.mp3"), 1u);
    // The request is still on record, marked as not found; no music started.
    EXPECT_EQ(recorder->countEffectPlays("missing.mp3"), 2u);
    EXPECT_FALSE(recorder->getCalls()[0].found);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, PathsFoundOnceAreLookedUpAgainWhenTheAssetFolderChanges) {
    EXPECT_NE(audio->playEffect("sync_assets/sound/ninja_jump.mp3"), 0u);
    // Another folder without the file: the path found in the first one is not used.
    const std::string other = kbtest::makeTempDir("kobrisk-audio-other");
    FileUtils::getInstance().setAssetRoot(other);
    EXPECT_EQ(audio->playEffect("sync_assets/sound/ninja_jump.mp3"), 0u);
    // A sound that turns up after it was missed is found then.
    std::filesystem::create_directories(other + "/sync_assets/sound");
    std::ofstream(other + "/sync_assets/sound/ninja_jump.mp3") << "ID3";
    EXPECT_NE(audio->playEffect("sync_assets/sound/ninja_jump.mp3"), 0u);
    EXPECT_EQ(recorder->getCalls().size(), 3u);
    EXPECT_FALSE(recorder->getCalls()[1].found);
    EXPECT_TRUE(recorder->getCalls()[2].found);
}

TEST_F(AudioTest, BackgroundMusicStateFollowsPlayPauseResumeStop) {
    // Resuming when nothing was paused or played is harmless.
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // Set before any music has started, to show that the volume carries over to the track played
    // next.
    audio->setBackgroundMusicVolume(0.4f);
    audio->playBackgroundMusic("sync_assets/sound/world_1.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(recorder->getMusicVolume(), 0.4f);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // With false the track stops but stays the current one; with true its name is dropped as well.
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_NE(recorder->getCurrentMusic(), "");
    audio->stopBackgroundMusic(true);
    EXPECT_EQ(recorder->getCurrentMusic(), "");

    // Volumes are clamped to the range 0 to 1, so 3 reads back as 1 and -1 as 0.
    audio->setBackgroundMusicVolume(3);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1);
    audio->setBackgroundMusicVolume(-1);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0);
    // Resuming is not recorded as another play, so the whole sequence holds a single one.
    EXPECT_EQ(recorder->count(AudioCall::Kind::PLAY_MUSIC, "world_1.mp3"), 1u);
}

}  // namespace
