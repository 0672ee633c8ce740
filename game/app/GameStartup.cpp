/*
 * Holds the start-up steps that do not need an application object. Screen set-up picks the asset
 * folder from the frame width, texture limit and density, then points the director and file lookup
 * at it. Game data preparation opens the database before loading the progress lists, and ends by
 * preloading the sound effects.
 */
#include "app/GameStartup.h"

#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/DatabaseManager.h"
#include "data/WorldConfigInfo.h"

namespace kobrisk {

namespace {
const char* const kSounds[] = {
    "sync_assets/sound/button.mp3",         "sync_assets/sound/ninja_jump.mp3",
    "sync_assets/sound/stomp_skill.mp3",    "sync_assets/sound/pizza_mutagen.mp3",
    "sync_assets/sound/game_over.mp3",      "sync_assets/sound/finished_lesson.mp3",
    "sync_assets/sound/morvath_angry.mp3",  "sync_assets/sound/morvath_kick.mp3",
    "sync_assets/sound/break_ground.mp3",   "sync_assets/sound/thrown_kunai.mp3",
    "sync_assets/sound/enemy_death.mp3",    "sync_assets/sound/floor_spike.mp3",
    "sync_assets/sound/flame_thrown.mp3",   "sync_assets/sound/dummy_panda.mp3",
    "sync_assets/sound/crazy_dog.mp3",      "sync_assets/sound/star_hit_screen.mp3",
};
}  // namespace

AssetResolution chooseAssetResolution(float frameWidthPixels, int maxTextureSize, float dpi) {
    // All three limits are strict: a 1920 pixel frame with 2048 textures at 160 dpi gets "hd",
    // while a frame exactly 1000 pixels wide gets "sd".
    if (frameWidthPixels > 1000 && maxTextureSize > 1024 && dpi > 159) return {2.0f, "hd"};
    return {1.0f, "sd"};
}

AssetResolution setUpScreen(const std::string& assetRoot, const kb::Size& framePixels, int maxTextureSize, float dpi) {
    kb::Director* director = kb::Director::getInstance();
    director->setFrameSize(framePixels);
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(1.0 / 60.0);
    AssetResolution resolution = chooseAssetResolution(framePixels.width, maxTextureSize, dpi);
    director->setContentScaleFactor(resolution.contentScale);
    kb::FileUtils& files = kb::FileUtils::getInstance();
    // An empty root is skipped, which leaves the file utilities' current root in force.
    if (!assetRoot.empty()) files.setAssetRoot(assetRoot);
    files.setSearchPaths({resolution.folder, "font_ttf"});
    return resolution;
}

void prepareGameData() {
    DatabaseManager::getInstance()->prepareDatabase();
    kb::UserDefault::getInstance().setBoolForKey("MESSAGE_FIRST_TIME_PLATFORM_LOGIN_SINCE_LAUNCHED", true);
    DataManager::getInstance()->initData();
    // The result is not needed; the call creates the shared world configuration now instead of
    // during play.
    WorldConfigInfo::getInstance();
    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    for (const char* sound : kSounds) audio->preloadEffect(sound);
}

// The count is optional and null is accepted. The array is static, so the caller must not free it.
const char* const* getPreloadedSounds(int* count) {
    if (count) *count = static_cast<int>(std::size(kSounds));
    return kSounds;
}

}  // namespace kobrisk
