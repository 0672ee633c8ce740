/*
 * Checks the sound switch on each request to play, for effects and music alike, so a change
 * applies from the next call. Stopping skips the check, so audio already playing can still be
 * silenced once the switch is off.
 */
#include "app/GameAudio.h"

#include "audio/SimpleAudioEngine.h"
#include "data/ConfigInfo.h"

namespace kobrisk {

namespace {
bool soundOn() {
    ConfigInfo* config = ConfigInfo::getInstance();
    return config && config->getTurnOnSound();
}
}  // namespace

unsigned playSoundEffect(const std::string& file) {
    if (!soundOn()) return 0;
    return kb::SimpleAudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void playBackgroundMusic(const std::string& file) {
    if (!soundOn()) return;
    kb::SimpleAudioEngine::getInstance()->playBackgroundMusic(file, true);
}

void stopBackgroundMusic() { kb::SimpleAudioEngine::getInstance()->stopBackgroundMusic(); }

void stopAllSoundEffects() { kb::SimpleAudioEngine::getInstance()->stopAllEffects(); }

}  // namespace kobrisk
