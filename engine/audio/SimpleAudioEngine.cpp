/*
 * Plays sound effects and one piece of music by forwarding each request to a backend picked on
 * first use. A request obtains the backend, resolves a name to a full path where it has one, notes
 * itself in the recorder if that is in use, and then calls the backend. Getting the backend has to
 * come first, because that step may create the recorder the note goes to. The volumes live here
 * rather than in the backend, so they are handed to whichever backend comes next.
 */
#include "audio/SimpleAudioEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "audio/MixerAudioBackend.h"
#include "core/FileUtils.h"
#include "core/Log.h"

namespace kb {

namespace {
constexpr const char* kTag = "Audio";

// Only these exact lower-case values count; an unset variable leaves the choice to whether a sound
// device opens.
bool silentRequested() {
    const char* mode = std::getenv("KOBRISK_AUDIO");
    if (mode && (std::strcmp(mode, "null") == 0 || std::strcmp(mode, "recorder") == 0)) return true;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && std::strcmp(driver, "dummy") == 0;
}
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine instance;
    return &instance;
}

// The recorder pointer does not own anything, so it must be cleared together with the backend it
// points into. Volumes and effect numbering carry on into the next backend.
void SimpleAudioEngine::end() {
    SimpleAudioEngine* e = getInstance();
    e->activeBackend.reset();
    e->recorder = nullptr;
}

// Does its work only while no backend is set: after start-up, after end(), or after useBackend was
// given null. When the mixer finds no device, the recorder takes over, so callers get a usable
// reference either way.
AudioBackend& SimpleAudioEngine::backend() {
    if (!activeBackend) {
        std::unique_ptr<AudioBackend> chosen;
        if (!silentRequested()) chosen = MixerAudioBackend::open();
        if (!chosen) {
            auto silent = std::make_unique<AudioRecorder>();
            // Taken before the move; moving the unique_ptr passes on ownership but leaves the
            // object at the same address.
            recorder = silent.get();
            chosen = std::move(silent);
        }
        activeBackend = std::move(chosen);
        activeBackend->setEffectsVolume(effectsVolume);
        activeBackend->setMusicVolume(musicVolume);
    }
    return *activeBackend;
}

AudioRecorder* SimpleAudioEngine::useRecorder() {
    auto fresh = std::make_unique<AudioRecorder>();
    AudioRecorder* raw = fresh.get();
    useBackend(std::move(fresh));
    return raw;
}

// The cast gives null for any backend that is not a recorder, which turns recording off. The music
// file is forgotten because the new backend has not started it, and missing names may be logged
// once more. Resolved paths stay, since they depend on the search paths and not on the backend.
void SimpleAudioEngine::useBackend(std::unique_ptr<AudioBackend> backend) {
    activeBackend = std::move(backend);
    recorder = dynamic_cast<AudioRecorder*>(activeBackend.get());
    musicFile.clear();
    reportedMissing.clear();
    if (activeBackend) {
        activeBackend->setEffectsVolume(effectsVolume);
        activeBackend->setMusicVolume(musicVolume);
    }
}

AudioRecorder* SimpleAudioEngine::getRecorder() {
    backend();
    return recorder;
}

const char* SimpleAudioEngine::getBackendName() { return backend().getName(); }

// The returned reference points into the map or at the static empty string. Adding entries does
// not move existing ones, but a change of search paths clears the map on the next lookup, so use
// the result before resolving again.
const std::string& SimpleAudioEngine::resolve(const std::string& file) {
    static const std::string none;
    if (file.empty()) return none;
    const FileUtils& files = FileUtils::getInstance();
    if (resolvedGeneration != files.getSearchPathsGeneration()) {
        resolved.clear();
        resolvedGeneration = files.getSearchPathsGeneration();
    }
    if (auto found = resolved.find(file); found != resolved.end()) return found->second;
    std::string full = files.fullPathForFilename(file);
    if (full.empty()) {
        // Not kept: a sound that turns up later is found then.
        if (reportedMissing.insert(file).second) KB_LOGW(kTag, "sound \"%s\" not found", file.c_str());
        return none;
    }
    return resolved.emplace(file, std::move(full)).first->second;
}

AudioCall* SimpleAudioEngine::record(AudioCall::Kind kind, const std::string& file) {
    return recorder ? &recorder->append(kind, file) : nullptr;
}

// The recorder notes pan and gain as requested, while the backend gets them clamped: pan 3 is
// noted as 3 and played as 1. A missing file is noted too, with found false and id 0.
unsigned SimpleAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    AudioBackend& b = backend();
    const std::string& full = resolve(file);
    unsigned id = 0;
    if (!full.empty()) {
        id = nextId++;
        // Id 0 means nothing plays, so the counter skips it on overflow: after 4294967295 (32-bit
        // unsigned) comes 1. A number is used up even if the backend then refuses to play.
        if (nextId == 0) nextId = 1;
    }
    if (AudioCall* call = record(AudioCall::Kind::PLAY_EFFECT, file)) {
        call->loop = loop;
        call->pitch = pitch;
        call->pan = pan;
        call->gain = gain;
        call->found = !full.empty();
        call->id = id;
    }
    if (full.empty()) return 0;
    return b.playEffect(id, full, loop, pitch, std::clamp(pan, -1.0f, 1.0f), std::clamp(gain, 0.0f, 1.0f)) ? id : 0;
}

void SimpleAudioEngine::stopEffect(unsigned id) {
    AudioBackend& b = backend();
    if (AudioCall* call = record(AudioCall::Kind::STOP_EFFECT)) {
        call->id = id;
    }
    b.stopEffect(id);
}

void SimpleAudioEngine::pauseEffect(unsigned id) {
    AudioBackend& b = backend();
    if (AudioCall* call = record(AudioCall::Kind::PAUSE_EFFECT)) {
        call->id = id;
    }
    b.pauseEffect(id);
}

void SimpleAudioEngine::resumeEffect(unsigned id) {
    AudioBackend& b = backend();
    if (AudioCall* call = record(AudioCall::Kind::RESUME_EFFECT)) {
        call->id = id;
    }
    b.resumeEffect(id);
}

void SimpleAudioEngine::stopAllEffects() {
    AudioBackend& b = backend();
    record(AudioCall::Kind::STOP_ALL_EFFECTS);
    b.stopAllEffects();
}

void SimpleAudioEngine::pauseAllEffects() {
    AudioBackend& b = backend();
    record(AudioCall::Kind::PAUSE_ALL_EFFECTS);
    b.pauseAllEffects();
}

void SimpleAudioEngine::resumeAllEffects() {
    AudioBackend& b = backend();
    record(AudioCall::Kind::RESUME_ALL_EFFECTS);
    b.resumeAllEffects();
}

void SimpleAudioEngine::preloadEffect(const std::string& file) {
    AudioBackend& b = backend();
    const std::string& full = resolve(file);
    if (AudioCall* call = record(AudioCall::Kind::PRELOAD_EFFECT, file)) {
        call->found = !full.empty();
    }
    if (!full.empty()) b.preloadEffect(full);
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
    AudioBackend& b = backend();
    // Looked up directly instead of through resolve, so unloading a missing file logs no warning
    // and adds nothing to the kept paths.
    std::string full = FileUtils::getInstance().fullPathForFilename(file);
    if (AudioCall* call = record(AudioCall::Kind::UNLOAD_EFFECT, file)) {
        call->found = !full.empty();
    }
    if (!full.empty()) b.unloadEffect(full);
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    AudioBackend& b = backend();
    // The clamped value is kept so that backend() and useBackend can apply it to a later backend;
    // 1.5 is stored, noted and sent as 1.
    effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioCall* call = record(AudioCall::Kind::EFFECTS_VOLUME)) {
        call->value = effectsVolume;
    }
    b.setEffectsVolume(effectsVolume);
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    AudioBackend& b = backend();
    const std::string& full = resolve(file);
    if (AudioCall* call = record(AudioCall::Kind::PRELOAD_MUSIC, file)) {
        call->found = !full.empty();
    }
    if (!full.empty()) b.preloadMusic(full);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    AudioBackend& b = backend();
    const std::string& full = resolve(file);
    if (AudioCall* call = record(AudioCall::Kind::PLAY_MUSIC, file)) {
        call->loop = loop;
        call->found = !full.empty();
    }
    if (full.empty()) return;
    // Remembered only once the music has started, so after a failed start rewindBackgroundMusic
    // still refers to the last piece that did.
    if (b.playMusic(full, loop)) {
        musicFile = full;
        musicLoop = loop;
    }
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    AudioBackend& b = backend();
    if (AudioCall* call = record(AudioCall::Kind::STOP_MUSIC)) {
        call->value = releaseData ? 1.0f : 0.0f;
    }
    b.stopMusic(releaseData);
    // Without release the file stays remembered and rewindBackgroundMusic can start it again;
    // after a release, rewinding does nothing.
    if (releaseData) musicFile.clear();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    AudioBackend& b = backend();
    record(AudioCall::Kind::PAUSE_MUSIC);
    b.pauseMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    AudioBackend& b = backend();
    record(AudioCall::Kind::RESUME_MUSIC);
    b.resumeMusic();
}

// Rewinding means playing the remembered file again with its last loop setting. The recorder
// therefore sees another PLAY_MUSIC, this time with the full path instead of the requested name.
void SimpleAudioEngine::rewindBackgroundMusic() {
    AudioBackend& b = backend();
    if (musicFile.empty()) return;
    if (AudioCall* call = record(AudioCall::Kind::PLAY_MUSIC, musicFile)) {
        call->loop = musicLoop;
    }
    b.playMusic(musicFile, musicLoop);
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    AudioBackend& b = backend();
    musicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioCall* call = record(AudioCall::Kind::MUSIC_VOLUME)) {
        call->value = musicVolume;
    }
    b.setMusicVolume(musicVolume);
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return backend().isMusicPlaying(); }

}  // namespace kb
