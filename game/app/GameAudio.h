#pragma once
// The game's sound effects and music go through here, so that the player's switches (sound and
// music, kept in the configuration record) gate every one of them in one place.

#include <string>

namespace kobrisk {

/// Plays an effect once when the sound switch is on; returns the effect's id (0 when not played).
unsigned playSoundEffect(const std::string& file);
/// Plays looping background music when the sound switch is on.
void playBackgroundMusic(const std::string& file);
void stopBackgroundMusic();
void stopAllSoundEffects();

}  // namespace kobrisk
