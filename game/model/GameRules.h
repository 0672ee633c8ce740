#pragma once
// Facts of the whole game that several subsystems (and the desktop tools) read: how the levels
// are laid out in worlds, the fixed step of the game's frame update, the sounds the splash loads
// ahead. Each has its home here and nowhere else.

#include <iterator>

namespace kobrisk {

// levels ----------------------------------------------------------------------------------------
/// Levels in one world; the stage chooser shows one world per page.
inline constexpr int kLevelsPerWorld = 15;
inline constexpr int kWorldCount = 3;
/// Levels in the game, numbered 1 to 45; the last one ends the game.
inline constexpr int kLevelCount = kLevelsPerWorld * kWorldCount;
static_assert(kLevelCount == 45);

/// The world (1 to 3) that level 1 to 45 belongs to.
constexpr int worldOfLevel(int level) { return (level - 1) / kLevelsPerWorld + 1; }
/// The first level of world 1 to 3.
constexpr int firstLevelOfWorld(int world) { return (world - 1) * kLevelsPerWorld + 1; }
/// True for the first level of a world (1, 16, 31).
constexpr bool isFirstLevelOfWorld(int level) { return level % kLevelsPerWorld == 1; }
/// True for the last level of a world (15, 30, 45), after which the chapter ends.
constexpr bool isLastLevelOfWorld(int level) { return level % kLevelsPerWorld == 0; }

// time ------------------------------------------------------------------------------------------
/// Seconds of one frame update of the hero, the moving enemies and the spikes: a fixed 0.0167 s
/// (a rounded 1/60) whatever the frame's real length, so their timers count frames.
inline constexpr float kFixedStep = 0.0167f;

// sound -----------------------------------------------------------------------------------------
/// The sound effects the splash preloads, in this order (the build renders each from
/// assets/sound/<name>.snd).
inline constexpr const char* kPreloadedSounds[] = {
    "sync_assets/sound/button.mp3",        "sync_assets/sound/ninja_jump.mp3",
    "sync_assets/sound/stomp_skill.mp3",   "sync_assets/sound/pizza_mutagen.mp3",
    "sync_assets/sound/game_over.mp3",     "sync_assets/sound/finished_lesson.mp3",
    "sync_assets/sound/morvath_angry.mp3", "sync_assets/sound/morvath_kick.mp3",
    "sync_assets/sound/break_ground.mp3",  "sync_assets/sound/thrown_kunai.mp3",
    "sync_assets/sound/enemy_death.mp3",   "sync_assets/sound/floor_spike.mp3",
    "sync_assets/sound/flame_thrown.mp3",  "sync_assets/sound/dummy_panda.mp3",
    "sync_assets/sound/crazy_dog.mp3",     "sync_assets/sound/star_hit_screen.mp3",
};
inline constexpr int kPreloadedSoundCount = static_cast<int>(std::size(kPreloadedSounds));

}  // namespace kobrisk
